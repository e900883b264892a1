#include "KrellformAudioProcessor.h"

const juce::String KrellformAudioProcessor::getName() const
{
    return "Krellform";
}

double KrellformAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool KrellformAudioProcessor::acceptsMidi() const
{
    return false;
}

bool KrellformAudioProcessor::producesMidi() const
{
    return false;
}

bool KrellformAudioProcessor::isMidiEffect() const
{
    return false;
}

// One unnamed program that hosts can neither switch nor rename.
int KrellformAudioProcessor::getNumPrograms()
{
    return 1;
}

int KrellformAudioProcessor::getCurrentProgram()
{
    return 0;
}

void KrellformAudioProcessor::setCurrentProgram (int)
{
}

const juce::String KrellformAudioProcessor::getProgramName (int)
{
    return {};
}

void KrellformAudioProcessor::changeProgramName (int, const juce::String&)
{
}

// Mono to mono or stereo to stereo. A missing or disabled bus is the empty set, which
// matches neither.
bool KrellformAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}
