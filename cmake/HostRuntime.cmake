# The framework compiled once for every test, tool and benchmark executable, with the
# hosting classes they use to load the built plug-ins the way a host does, and the audio
# file formats the tools read and write. The extra modules declare only classes of their
# own, so binaries that also link KrellformCore see the plug-in's declarations unchanged.

set(KRELLFORM_HOST_ONLY_JUCE_MODULES juce_audio_formats)

# Off only in build trees that load no plug-ins (the ThreadSanitizer tree of
# scripts/sanitizers.sh): the hosting code is the costliest part of the framework to compile.
option(KRELLFORM_HOST_PLUGINS "Compile the framework's plug-in hosting into the host runtime" ON)

add_library(krellform_host_runtime STATIC)
krellform_link_juce(krellform_host_runtime ${KRELLFORM_HOST_ONLY_JUCE_MODULES})
target_link_libraries(krellform_host_runtime INTERFACE krellform_juce_headers)
krellform_declare_juce_modules(krellform_host_runtime INTERFACE ${KRELLFORM_HOST_ONLY_JUCE_MODULES})
target_compile_definitions(krellform_host_runtime PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    # Editor tests run the message loop, and so the editor's timer, for a bounded time.
    JUCE_MODAL_LOOPS_PERMITTED=1)

if(KRELLFORM_HOST_PLUGINS)
    target_link_libraries(krellform_host_runtime PRIVATE juce_vst2_sdk)
    target_compile_definitions(krellform_host_runtime PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_LV2=1)
endif()

# Only what the processor's own tests pass through stays instrumented.
krellform_compile_modules_plainly(krellform_host_runtime
    juce_audio_formats juce_data_structures juce_events juce_graphics juce_gui_basics juce_gui_extra)
