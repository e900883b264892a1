#include "KrellformAudioProcessor.h"

#include "KrellformAudioProcessorEditor.h"
#include "ParameterSet.h"
#include "StateFormat.h"

namespace
{
    // A level whose range cuts is silence at the bottom of it (-50 dB for the two gains);
    // the drives, which only boost, keep the framework's default floor, which their 0 to
    // 50 dB range never reaches.
    CachedGain gainFor (const ParameterInfo& info)
    {
        return CachedGain (info.start < 0.0f ? info.start : CachedGain::frameworkFloorDb);
    }
}

KrellformAudioProcessor::KrellformAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The creation order is the parameter index a VST2 host sees: the table's order.
    for (int index = 0; index < numParameters; ++index)
    {
        addParameter (makeParameter (parameterTable[index]).release());
        gains[(size_t) index] = gainFor (parameterTable[index]);
    }
}

KrellformAudioProcessor::~KrellformAudioProcessor()
{
}

const juce::String KrellformAudioProcessor::getName() const
{
    return "Krellform";
}

void KrellformAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Hosts set these before preparing; doing it here too keeps getSampleRate() the rate
    // of the last preparation for any caller.
    setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
    chain.prepare (samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void KrellformAudioProcessor::releaseResources()
{
}

void KrellformAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    chain.process (buffer, getTotalNumInputChannels(), takeBlockSettings(), quality.load (std::memory_order_relaxed));
}

void KrellformAudioProcessor::setQuality (Quality newQuality)
{
    quality.store (newQuality, std::memory_order_relaxed);
    setLatencySamples (newQuality == Quality::high ? HighQualityChain::latencySamples : 0);
}

Quality KrellformAudioProcessor::getQuality() const noexcept
{
    return quality.load (std::memory_order_relaxed);
}

// The parameters as the chain takes them, each read once: fractions, linear gains, whole
// hertz and a mode number.
SignalChain::Settings KrellformAudioProcessor::takeBlockSettings()
{
    SignalChain::ParameterValues values;

    for (int index = 0; index < numParameters; ++index)
    {
        const auto value = valueOf (*this, index);

        switch (parameterTable[index].unit)
        {
            case ChainUnit::percent:
                values[(size_t) index] = value / 100.0f;
                break;
            case ChainUnit::decibels:
                values[(size_t) index] = gains[(size_t) index].of (value);
                break;
            case ChainUnit::hertz:
            case ChainUnit::modeNumber:
                values[(size_t) index] = value;
                break;
        }
    }

    return SignalChain::settingsOf (getSampleRate(), values);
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

juce::AudioProcessorEditor* KrellformAudioProcessor::createEditor()
{
    return new KrellformAudioProcessorEditor (*this, QualityAccess { [this] { return getQuality(); },
                                                                     [this] (Quality chosen) { setQuality (chosen); } });
}

bool KrellformAudioProcessor::hasEditor() const
{
    return true;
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

void KrellformAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateFormat::save (*this, getQuality(), stateSettings, destData);
}

void KrellformAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto restored = StateFormat::restore (*this, stateSettings, data, sizeInBytes))
        setQuality (*restored);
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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KrellformAudioProcessor();
}
