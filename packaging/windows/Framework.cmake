# Debian's JUCE package, used for the 32-bit and 64-bit Windows builds.
#
# The package's JUCE config was written for 64-bit Linux (its version file refuses any
# other pointer size), so find_package is not used: this includes JUCE's CMake API
# directly, with Debian's native juceaide (it runs on the build machine), and adds the
# modules from a copy in the build tree that carries the one fix 32-bit MinGW needs.

set(debian_juce_cmake_dir /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5)
set(debian_juce_modules_dir /usr/share/juce/modules)

add_executable(juce::juceaide IMPORTED)
set_target_properties(juce::juceaide PROPERTIES
    IMPORTED_LOCATION /usr/lib/x86_64-linux-gnu/juce/juceaide)

set(JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules" CACHE INTERNAL "The path to JUCE modules")
include("${debian_juce_cmake_dir}/JUCEModuleSupport.cmake")
include("${debian_juce_cmake_dir}/JUCEUtils.cmake")

include("${CMAKE_CURRENT_LIST_DIR}/PatchedModules.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/ImageCodecs.cmake")

foreach(module IN ITEMS
        juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_plugin_client
        juce_core juce_data_structures juce_dsp juce_events juce_graphics juce_gui_basics
        juce_gui_extra juce_audio_devices juce_audio_utils)
    juce_add_module("${JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
endforeach()

target_link_libraries(juce_graphics INTERFACE krellform_image_codecs)
# JUCE has no DirectWrite for MinGW and would switch it off with a warning.
target_compile_definitions(juce_graphics INTERFACE JUCE_USE_DIRECTWRITE=0)
# zlib: Debian's juce_core links `z`, here libz-mingw-w64-dev's static library.
