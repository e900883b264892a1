#include "BuiltPlugins.h"

juce::String builtVst3()
{
    return KRELLFORM_BUILT_VST3;
}

juce::String builtVst2()
{
    return KRELLFORM_BUILT_VST2;
}

juce::String builtClap()
{
    return KRELLFORM_BUILT_CLAP;
}

#ifdef KRELLFORM_BUILT_LV2
juce::String builtLv2()
{
    return KRELLFORM_BUILT_LV2;
}
#endif

void PrintTo (const BuiltDeliverable& deliverable, std::ostream* out)
{
    *out << deliverable.name;
}

std::vector<BuiltDeliverable> builtPluginFormats()
{
    std::vector<BuiltDeliverable> formats { { "Vst3", builtVst3, "VST3" }, { "Vst2", builtVst2, "VST" }, { "Clap", builtClap, "CLAP" } };
#ifdef KRELLFORM_BUILT_LV2
    formats.push_back ({ "Lv2", builtLv2, "LV2" });
#endif
    return formats;
}
