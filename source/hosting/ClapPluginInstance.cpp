/*
 * Presents a loaded CLAP plug-in as a JUCE plug-in instance. The module loads first, because its
 * port channel counts decide the buses handed to the base class; the constructor then wraps the
 * plug-in's parameters. A value set on a parameter is turned into plain units and flushed to the
 * plug-in at once, while values the plug-in holds after a state load are only read back into the
 * wrappers. prepareToPlay() must run before audio: it activates the plug-in and sizes the scratch
 * buffer that processBlock() renders into and copies from. Requests the plug-in makes of the host
 * are answered between blocks, on the calling thread.
 */
#include "ClapPluginInstance.h"

#include "HostingError.h"

#include <algorithm>
#include <cmath>

namespace
{
    juce::AudioChannelSet channelsOf (uint32_t count)
    {
        return juce::AudioChannelSet::canonicalChannelSet (static_cast<int> (count));
    }

}

// Static and given the plug-in as an argument, because it runs while the base class is being
// constructed, before the plugin member exists. A direction without channels gets no bus at all.
juce::AudioProcessor::BusesProperties ClapPluginInstance::busesOf (const ClapPlugin& loaded)
{
    BusesProperties buses;

    if (loaded.mainInputChannels() > 0)
        buses.addBus (true, "Input", channelsOf (loaded.mainInputChannels()));
    if (loaded.mainOutputChannels() > 0)
        buses.addBus (false, "Output", channelsOf (loaded.mainOutputChannels()));

    return buses;
}

// One CLAP parameter, normalised over its range as the framework's parameters are.
class ClapPluginInstance::ClapParameter final : public juce::HostedAudioProcessorParameter
{
public:
    ClapParameter (ClapPluginInstance& instance, const clap_param_info& parameterInfo, double plainValue)
        : owner (instance), info (parameterInfo), normalised (toNormalised (plainValue))
    {
    }

    const clap_param_info& getInfo() const noexcept
    {
        return info;
    }

    // Maps 0..1 linearly onto the CLAP range: with -60 to 12, 0.5 gives -60 + 0.5 * 72 = -24.
    // Stepped parameters round to a whole value, so 0.5 over 0 to 3 gives 1.5 and then 2.
    double toPlain (float normalisedValue) const noexcept
    {
        const auto plain = info.min_value + static_cast<double> (normalisedValue) * (info.max_value - info.min_value);
        return isStepped() ? std::round (plain) : plain;
    }

    float toNormalised (double plainValue) const noexcept
    {
        const auto span = info.max_value - info.min_value;
        // An empty range has no position to compute, so it yields 0 instead of dividing by zero.
        // Values outside the range are clamped to its ends.
        return span > 0.0 ? static_cast<float> (juce::jlimit (0.0, 1.0, (plainValue - info.min_value) / span)) : 0.0f;
    }

    // Updates the shown value without sending it, so a value read from the plug-in is not echoed
    // back to it.
    void show (double plainValue) noexcept
    {
        normalised = toNormalised (plainValue);
    }

    float getValue() const override
    {
        return normalised;
    }

    void setValue (float newValue) override
    {
        // A NaN would pass through the clamp below, since its comparisons are all false, and reach
        // the plug-in.
        if (!std::isfinite (newValue))
            return;

        // The unrounded position is kept even for stepped parameters: 0.4 over 0 to 3 sends 1 to
        // the plug-in, yet getValue() still returns 0.4.
        normalised = juce::jlimit (0.0f, 1.0f, newValue);
        owner.sendParameterValue (*this, toPlain (normalised));
    }

    float getDefaultValue() const override
    {
        return toNormalised (info.default_value);
    }

    juce::String getName (int maximumStringLength) const override
    {
        return juce::String (info.name).substring (0, maximumStringLength);
    }

    juce::String getLabel() const override
    {
        return {};
    }

    juce::String getText (float normalisedValue, int maximumStringLength) const override
    {
        char text[256] {};
        auto& clap = owner.getClapPlugin();

        if (clap.params() == nullptr
            || !clap.params()->value_to_text (clap.getPlugin(), info.id, toPlain (normalisedValue), text, sizeof (text)))
            return {};

        return juce::String (juce::CharPointer_UTF8 (text)).substring (0, maximumStringLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        double plain = 0.0;
        auto& clap = owner.getClapPlugin();

        // Text the plug-in cannot parse gives the current value, so applying the result leaves the
        // parameter where it was.
        if (clap.params() == nullptr || !clap.params()->text_to_value (clap.getPlugin(), info.id, text.toRawUTF8(), &plain))
            return normalised;

        return toNormalised (plain);
    }

    int getNumSteps() const override
    {
        // Both ends count as steps: a range of 0 to 3 has 4.
        return isStepped() ? static_cast<int> (info.max_value - info.min_value) + 1
                           : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    bool isDiscrete() const override
    {
        return isStepped();
    }

    bool isAutomatable() const override
    {
        return (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0;
    }

    juce::String getParameterID() const override
    {
        return juce::String (info.id);
    }

private:
    bool isStepped() const noexcept
    {
        return (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
    }

    ClapPluginInstance& owner;
    // Must stay declared before normalised, whose initialiser calls toNormalised() and reads this
    // range.
    clap_param_info info;
    float normalised;
};

ClapPluginInstance::ClapPluginInstance (const juce::File& moduleFile, double sampleRate, int maximumBlockSize)
    : ClapPluginInstance (std::make_unique<ClapPlugin> (moduleFile), sampleRate, maximumBlockSize)
{
}

// The base class is initialised before the members, so busesOf() reads the plug-in before the
// pointer is moved away.
ClapPluginInstance::ClapPluginInstance (std::unique_ptr<ClapPlugin> loaded, double sampleRate, int maximumBlockSize)
    : juce::AudioPluginInstance (busesOf (*loaded)), plugin (std::move (loaded))
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);

    if (const auto* params = plugin->params())
    {
        for (uint32_t index = 0; index < params->count (plugin->getPlugin()); ++index)
        {
            clap_param_info info {};
            double value = 0.0;

            // Skipped entries make positions in clapParameters differ from CLAP indices, so later
            // calls identify parameters by id.
            if (!params->get_info (plugin->getPlugin(), index, &info))
                continue;

            if (!params->get_value (plugin->getPlugin(), info.id, &value))
                value = info.default_value;

            auto parameter = std::make_unique<ClapParameter> (*this, info, value);
            // The array only borrows the pointer, taken before the next line hands ownership to
            // the base class.
            clapParameters.add (parameter.get());
            addHostedParameter (std::move (parameter));
        }
    }
}

ClapPluginInstance::~ClapPluginInstance() = default;

void ClapPluginInstance::fillInPluginDescription (juce::PluginDescription& description) const
{
    const auto& descriptor = plugin->getDescriptor();
    description.name = descriptor.name;
    description.descriptiveName = descriptor.description != nullptr ? descriptor.description : descriptor.name;
    description.pluginFormatName = "CLAP";
    description.category = descriptor.features != nullptr && descriptor.features[0] != nullptr ? descriptor.features[0] : "";
    description.manufacturerName = descriptor.vendor != nullptr ? descriptor.vendor : "";
    description.version = descriptor.version != nullptr ? descriptor.version : "";
    description.fileOrIdentifier = plugin->getFile().getFullPathName();
    description.lastFileModTime = plugin->getFile().getLastModificationTime();
    // Hashing the plug-in's id, not its path, keeps the identifier the same when the file moves.
    description.uniqueId = description.deprecatedUid = juce::String (descriptor.id).hashCode();
    description.isInstrument = false;
    description.numInputChannels = static_cast<int> (plugin->mainInputChannels());
    description.numOutputChannels = static_cast<int> (plugin->mainOutputChannels());
}

const juce::String ClapPluginInstance::getName() const
{
    return plugin->getDescriptor().name;
}

bool ClapPluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannels() == static_cast<int> (plugin->mainInputChannels())
           && layouts.getMainOutputChannels() == static_cast<int> (plugin->mainOutputChannels());
}

void ClapPluginInstance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // At least 1, because processBlock() advances by this length and would never finish with 0.
    const auto maxFrames = std::max (maximumExpectedSamplesPerBlock, 1);
    plugin->runMainThreadWork();

    if (!plugin->activate (sampleRate, 1, static_cast<uint32_t> (maxFrames)))
        throw HostingError ("the plug-in " + plugin->getFile().getFullPathName().toStdString() + " did not activate at "
                            + std::to_string (sampleRate) + " Hz");

    // Allocated here so that processBlock() can render without resizing.
    outputs.setSize (static_cast<int> (plugin->mainOutputChannels()), maxFrames);
    preparedBlockSize = maxFrames;
    plugin->runMainThreadWork();
    reportLatency();
    // Started here rather than in the first block: starting is the plug-in's moment to
    // get ready, and need not be real-time safe in every plug-in.
    plugin->startProcessing();
}

void ClapPluginInstance::releaseResources()
{
    plugin->deactivate();
}

void ClapPluginInstance::reportLatency()
{
    setLatencySamples (static_cast<int> (plugin->getLatency()));
}

void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The order matters: starting is tried only on an active plug-in that is not yet processing.
    // If it cannot run, the block becomes silence.
    if (!plugin->isActive() || (!plugin->isProcessing() && !plugin->startProcessing()))
    {
        buffer.clear();
        return;
    }

    const auto numChannels = std::min (buffer.getNumChannels(), outputs.getNumChannels());

    // Blocks longer than prepared go through in prepared lengths.
    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
    {
        const auto length = std::min (preparedBlockSize, buffer.getNumSamples() - start);
        const float* inputs[2] {};
        float* outputPointers[2] {};

        for (int channel = 0; channel < numChannels && channel < 2; ++channel)
        {
            // Input is read in place at the section's offset, while each section's output starts
            // at the beginning of the scratch buffer.
            inputs[channel] = buffer.getReadPointer (channel, start);
            outputPointers[channel] = outputs.getWritePointer (channel);
        }

        if (plugin->process (inputs, outputPointers, static_cast<uint32_t> (length)) == CLAP_PROCESS_ERROR)
        {
            // Only the failed section is silenced; the following ones are still processed.
            buffer.clear (start, length);
            continue;
        }

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, start, outputs, channel, 0, length);
    }
}

void ClapPluginInstance::sendParameterValue (ClapParameter& parameter, double plainValue)
{
    // Frame 0, as the change is flushed on its own and belongs to no position in a block.
    const ClapPlugin::ParameterChange change { 0, parameter.getInfo().id, parameter.getInfo().cookie, plainValue };
    plugin->flushParameters (&change, 1);
    answerRequests();
}

void ClapPluginInstance::answerRequests()
{
    // A change of latency comes as a request to restart, answered here, between blocks.
    plugin->runMainThreadWork();

    // CLAP allows the latency to be queried only while the plug-in is active or being activated.
    if (plugin->isActive())
        reportLatency();
}

void ClapPluginInstance::readParameterValues()
{
    const auto* params = plugin->params();

    for (auto* parameter : clapParameters)
    {
        double value = 0.0;

        // A parameter whose value cannot be read keeps the one it showed before.
        if (params != nullptr && params->get_value (plugin->getPlugin(), parameter->getInfo().id, &value))
            parameter->show (value);
    }
}

void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destData)
{
    destData = plugin->saveState();
}

void ClapPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size becomes 0; cast directly to size_t it would turn into a huge length.
    plugin->loadState (juce::MemoryBlock (data, static_cast<size_t> (std::max (sizeInBytes, 0))));
    answerRequests();
    // Read last, so the wrappers show the values held after the load and any work it asked for.
    readParameterValues();
}
