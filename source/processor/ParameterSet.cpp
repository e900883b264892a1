#include "KrellformAudioProcessor.h"

namespace
{
    // Parameter IDs are what hosts and saved projects know the parameters by.
    juce::ParameterID idOf (const char* id)
    {
        return { id, 1 };
    }

    // Hosts have always shown these values with two decimals, cut to the room they offer;
    // the framework's own default would now show seven.
    juce::String twoDecimalText (float value, int maximumLength)
    {
        const juce::String text (value, 2);
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    float valueOfText (const juce::String& text)
    {
        return text.getFloatValue();
    }

    juce::AudioParameterFloat* makeFloat (const char* id, const char* name,
                                          float start, float end, float skew, bool symmetricSkew,
                                          float defaultValue)
    {
        return new juce::AudioParameterFloat (idOf (id), name,
                                              juce::NormalisableRange<float> (start, end, 0.0f, skew, symmetricSkew),
                                              defaultValue,
                                              juce::AudioParameterFloatAttributes()
                                                  .withLabel ({})
                                                  .withStringFromValueFunction (twoDecimalText)
                                                  .withValueFromStringFunction (valueOfText)
                                                  .withCategory (juce::AudioProcessorParameter::genericParameter));
    }

    juce::AudioParameterInt* makeInt (const char* id, const char* name, int minimum, int maximum, int defaultValue)
    {
        return new juce::AudioParameterInt (idOf (id), name, minimum, maximum, defaultValue,
                                            juce::AudioParameterIntAttributes().withLabel ({}));
    }
}

KrellformAudioProcessor::KrellformAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The creation order is the parameter index a VST2 host sees: never reorder.
    addParameter (mixParam = makeFloat ("mix", "Mix", 0.0f, 100.0f, 1.0f, false, 50.0f));
    addParameter (gainInParam = makeFloat ("gainin", "Gain in", -50.0f, 50.0f, 0.5f, true, 0.0f));
    addParameter (gainOutParam = makeFloat ("gainout", "Gain out", -50.0f, 50.0f, 0.5f, true, 0.0f));
    addParameter (driveParam = makeFloat ("drive", "Drive", 0.0f, 50.0f, 0.5f, false, 0.0f));
    addParameter (drive2Param = makeFloat ("drive2", "Drive 2", 0.0f, 50.0f, 0.5f, false, 0.0f));
    addParameter (toneParam = makeInt ("tone", "Tone", 0, 20000, 20));
    addParameter (tonePostParam = makeInt ("tonepost", "Tone Post", 1, 20000, 20000));
    addParameter (symmetryParam = makeFloat ("symmetry", "Symmetry", 0.0f, 100.0f, 1.0f, false, 50.0f));
    addParameter (filterModeParam = makeInt ("filtermode", "Filter Mode", 0, 2, 0));
}

KrellformAudioProcessor::~KrellformAudioProcessor()
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KrellformAudioProcessor();
}
