# JUCE 7.0.5 writes the LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl) by
# running the built library, and what it writes fails lv2_validate:
# - ui.ttl lists ui:noUserResize, a feature, as extension data, and opts:interface,
#   extension data, as a feature;
# - the empty company website and e-mail become foaf:homepage <> and foaf:mbox <>,
#   which resolve to dsp.ttl itself;
# - the one unnamed program becomes a preset with an empty label whose state key is
#   the framework's own undefined property; loading it does nothing, so it goes;
# - doap:name, doap:description, doap:maintainer and doap:release describe a
#   doap:Project, which the plug-in is not declared to be;
# - the plug-in is only an lv2:Plugin, so hosts cannot file it as a distortion;
# - lv2:minorVersion is the product's minor version, and LV2 takes an odd minor version
#   for a development release (see krellform_lv2_version below).
# Its output is mended right after it is written, in this one place: the framework's
# sources are compiled as they come, and a generator that no longer writes what is
# mended here stops the build (krellform_replace_exactly).
#
# Included, this file gives krellform_mend_lv2_bundle; run with -P, it mends a bundle.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    # An LV2 version is a minor and a micro number; a release has both even and a minor
    # above 0. The framework takes the last two parts of the version, so 1.3 became
    # minor 1, micro 3: a development release twice over. The product's minor and patch
    # versions are doubled instead, so 1.3 is LV2 version 6.0, higher than that 1.3, and
    # every later 1.x release compares higher still. LV2 has no major version (a new URI
    # is one), so a product version 2 needs this rule looked at again.
    function(krellform_lv2_version version minor_variable micro_variable)
        string(REPLACE "." ";" parts "${version}.0")
        list(GET parts 0 major)
        list(GET parts 1 minor)
        list(GET parts 2 patch)
        if(NOT major EQUAL 1)
            message(FATAL_ERROR "the LV2 version rule in ${CMAKE_CURRENT_FUNCTION_LIST_FILE} is for product versions 1.x")
        endif()
        math(EXPR minor "2 * ${minor}")
        math(EXPR patch "2 * ${patch}")
        set(${minor_variable} ${minor} PARENT_SCOPE)
        set(${micro_variable} ${patch} PARENT_SCOPE)
    endfunction()

    # Mends the bundle of lv2_target, the LV2 format target of plugin_target, after every
    # build of it, once the framework has written it.
    function(krellform_mend_lv2_bundle plugin_target lv2_target)
        get_target_property(version ${plugin_target} JUCE_VERSION)
        get_target_property(uri ${plugin_target} JUCE_LV2URI)
        string(REPLACE "." ";" parts "${version}")
        list(GET parts -2 framework_minor)
        list(GET parts -1 framework_micro)
        krellform_lv2_version("${version}" lv2_minor lv2_micro)
        add_custom_command(TARGET ${lv2_target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}"
                "-DKRELLFORM_LV2_BUNDLE=$<TARGET_FILE_DIR:${lv2_target}>"
                "-DKRELLFORM_LV2_URI=${uri}"
                "-DKRELLFORM_FRAMEWORK_MINOR=${framework_minor}"
                "-DKRELLFORM_FRAMEWORK_MICRO=${framework_micro}"
                "-DKRELLFORM_LV2_MINOR=${lv2_minor}"
                "-DKRELLFORM_LV2_MICRO=${lv2_micro}"
                -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
            VERBATIM)
    endfunction()
    return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/ExactReplace.cmake")

foreach(ttl manifest dsp ui)
    file(READ "${KRELLFORM_LV2_BUNDLE}/${ttl}.ttl" ${ttl})
endforeach()

krellform_replace_exactly(dsp
    "\ta lv2:Plugin ;\n\tdoap:name"
    "\ta lv2:DistortionPlugin , doap:Project ;\n\tdoap:name"
    dsp.ttl)
krellform_replace_exactly(dsp
    "\tlv2:minorVersion ${KRELLFORM_FRAMEWORK_MINOR} ;\n\tlv2:microVersion ${KRELLFORM_FRAMEWORK_MICRO} ;\n"
    "\tlv2:minorVersion ${KRELLFORM_LV2_MINOR} ;\n\tlv2:microVersion ${KRELLFORM_LV2_MICRO} ;\n"
    dsp.ttl)
krellform_replace_exactly(dsp "\t\tfoaf:homepage <> ;\n\t\tfoaf:mbox <> ;\n" "" dsp.ttl)

krellform_replace_exactly(manifest
    "<${KRELLFORM_LV2_URI}:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <${KRELLFORM_LV2_URI}> ;\n\trdfs:label \"\" ;\n\tstate:state [ <${KRELLFORM_LV2_URI}:Program> \"0\"^^xsd:int ; ] .\n\n"
    ""
    manifest.ttl)

krellform_replace_exactly(ui
    "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n"
    "\t\topts:interface ,\n\t\tui:resize ;\n"
    ui.ttl)
krellform_replace_exactly(ui "\t\topts:interface ,\n\t\topts:options ;\n" "\t\topts:options ;\n" ui.ttl)

foreach(ttl manifest dsp ui)
    file(WRITE "${KRELLFORM_LV2_BUNDLE}/${ttl}.ttl" "${${ttl}}")
endforeach()
