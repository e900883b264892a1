# A copy of Debian's JUCE modules in the build tree, with the one change 32-bit MinGW
# needs, the mended XML parser every build compiles (cmake/XmlParserMend.cmake), the
# mended state readers (cmake/HostStateMend.cmake) and the wrappers mended to ignore
# host values that are not numbers (cmake/HostValueMend.cmake); the repository never
# holds JUCE itself.
#
# juce_win32_ComSmartPtr.h sends 32-bit MinGW down its own branch, which declares
# __uuidof specialisations inside whatever namespace a COM interface is declared in;
# GCC 12 rejects those for JUCE's interfaces in juce::ComTypes. mingw-w64 has long had
# a working __uuidof on both pointer sizes, and JUCE registers its interfaces with it
# (__CRT_UUID_DECL) for 64-bit MinGW, so 32-bit MinGW takes that branch as well.

set(com_header juce_core/native/juce_win32_ComSmartPtr.h)

file(COPY "${debian_juce_modules_dir}/" DESTINATION "${JUCE_MODULES_DIR}"
    PATTERN "juce_win32_ComSmartPtr.h" EXCLUDE
    PATTERN "juce_XmlDocument.cpp" EXCLUDE
    PATTERN "juce_VST3_Wrapper.cpp" EXCLUDE
    PATTERN "juce_VST_Wrapper.cpp" EXCLUDE
    PATTERN "juce_LV2_Client.cpp" EXCLUDE
    PATTERN "juce_ValueTree.cpp" EXCLUDE
    PATTERN "juce_Variant.cpp" EXCLUDE)

file(READ "${debian_juce_modules_dir}/${com_header}" com_text)
krellform_replace_exactly(com_text
    "#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))"
    "#if ! defined (_MSC_VER) && ! defined (__uuidof)"
    ${com_header})
krellform_write_framework_text("${JUCE_MODULES_DIR}/${com_header}" "${com_text}")

krellform_write_mended_xml_parser("${debian_juce_modules_dir}" "${JUCE_MODULES_DIR}/juce_core/xml/juce_XmlDocument.cpp")

krellform_mended_vst3_wrapper_text("${debian_juce_modules_dir}" vst3_wrapper_text)
krellform_mend_vst3_host_values(vst3_wrapper_text)
krellform_write_framework_text("${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp" "${vst3_wrapper_text}")
krellform_mended_vst2_wrapper_text("${debian_juce_modules_dir}" vst2_wrapper_text)
krellform_write_framework_text("${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST/juce_VST_Wrapper.cpp" "${vst2_wrapper_text}")
file(READ "${debian_juce_modules_dir}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" lv2_wrapper_text)
krellform_mend_lv2_host_values(lv2_wrapper_text)
krellform_write_framework_text("${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp" "${lv2_wrapper_text}")
krellform_write_mended_variant_reader("${debian_juce_modules_dir}" "${JUCE_MODULES_DIR}/juce_core/containers/juce_Variant.cpp")
krellform_write_mended_value_tree_reader("${debian_juce_modules_dir}" "${JUCE_MODULES_DIR}/juce_data_structures/values/juce_ValueTree.cpp")
