#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"

namespace
{
    // Parameter IDs are what hosts and saved projects know the parameters by.
    juce::ParameterID idOf (const ParameterInfo& info)
    {
        return { info.id, 1 };
    }

    juce::RangedAudioParameter* makeFloat (const ParameterInfo& info)
    {
        return new juce::AudioParameterFloat (idOf (info), info.name,
                                              juce::NormalisableRange<float> (info.start, info.end, info.interval,
                                                                              info.skew, info.symmetricSkew),
                                              info.defaultValue,
                                              juce::AudioParameterFloatAttributes()
                                                  .withLabel ({})
                                                  .withStringFromValueFunction (info.valueToText)
                                                  .withValueFromStringFunction (info.textToValue)
                                                  .withCategory (juce::AudioProcessorParameter::genericParameter));
    }

    juce::RangedAudioParameter* makeInt (const ParameterInfo& info)
    {
        return new juce::AudioParameterInt (idOf (info), info.name, (int) info.start, (int) info.end, (int) info.defaultValue,
                                            juce::AudioParameterIntAttributes().withLabel ({}));
    }

    template <typename Parameter>
    Parameter* typedAt (juce::AudioProcessor& processor, int index)
    {
        auto* parameter = dynamic_cast<Parameter*> (processor.getParameters()[index]);
        jassert (parameter != nullptr);
        return parameter;
    }
}

KrellformAudioProcessor::KrellformAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The creation order is the parameter index a VST2 host sees: the table's order.
    for (const auto& info : parameterTable)
        addParameter (info.parameterClass == ParameterClass::floatingPoint ? makeFloat (info) : makeInt (info));

    mixParam = typedAt<juce::AudioParameterFloat> (*this, ParameterIndex::mix);
    gainInParam = typedAt<juce::AudioParameterFloat> (*this, ParameterIndex::gainIn);
    gainOutParam = typedAt<juce::AudioParameterFloat> (*this, ParameterIndex::gainOut);
    driveParam = typedAt<juce::AudioParameterFloat> (*this, ParameterIndex::drive);
    drive2Param = typedAt<juce::AudioParameterFloat> (*this, ParameterIndex::drive2);
    toneParam = typedAt<juce::AudioParameterInt> (*this, ParameterIndex::tone);
    tonePostParam = typedAt<juce::AudioParameterInt> (*this, ParameterIndex::tonePost);
    symmetryParam = typedAt<juce::AudioParameterFloat> (*this, ParameterIndex::symmetry);
    filterModeParam = typedAt<juce::AudioParameterInt> (*this, ParameterIndex::filterMode);
}

KrellformAudioProcessor::~KrellformAudioProcessor()
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KrellformAudioProcessor();
}
