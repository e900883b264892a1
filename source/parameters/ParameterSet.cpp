#include "ParameterSet.h"

namespace
{
    // Parameter IDs are what hosts and saved projects know the parameters by.
    juce::ParameterID idOf (const ParameterInfo& info)
    {
        return { info.id, 1 };
    }

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const ParameterInfo& info)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            idOf (info), info.name,
            juce::NormalisableRange<float> (info.start, info.end, info.interval, info.skew, info.symmetricSkew),
            info.defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel ({})
                .withStringFromValueFunction (info.valueToText)
                .withValueFromStringFunction (info.textToValue)
                .withCategory (juce::AudioProcessorParameter::genericParameter));
    }

    std::unique_ptr<juce::RangedAudioParameter> makeInt (const ParameterInfo& info)
    {
        return std::make_unique<juce::AudioParameterInt> (idOf (info), info.name, (int) info.start, (int) info.end,
                                                          (int) info.defaultValue,
                                                          juce::AudioParameterIntAttributes().withLabel ({}));
    }
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& info)
{
    return info.parameterClass == ParameterClass::floatingPoint ? makeFloat (info) : makeInt (info);
}
