#include "RenderedAudio.h"

#include "LoadedModule.h"
#include "MemoryStream.h"
#include "ModuleLifetime.h"
#include "StateEnvelope.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <clap/clap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = 8;
    constexpr int numFrames = blockSize * numBlocks;

    struct Setting
    {
        const char* attributes;
        float tolerance; // largest difference allowed between two builds; 0: bit for bit
    };

    // Drive high enough to clip, both filters in reach of the input, every filter mode.
    // The last one's low-pass at 8000 Hz is designed with tanf (pi / 6), which glibc
    // rounds to 0x3f13cd3b and mingw-w64's C runtime to 0x3f13cd3a, one unit in the last
    // place apart; its output then differs by a few units in the last place, far below
    // -120 dBFS. Every other frequency here gets the same tangent from both.
    const Setting settings[] {
        { R"(mix="50" gainin="0" gainout="0" drive="0" drive2="0" tone="20" tonepost="20000" symmetry="50" filtermode="0")", 0.0f },
        { R"(mix="100" gainin="6" gainout="-3" drive="18" drive2="24" tone="200" tonepost="5000" symmetry="70" filtermode="0")", 0.0f },
        { R"(mix="80" gainin="-6" gainout="2" drive="30" drive2="10" tone="90" tonepost="3000" symmetry="35" filtermode="1")", 0.0f },
        { R"(mix="65" gainin="12" gainout="-12" drive="6" drive2="40" tone="90" tonepost="3000" symmetry="100" filtermode="2")", 0.0f },
        { R"(mix="65" gainin="12" gainout="-12" drive="6" drive2="40" tone="400" tonepost="8000" symmetry="100" filtermode="2")", 1.0e-6f },
        // The high quality, its wide vectors and its own arctangent, in every filter mode,
        // with both sides of the curve scaled alike or not, and the hard clip alone.
        { R"(mix="100" gainin="6" gainout="-3" drive="18" drive2="24" tone="200" tonepost="5000" symmetry="70" filtermode="0" quality="high")", 0.0f },
        { R"(mix="80" gainin="-6" gainout="2" drive="30" drive2="10" tone="90" tonepost="3000" symmetry="35" filtermode="1" quality="high")", 0.0f },
        { R"(mix="65" gainin="12" gainout="-12" drive="6" drive2="40" tone="90" tonepost="3000" symmetry="100" filtermode="2" quality="high")", 0.0f },
        { R"(mix="100" gainin="0" gainout="0" drive="12" drive2="12" tone="20" tonepost="20000" symmetry="50" filtermode="0" quality="high")", 0.0f },
        { R"(mix="100" gainin="0" gainout="0" drive="24" drive2="0" tone="20" tonepost="20000" symmetry="40" filtermode="1" quality="high")", 0.0f },
    };

    Bytes stateBlock (const char* attributes)
    {
        const auto block = StateEnvelope::withSettings (attributes);
        return Bytes (block.begin(), block.end());
    }

    // A falling sawtooth on the left, a square wave on the right, both with noise from a
    // linear congruential generator; peaks near 0.9 so the clip stages have work.
    std::vector<std::vector<float>> fixedInput()
    {
        std::vector<std::vector<float>> channels (2, std::vector<float> (numFrames));
        std::uint32_t noise = 12345;

        for (int i = 0; i < numFrames; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const auto hiss = static_cast<float> (static_cast<std::int32_t> (noise >> 8) - (1 << 23)) / static_cast<float> (1 << 23) * 0.1f;

            channels[0][static_cast<size_t> (i)] = 0.8f - static_cast<float> (i % 109) * (1.6f / 108.0f) + hiss;
            channels[1][static_cast<size_t> (i)] = ((i / 37) % 2 == 0 ? 0.8f : -0.8f) - hiss;
        }

        return channels;
    }

    void append (Bytes& out, const std::vector<std::vector<float>>& channels)
    {
        for (const auto& channel : channels)
        {
            const auto* bytes = reinterpret_cast<const std::uint8_t*> (channel.data());
            out.insert (out.end(), bytes, bytes + channel.size() * sizeof (float));
        }
    }

    VstIntPtr VSTCALLBACK vst24Host (AEffect*, int opcode, int, VstIntPtr, void*, float)
    {
        return opcode == 1 ? 2400 : 0;
    }
}

Bytes renderVst2Library (ProbeReport& report, const std::string& path)
{
    report.beginCase ("rendering through " + path);
    LoadedModule library (path);
    auto* entryPoint = library.findFunction<AEffect*(audioMasterCallback)> ("VSTPluginMain");
    report.expect (entryPoint != nullptr, "the library loads and has its entry point: " + library.getError());

    Bytes out;

    if (entryPoint == nullptr)
        return out;

    constexpr int close = 1, setChunk = 24, setSampleRate = 10, setBlockSize = 11, mainsChanged = 12;

    for (const auto& setting : settings)
    {
        auto* effect = entryPoint (vst24Host);
        report.expect (effect != nullptr, "an effect is returned");

        if (effect == nullptr)
            return out;

        auto state = stateBlock (setting.attributes);
        effect->dispatcher (effect, setChunk, 0, static_cast<VstIntPtr> (state.size()), state.data(), 0.0f);
        effect->dispatcher (effect, setSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
        effect->dispatcher (effect, setBlockSize, 0, blockSize, nullptr, 0.0f);
        effect->dispatcher (effect, mainsChanged, 0, 1, nullptr, 0.0f);

        auto input = fixedInput();
        auto output = input;

        for (int start = 0; start < numFrames; start += blockSize)
        {
            float* inputs[] { input[0].data() + start, input[1].data() + start };
            float* outputs[] { output[0].data() + start, output[1].data() + start };
            effect->processReplacing (effect, inputs, outputs, blockSize);
        }

        effect->dispatcher (effect, mainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, close, 0, 0, nullptr, 0.0f);
        report.expect (output != fixedInput(), "the plug-in changes the signal");
        append (out, output);
    }

    return out;
}

Bytes renderVst3Module (ProbeReport& report, const std::string& path)
{
    using namespace Steinberg;

    report.beginCase ("rendering through " + path);
    LoadedModule module (path);
    auto* getPluginFactory = module.findFunction<IPluginFactory * PLUGIN_API()> ("GetPluginFactory");
    report.expect (getPluginFactory != nullptr, "the module loads and has its factory: " + module.getError());

    Bytes out;

    if (getPluginFactory == nullptr)
        return out;

    ModuleLifetime lifetime (module);

    auto* factory = getPluginFactory();
    PClassInfo componentClass;
    factory->getClassInfo (0, &componentClass);

    for (const auto& setting : settings)
    {
        Vst::IComponent* component = nullptr;
        factory->createInstance (componentClass.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        report.expect (component != nullptr, "a component is created");

        if (component == nullptr)
            break;

        Vst::IAudioProcessor* processor = nullptr;
        component->initialize (nullptr);
        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
        report.expect (processor != nullptr, "the component processes audio");

        if (processor == nullptr)
        {
            component->terminate();
            component->release();
            break;
        }

        MemoryStream state (stateBlock (setting.attributes));
        component->setState (&state);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        processor->setupProcessing (setup);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->setActive (true);
        processor->setProcessing (true);

        auto input = fixedInput();
        auto output = input;

        for (int start = 0; start < numFrames; start += blockSize)
        {
            float* inputs[] { input[0].data() + start, input[1].data() + start };
            float* outputs[] { output[0].data() + start, output[1].data() + start };

            Vst::AudioBusBuffers inputBus {}, outputBus {};
            inputBus.numChannels = 2;
            inputBus.channelBuffers32 = inputs;
            outputBus.numChannels = 2;
            outputBus.channelBuffers32 = outputs;

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
            processor->process (data);
        }

        processor->setProcessing (false);
        component->setActive (false);
        processor->release();
        component->terminate();
        component->release();
        report.expect (output != fixedInput(), "the plug-in changes the signal");
        append (out, output);
    }

    factory->release();
    return out;
}

void compareRenderings (ProbeReport& report, const Bytes& expected, const Bytes& actual, bool exactly)
{
    report.beginCase ("renderings compared");
    constexpr size_t samplesPerSetting = 2 * numFrames;
    constexpr auto numSettings = sizeof (settings) / sizeof (settings[0]);
    report.expectEqual (expected.size(), numSettings * samplesPerSetting * sizeof (float), "bytes expected");
    report.expectEqual (actual.size(), expected.size(), "bytes rendered");

    if (actual.size() != expected.size() || expected.size() != numSettings * samplesPerSetting * sizeof (float))
        return;

    auto sampleAt = [] (const Bytes& rendering, size_t index) {
        float sample;
        std::memcpy (&sample, rendering.data() + index * sizeof (float), sizeof (float));
        return sample;
    };

    for (size_t setting = 0; setting < numSettings; ++setting)
    {
        size_t numDiffering = 0;
        float largestDifference = 0.0f;

        for (size_t i = setting * samplesPerSetting; i < (setting + 1) * samplesPerSetting; ++i)
        {
            const auto a = sampleAt (actual, i), e = sampleAt (expected, i);

            if (std::memcmp (&a, &e, sizeof (float)) != 0)
            {
                ++numDiffering;
                largestDifference = std::max (largestDifference, std::isnan (a - e) ? INFINITY : std::abs (a - e));
            }
        }

        std::cout << "setting " << setting << ": " << numDiffering << " of " << samplesPerSetting
                  << " samples differ, by at most " << largestDifference << std::endl;
        // Bit for bit: +0 and -0 differ too.
        if (exactly)
            report.expect (numDiffering == 0, "setting " + std::to_string (setting) + " differs");
        else
            report.expect (largestDifference <= settings[setting].tolerance,
                           "setting " + std::to_string (setting) + " differs by more than "
                               + std::to_string (settings[setting].tolerance));
    }
}

namespace
{
    // A host that offers the plug-in no extensions: the least a CLAP host may be.
    const clap_host bareClapHost { CLAP_VERSION_INIT, nullptr, "probe", "", "", "1", [] (const clap_host*, const char*) -> const void* { return nullptr; },
                                   [] (const clap_host*) {}, [] (const clap_host*) {}, [] (const clap_host*) {} };

    struct BlockReader
    {
        const Bytes& bytes;
        size_t position = 0;
    };

    clap_input_events noEvents()
    {
        return { nullptr, [] (const clap_input_events*) -> uint32_t { return 0; },
                 [] (const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; } };
    }
}

Bytes renderClapModule (ProbeReport& report, const std::string& path)
{
    report.beginCase ("rendering through " + path);
    LoadedModule module (path);
    const auto* entry = reinterpret_cast<const clap_plugin_entry*> (module.findFunction<void> ("clap_entry"));
    report.expect (entry != nullptr, "the module loads and has its entry: " + module.getError());

    Bytes out;

    if (entry == nullptr || !entry->init (path.c_str()))
        return out;

    const auto* factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    const auto* descriptor = factory != nullptr ? factory->get_plugin_descriptor (factory, 0) : nullptr;
    report.expect (descriptor != nullptr, "the factory describes a plug-in");

    for (const auto& setting : settings)
    {
        const auto* plugin = descriptor != nullptr ? factory->create_plugin (factory, &bareClapHost, descriptor->id) : nullptr;
        report.expect (plugin != nullptr && plugin->init (plugin), "the plug-in is created and initialised");

        if (plugin == nullptr)
            break;

        const auto state = stateBlock (setting.attributes);
        BlockReader reader { state };
        const clap_istream stream { &reader, [] (const clap_istream* in, void* buffer, uint64_t size) -> int64_t {
                                       auto& r = *static_cast<BlockReader*> (in->ctx);
                                       const auto count = std::min (static_cast<size_t> (size), r.bytes.size() - r.position);
                                       std::memcpy (buffer, r.bytes.data() + r.position, count);
                                       r.position += count;
                                       return static_cast<int64_t> (count);
                                   } };
        const auto* stateExtension = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        report.expect (stateExtension != nullptr && stateExtension->load (plugin, &stream), "the plug-in loads the state");
        report.expect (plugin->activate (plugin, sampleRate, 1, blockSize) && plugin->start_processing (plugin),
                       "the plug-in activates and starts processing");

        auto input = fixedInput();
        auto output = input;
        const auto events = noEvents();
        const clap_output_events discarded { nullptr, [] (const clap_output_events*, const clap_event_header*) { return true; } };

        for (int start = 0; start < numFrames; start += blockSize)
        {
            float* inputs[] { input[0].data() + start, input[1].data() + start };
            float* outputs[] { output[0].data() + start, output[1].data() + start };
            clap_audio_buffer inputBuffer { inputs, nullptr, 2, 0, 0 }, outputBuffer { outputs, nullptr, 2, 0, 0 };
            clap_process block {};
            block.steady_time = -1;
            block.frames_count = blockSize;
            block.audio_inputs = &inputBuffer;
            block.audio_outputs = &outputBuffer;
            block.audio_inputs_count = block.audio_outputs_count = 1;
            block.in_events = &events;
            block.out_events = &discarded;
            report.expect (plugin->process (plugin, &block) != CLAP_PROCESS_ERROR, "a block is processed");
        }

        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
        report.expect (output != fixedInput(), "the plug-in changes the signal");
        append (out, output);
    }

    entry->deinit();
    return out;
}
