# Faults of JUCE 7.0.5's LV2 wrapper in what it tells hosts about the parameters, which
# LV2 hosts only know through the plug-in's messages and its description:
# - It sends a parameter's value only when the plug-in itself changes it (the editor), so
#   a host never hears the values a new instance starts with or a restored state brings,
#   and it ignores a host's patch:Get. A host's generic controls then read 0 for every
#   parameter. The mended wrapper reports every value in the first block after it is
#   created and after each state restore, and answers patch:Get (one property or all).
# - It describes every parameter as a float without unit. The mended description gives
#   the integer parameters the atom:Int range (and reports their values as atom:Int, as
#   that range asks) and adds what the plug-in says of each parameter
#   (krellformLv2ParameterDetails: units, the filter mode's named choices).
# Every build that makes the LV2 plug-in compiles the mended wrapper (cmake/Framework.cmake).

# Applies the mend to the LV2 wrapper's text in text_variable.
function(krellform_mend_lv2_host_reports text_variable)
    set(wrapper_source juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
    set(text "${${text_variable}}")

    set(namespace_start "namespace juce\n{\nnamespace lv2_client\n{\n")
    set(details_declaration [=[
// Added by the build: what the plug-in adds to a parameter's LV2 description, as Turtle
// predicates, each line starting " ;\n\t".
juce::String krellformLv2ParameterDetails (const juce::AudioProcessorParameter&);

]=])
    krellform_replace_exactly(text "${namespace_start}" "${details_declaration}${namespace_start}" ${wrapper_source})

    set(options_struct "    struct Options\n    {\n        bool parameterValue, gestureBegin, gestureEnd;\n    };\n")
    set(reporters [=[
    // Added by the build: the next block tells the host these values.
    void reportAllToHost() noexcept
    {
        for (size_t index = 0; index < stateCache.size(); ++index)
            stateCache.setBits (index, newClientValue);
    }

    void reportToHost (LV2_URID urid) noexcept
    {
        const auto it = uridToIndexMap.find (urid);

        if (it != uridToIndexMap.end())
            stateCache.setBits (it->second, newClientValue);
    }

    // Integers are described with the atom:Int range, and their values travel as such.
    static bool isInteger (const AudioProcessorParameter& param) noexcept
    {
        return dynamic_cast<const AudioParameterInt*> (&param) != nullptr;
    }

]=])
    krellform_replace_exactly(text "${options_struct}" "${reporters}${options_struct}" ${wrapper_source})

    set(instance_prepared "        prepare (sampleRate, (int) maxBlockSize);\n    }\n")
    set(instance_prepared_reporting "        prepare (sampleRate, (int) maxBlockSize);\n        parameters.reportAllToHost();\n    }\n")
    krellform_replace_exactly(text "${instance_prepared}" "${instance_prepared_reporting}" ${wrapper_source})

    set(state_restored "        processor->setStateInformation (block.getData(), (int) block.getSize());\n")
    set(state_restored_reporting "${state_restored}        parameters.reportAllToHost();\n")
    krellform_replace_exactly(text "${state_restored}" "${state_restored_reporting}" ${wrapper_source})

    set(patch_set_processed "            patchSetHelper.processPatchSet (event, Callback { *this });\n")
    set(patch_get_answered "${patch_set_processed}            answerPatchGet (event);\n")
    krellform_replace_exactly(text "${patch_set_processed}" "${patch_get_answered}" ${wrapper_source})

    set(deactivate "    void deactivate() {}\n")
    set(patch_get_reader [=[
    // Added by the build: a patch:Get asks for one property, or for all of them when it
    // names none. The answers go out with this block's other messages.
    void answerPatchGet (const LV2_Atom_Event* event) noexcept
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mLV2_PATCH__Get)
            return;

        const LV2_Atom* subject = nullptr;
        const LV2_Atom* property = nullptr;
        LV2_Atom_Object_Query query[] { { patchSetHelper.mLV2_PATCH__subject, &subject },
                                        { patchSetHelper.mLV2_PATCH__property, &property },
                                        LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        if (! patchSetHelper.isPlugin (subject))
            return;

        if (property == nullptr)
            parameters.reportAllToHost();
        else if (property->type == patchSetHelper.mLV2_ATOM__URID)
            parameters.reportToHost (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }

]=])
    krellform_replace_exactly(text "${deactivate}" "${patch_get_reader}${deactivate}" ${wrapper_source})

    set(urid_list "    X (LV2_PATCH__Set)\n    X (LV2_STATE__StateChanged)\n")
    set(urid_list_extended "    X (LV2_ATOM__Blank)\n    X (LV2_ATOM__Object)\n    X (LV2_PATCH__Get)\n${urid_list}")
    krellform_replace_exactly(text "${urid_list}" "${urid_list_extended}" ${wrapper_source})

    set(value_sent [=[
                lv2_atom_forge_key (forge, patchSetHelper.mLV2_PATCH__value);
                lv2_atom_forge_float (forge, [&]
                {
                    if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
                        return rangedParam->convertFrom0to1 (rangedParam->getValue());

                    return param.getValue();
                }());
]=])
    set(value_sent_typed [=[
                lv2_atom_forge_key (forge, patchSetHelper.mLV2_PATCH__value);
                const auto value = [&]
                {
                    if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
                        return rangedParam->convertFrom0to1 (rangedParam->getValue());

                    return param.getValue();
                }();

                if (ParameterStorage::isInteger (param))
                    lv2_atom_forge_int (forge, roundToInt (value));
                else
                    lv2_atom_forge_float (forge, value);
]=])
    krellform_replace_exactly(text "${value_sent}" "${value_sent_typed}" ${wrapper_source})

    set(range_written "            os << \"\\trdfs:range atom:Float ;\\n\";\n")
    set(range_written_typed "            os << \"\\trdfs:range \" << (ParameterStorage::isInteger (param) ? \"atom:Int\" : \"atom:Float\") << \" ;\\n\";\n")
    krellform_replace_exactly(text "${range_written}" "${range_written_typed}" ${wrapper_source})

    set(description_end "            os << \" .\\n\\n\";\n        };\n")
    set(description_end_detailed "            os << krellformLv2ParameterDetails (param) << \" .\\n\\n\";\n        };\n")
    krellform_replace_exactly(text "${description_end}" "${description_end_detailed}" ${wrapper_source})

    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()
