#include "KrellformAudioProcessor.h"

void KrellformAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void KrellformAudioProcessor::setStateInformation (const void*, int)
{
}
