#include "ParameterSet.h"

#include "ParameterText.h"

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
                .withStringFromValueFunction (ParameterText::twoDecimals)
                .withValueFromStringFunction (ParameterText::plainNumber)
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

juce::AudioParameterFloat& floatParameterOf (const juce::AudioProcessor& processor, int index)
{
    return *static_cast<juce::AudioParameterFloat*> (processor.getParameters().getUnchecked (index));
}

juce::AudioParameterInt& intParameterOf (const juce::AudioProcessor& processor, int index)
{
    return *static_cast<juce::AudioParameterInt*> (processor.getParameters().getUnchecked (index));
}

float valueOf (const juce::AudioProcessor& processor, int index)
{
    if (parameterTable[index].parameterClass == ParameterClass::floatingPoint)
        return floatParameterOf (processor, index).get();

    return (float) intParameterOf (processor, index).get();
}
