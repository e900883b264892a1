# The framework compiled once for every test, tool and benchmark executable, with the
# hosting classes they use to load the built plug-ins the way a host does.

add_library(krellform_host_runtime STATIC)
krellform_link_juce(krellform_host_runtime)
target_link_libraries(krellform_host_runtime PRIVATE juce_vst2_sdk)
target_compile_definitions(krellform_host_runtime PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_STANDALONE_APPLICATION=1)
