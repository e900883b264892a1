# VST2 interface headers for the framework, made in the build tree from Debian's FST.
# JUCE includes pluginterfaces/vst2.x/{aeffect,aeffectx,vstfxstore}.h; FST's own header
# takes the mends of patches/fst/ first.

# Plain headers for every target, so a cross build takes them from the build machine too.
find_path(KRELLFORM_FST_INCLUDE_DIR pluginterfaces/fst/fst.h NO_CMAKE_FIND_ROOT_PATH REQUIRED
    DOC "Debian's fst-dev headers")

set(KRELLFORM_VST2_INTERFACE_DIR "${CMAKE_BINARY_DIR}/vst2-interface")
set(vst2_header_dir "${KRELLFORM_VST2_INTERFACE_DIR}/pluginterfaces/vst2.x")

krellform_patch_framework("${KRELLFORM_PATCHES_DIR}/fst" "${KRELLFORM_FST_INCLUDE_DIR}/pluginterfaces/fst"
    "${vst2_header_dir}" patched_files)

# The headers the framework includes, over the patched fst.h. The VST3 wrapper reads and
# writes VST2 banks (to replace the VST2 plug-in) and needs only vstfxstore.h's fxBank, a
# 160-byte header up to the chunk data.
foreach(header aeffect.h:aeffect.h aeffect.h:aeffectx.h vstfxstore.h:vstfxstore.h)
    string(REPLACE ":" ";" header "${header}")
    list(GET header 0 from)
    list(GET header 1 to)
    file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/vst2-interface/${from}" "${vst2_header_dir}/${to}" ONLY_IF_DIFFERENT)
endforeach()

juce_set_vst2_sdk_path("${KRELLFORM_VST2_INTERFACE_DIR}")
