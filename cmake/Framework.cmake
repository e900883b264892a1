# The framework: Debian's JUCE package, and the settings every binary compiles it with.

include("${CMAKE_CURRENT_LIST_DIR}/FrameworkPatches.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/MendedUnity.cmake")

if(WIN32)
    include("${CMAKE_SOURCE_DIR}/packaging/windows/Framework.cmake")
else()
    find_package(JUCE 7.0.5 CONFIG REQUIRED)

    # Debian's modules compile where they are; the targets' unity sources are swapped for
    # copies that take the patched files from the build tree.
    set(mended_dir "${CMAKE_BINARY_DIR}/juce-mended")
    krellform_patch_framework("${KRELLFORM_PATCHES_DIR}/juce" "${JUCE_MODULES_DIR}" "${mended_dir}" patched_files
        ABSOLUTE_INCLUDES)
    krellform_compile_mended_unity("${JUCE_MODULES_DIR}" juce_core juce_core.cpp "${mended_dir}"
        FILES xml/juce_XmlDocument.cpp containers/juce_Variant.cpp TARGETS juce_core)
    krellform_compile_mended_unity("${JUCE_MODULES_DIR}" juce_data_structures juce_data_structures.cpp "${mended_dir}"
        FILES values/juce_ValueTree.cpp TARGETS juce_data_structures)
    krellform_compile_mended_unity("${JUCE_MODULES_DIR}" juce_audio_processors juce_audio_processors.cpp "${mended_dir}"
        FILES format_types/juce_LV2PluginFormat.cpp TARGETS juce_audio_processors)
    krellform_compile_mended_unity("${JUCE_MODULES_DIR}" juce_audio_devices juce_audio_devices.cpp "${mended_dir}"
        FILES native/juce_linux_JackAudio.cpp TARGETS juce_audio_devices)
    foreach(wrapper IN ITEMS VST3/juce_VST3_Wrapper.cpp:VST3 VST/juce_VST_Wrapper.cpp:VST2 LV2/juce_LV2_Client.cpp:LV2)
        string(REPLACE ":" ";" wrapper "${wrapper}")
        list(GET wrapper 0 wrapper_file)
        list(GET wrapper 1 wrapper_format)
        krellform_compile_mended_unity("${JUCE_MODULES_DIR}" juce_audio_plugin_client
            juce_audio_plugin_client_${wrapper_format}.cpp "${mended_dir}" FILES ${wrapper_file}
            TARGETS juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST juce_audio_plugin_client_LV2)
    endforeach()
endif()

# The JUCE modules the plug-in's own code is written against. Every binary that links
# KrellformCore compiles exactly this set, so all of them see the same declarations.
set(KRELLFORM_JUCE_MODULES
    juce_audio_basics
    juce_audio_processors
    juce_core
    juce_data_structures
    juce_dsp
    juce_events
    juce_graphics
    juce_gui_basics
    juce_gui_extra)

add_library(krellform_juce_settings INTERFACE)
target_compile_definitions(krellform_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=1)

# Declarations only, for the plug-in's own static library: the module sources are
# compiled by each final binary, never twice into one link.
add_library(krellform_juce_headers INTERFACE)
target_link_libraries(krellform_juce_headers INTERFACE krellform_juce_settings)
target_compile_definitions(krellform_juce_headers INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)

# Gives a target the declarations of the listed modules, without their sources.
function(krellform_declare_juce_modules target scope)
    foreach(module IN LISTS ARGN)
        target_include_directories(${target} ${scope}
            $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} ${scope}
            $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
endfunction()

krellform_declare_juce_modules(krellform_juce_headers INTERFACE ${KRELLFORM_JUCE_MODULES})

# Links the framework itself into a test, tool or benchmark executable: the plug-in's
# modules, plus any extra modules named after the target.
function(krellform_link_juce target)
    target_link_libraries(${target} PRIVATE
        krellform_juce_settings
        juce::juce_recommended_config_flags)
    foreach(module IN LISTS KRELLFORM_JUCE_MODULES ARGN)
        target_link_libraries(${target} PRIVATE juce::${module})
    endforeach()
    # Debian's JUCE decodes images with the system's libpng and libjpeg.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    target_compile_definitions(${target} PRIVATE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
endfunction()
