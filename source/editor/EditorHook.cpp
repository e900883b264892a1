#include "KrellformAudioProcessor.h"

juce::AudioProcessorEditor* KrellformAudioProcessor::createEditor()
{
    return nullptr;
}

bool KrellformAudioProcessor::hasEditor() const
{
    return false;
}
