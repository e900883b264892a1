#include "KrellformAudioProcessor.h"

#include "KrellformAudioProcessorEditor.h"
#include "ParameterSet.h"
#include "ParameterTable.h"
#include "StateFormat.h"

namespace
{
    // At or below this level the two gains are silence. The drives keep the framework's
    // default floor, which their 0 to 50 dB range never reaches.
    constexpr float levelFloorDb = -50.0f;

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
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      inputGain (levelFloorDb),
      outputGain (levelFloorDb)
{
    // The creation order is the parameter index a VST2 host sees: the table's order.
    for (const auto& info : parameterTable)
        addParameter (makeParameter (info).release());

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

// The parameters as the chain takes them: fractions, linear gains and a filter mode.
SignalChain::Settings KrellformAudioProcessor::takeBlockSettings()
{
    return { getSampleRate(),
             mixParam->get() / 100.0f,
             inputGain.of (gainInParam->get()),
             outputGain.of (gainOutParam->get()),
             hardClipGain.of (driveParam->get()),
             softClipGain.of (drive2Param->get()),
             toneParam->get(),
             tonePostParam->get(),
             symmetryParam->get() / 100.0f,
             filterModeOf (filterModeParam->get()) };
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
    StateFormat::save (*this, getQuality(), destData);
}

void KrellformAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto restored = StateFormat::restore (*this, data, sizeInBytes))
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
