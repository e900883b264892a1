# JUCE 7.0.5's LV2 host reads every bundle in ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2
# as it starts, and lilv keeps the first plug-in it finds under a URI: a copy installed
# there takes the place of any bundle named later with the same URI, and nothing in the
# framework's interface lets a host load one bundle alone. The mended host takes its
# folders from LV2_PATH when that is set, as lilv's own hosts do, and the defaults
# otherwise; krellform-render sets it to a folder holding only the bundle it was given.

# Writes the mended copy of modules_dir's juce_LV2PluginFormat.cpp to destination.
function(krellform_write_mended_lv2_host modules_dir destination)
    set(host_source juce_audio_processors/format_types/juce_LV2PluginFormat.cpp)
    file(READ "${modules_dir}/${host_source}" text)

    set(default_search "    Pimpl()\n    {\n        loadAllPluginsFromPaths (getDefaultLocationsToSearch());\n")
    set(search_from_lv2_path [=[    Pimpl()
    {
        // Added by the build: LV2_PATH names the folders to read in place of the defaults.
        if (const auto* lv2Path = std::getenv ("LV2_PATH"))
            world->loadAllFromPaths (world->newString (lv2Path));
        else
            loadAllPluginsFromPaths (getDefaultLocationsToSearch());
]=])
    krellform_replace_exactly(text "${default_search}" "${search_from_lv2_path}" ${host_source})

    # Its own includes are relative to where it lies in the modules.
    krellform_replace_exactly(text "#include \"juce_LV2"
        "#include \"${modules_dir}/juce_audio_processors/format_types/juce_LV2" ${host_source})

    krellform_write_framework_text("${destination}" "${text}")
endfunction()
