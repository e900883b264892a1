#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"

namespace
{
    // Parameter IDs are what hosts and saved projects know the parameters by.
    juce::ParameterID idOf (const ParameterInfo& info)
    {
        return { info.id, 1 };
    }

    juce::AudioParameterFloat* makeFloat (int index)
    {
        const auto& info = parameterTable[index];
        jassert (info.parameterClass == ParameterClass::floatingPoint);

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

    juce::AudioParameterInt* makeInt (int index)
    {
        const auto& info = parameterTable[index];
        jassert (info.parameterClass == ParameterClass::integer);

        return new juce::AudioParameterInt (idOf (info), info.name, (int) info.start, (int) info.end, (int) info.defaultValue,
                                            juce::AudioParameterIntAttributes().withLabel ({}));
    }
}

KrellformAudioProcessor::KrellformAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The creation order is the parameter index a VST2 host sees: the table's order.
    addParameter (mixParam = makeFloat (ParameterIndex::mix));
    addParameter (gainInParam = makeFloat (ParameterIndex::gainIn));
    addParameter (gainOutParam = makeFloat (ParameterIndex::gainOut));
    addParameter (driveParam = makeFloat (ParameterIndex::drive));
    addParameter (drive2Param = makeFloat (ParameterIndex::drive2));
    addParameter (toneParam = makeInt (ParameterIndex::tone));
    addParameter (tonePostParam = makeInt (ParameterIndex::tonePost));
    addParameter (symmetryParam = makeFloat (ParameterIndex::symmetry));
    addParameter (filterModeParam = makeInt (ParameterIndex::filterMode));
}

KrellformAudioProcessor::~KrellformAudioProcessor()
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KrellformAudioProcessor();
}
