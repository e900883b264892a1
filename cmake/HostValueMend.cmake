# A fault of JUCE 7.0.5's plug-in wrappers: a parameter value a host sends reaches the
# parameter without a check that it is a number. A NaN from a VST2 setParameter, a VST3
# setParamNormalized or parameter change, or an LV2 patch:Set is stored as it comes, so
# the host reads NaN back, the output goes silent and the saved state holds "nan"; an
# infinity is limited to the range's end, a value the host never meant. The mended
# wrappers ignore a value that is not finite, so the parameter keeps the one it had
# (and the VST3 controller keeps showing it). Every other value goes on as before.

# Makes the function that begins with head (its signature and opening brace, each line
# ending in a newline) return at once when its argument value is not finite; what it
# returns then, if anything, follows the file name. indent is that of the function's body.
function(krellform_ignore_non_finite text_variable head indent value file_name)
    set(check "${indent}if (! std::isfinite (${value}))\n${indent}    return${ARGN};\n\n")
    krellform_replace_exactly(${text_variable} "${head}" "${head}${check}" ${file_name})
    set(${text_variable} "${${text_variable}}" PARENT_SCOPE)
endfunction()

# Applies the mend to the VST3 wrapper's text in text_variable.
function(krellform_mend_vst3_host_values text_variable)
    set(wrapper_source juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)
    set(text "${${text_variable}}")

    # Both the processor's changes and the controller's setParamNormalized pass here.
    krellform_ignore_non_finite(text
        "static void setValueAndNotifyIfChanged (AudioProcessorParameter& param, float newValue)\n{\n"
        "    " newValue ${wrapper_source})
    # The controller's own copies of the values (its program's too), which
    # getParamNormalized answers with.
    krellform_ignore_non_finite(text
        "        bool setNormalized (Vst::ParamValue v) override\n        {\n"
        "            " v ${wrapper_source} " false")

    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# The mended text of modules_dir's VST2 wrapper, in out_variable.
function(krellform_mended_vst2_wrapper_text modules_dir out_variable)
    set(wrapper_source juce_audio_plugin_client/VST/juce_VST_Wrapper.cpp)
    file(READ "${modules_dir}/${wrapper_source}" text)
    krellform_ignore_non_finite(text
        "    void setValueAndNotifyIfChanged (AudioProcessorParameter& param, float newValue)\n    {\n"
        "        " newValue ${wrapper_source})
    set(${out_variable} "${text}" PARENT_SCOPE)
endfunction()

# Applies the mend to the LV2 wrapper's text in text_variable. Its values arrive in the
# parameter's own units, and an infinity would be limited on the way to 0…1, so the check
# comes before that.
function(krellform_mend_lv2_host_values text_variable)
    set(client_source juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
    set(text "${${text_variable}}")
    krellform_ignore_non_finite(text
        "    void setValueFromHost (LV2_URID urid, float value) noexcept\n    {\n"
        "        " value ${client_source})
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()
