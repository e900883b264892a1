// What a host's scan costs for each installed plug-in format: the module opened by the
// dynamic loader, its entry point called, one instance made, prepared for 48 kHz and
// 512-frame blocks, destroyed, and the module closed. Each pass runs in a fresh child
// process, as scanners run plug-ins, so the loader and every page fault are paid again;
// the pass is timed inside the child. module_bytes is the module file's size.
//
// With no arguments it loads this build tree's plug-ins. Given LABEL=PREFIX pairs, it
// loads the copies installed under each prefix (cmake --install BUILD --prefix PREFIX
// --strip), so that two builds compare in one interleaved run:
//   krellform_load_bench before=/tmp/old after=/tmp/new \
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "LoadedModule.h"
#include "ModuleLifetime.h"

#include <benchmark/benchmark.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    bool scanVst2 (const std::string& path)
    {
        LoadedModule library (path);
        auto* entryPoint = library.findFunction<AEffect*(audioMasterCallback)> ("VSTPluginMain");

        if (entryPoint == nullptr)
            return false;

        auto* effect = entryPoint ([] (AEffect*, int opcode, int, VstIntPtr, void*, float) -> VstIntPtr {
            return opcode == 1 ? 2400 : 0; // audioMasterVersion
        });

        if (effect == nullptr)
            return false;

        constexpr int close = 1, setSampleRate = 10, setBlockSize = 11, mainsChanged = 12;
        effect->dispatcher (effect, setSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
        effect->dispatcher (effect, setBlockSize, 0, blockSize, nullptr, 0.0f);
        effect->dispatcher (effect, mainsChanged, 0, 1, nullptr, 0.0f);
        effect->dispatcher (effect, mainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, close, 0, 0, nullptr, 0.0f);
        return true;
    }

    bool scanVst3 (const std::string& path)
    {
        using namespace Steinberg;

        LoadedModule module (path);
        auto* getPluginFactory = module.findFunction<IPluginFactory * PLUGIN_API()> ("GetPluginFactory");

        if (getPluginFactory == nullptr)
            return false;

        ModuleLifetime lifetime (module);
        auto* factory = getPluginFactory();
        PClassInfo componentClass;
        Vst::IComponent* component = nullptr;

        if (factory == nullptr || factory->getClassInfo (0, &componentClass) != kResultOk
            || factory->createInstance (componentClass.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk)
            return false;

        component->initialize (nullptr);
        Vst::IAudioProcessor* processor = nullptr;
        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
        const auto prepared = processor != nullptr;

        if (prepared)
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
            processor->setupProcessing (setup);
            component->setActive (true);
            component->setActive (false);
            processor->release();
        }

        component->terminate();
        component->release();
        factory->release();
        return prepared;
    }

    // The features the plug-in requires: URIDs, its block sizes as options, bounded blocks.
    class Lv2HostFeatures
    {
    public:
        Lv2HostFeatures()
        {
            const auto intType = map (LV2_ATOM__Int);
            options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength };
            options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        }

        const LV2_Feature* const* get() const noexcept
        {
            return list;
        }

    private:
        static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& uris = *static_cast<std::vector<std::string>*> (handle);

            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return static_cast<LV2_URID> (i + 1);

            uris.emplace_back (uri);
            return static_cast<LV2_URID> (uris.size());
        }

        LV2_URID map (const char* uri)
        {
            return mapUri (&uris, uri);
        }

        std::vector<std::string> uris;
        LV2_URID_Map uridMap { &uris, mapUri };
        int32_t blockLength = blockSize;
        LV2_Options_Option options[3];
        LV2_Feature mapFeature { LV2_URID__map, &uridMap };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* list[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    };

    bool scanLv2 (const std::string& path)
    {
        LoadedModule library (path);
        auto* descriptorAt = library.findFunction<const LV2_Descriptor*(uint32_t)> ("lv2_descriptor");
        const auto* descriptor = descriptorAt != nullptr ? descriptorAt (0) : nullptr;

        if (descriptor == nullptr)
            return false;

        const auto bundle = path.substr (0, path.rfind ('/') + 1);
        Lv2HostFeatures features;
        auto* instance = descriptor->instantiate (descriptor, sampleRate, bundle.c_str(), features.get());

        if (instance == nullptr)
            return false;

        if (descriptor->activate != nullptr)
            descriptor->activate (instance);
        if (descriptor->deactivate != nullptr)
            descriptor->deactivate (instance);
        descriptor->cleanup (instance);
        return true;
    }

    struct Format
    {
        const char* name;
        bool (*scan) (const std::string&);
        std::string (*installedPath) (const std::string& prefix);
    };

    const Format formats[] {
        { "VST3", scanVst3, [] (const std::string& prefix) {
             return prefix + "/lib/vst3/Krellform.vst3/Contents/" KRELLFORM_PROCESSOR "-linux/Krellform.so";
         } },
        { "VST2", scanVst2, [] (const std::string& prefix) { return prefix + "/lib/vst/Krellform.so"; } },
        { "LV2", scanLv2, [] (const std::string& prefix) { return prefix + "/lib/lv2/Krellform.lv2/libKrellform.so"; } },
    };

    // One scan in a child process; its duration in seconds, or a negative number when the
    // module did not load or make an instance.
    double scanInChild (const Format& format, const std::string& path)
    {
        int pipeEnds[2];

        if (pipe (pipeEnds) != 0)
            return -1.0;

        const auto child = fork();

        if (child == 0)
        {
            close (pipeEnds[0]);
            const auto start = std::chrono::steady_clock::now();
            const auto scanned = format.scan (path);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            const auto seconds = scanned ? took.count() : -1.0;
            const auto written = write (pipeEnds[1], &seconds, sizeof (seconds));
            _exit (written == sizeof (seconds) ? 0 : 1);
        }

        close (pipeEnds[1]);
        double seconds = -1.0;

        if (child < 0 || read (pipeEnds[0], &seconds, sizeof (seconds)) != sizeof (seconds))
            seconds = -1.0;

        close (pipeEnds[0]);
        int status = 0;

        if (child > 0 && (waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0))
            seconds = -1.0;

        return seconds;
    }

    void registerScan (const std::string& label, const Format& format, const std::string& path)
    {
        benchmark::RegisterBenchmark (("load/" + label + "/" + format.name).c_str(), [&format, path] (benchmark::State& state) {
            struct stat file {};

            if (stat (path.c_str(), &file) != 0)
            {
                state.SkipWithError (("no module at " + path).c_str());
                return;
            }

            for (auto _ : state)
            {
                const auto seconds = scanInChild (format, path);

                if (seconds < 0.0)
                {
                    state.SkipWithError (("the scan failed: " + path).c_str());
                    return;
                }

                state.SetIterationTime (seconds);
            }

            state.counters["module_bytes"] = static_cast<double> (file.st_size);
        })->UseManualTime()->Unit (benchmark::kMillisecond);
    }
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (argc == 1)
    {
        registerScan ("built", formats[0], KRELLFORM_BUILT_VST3);
        registerScan ("built", formats[1], KRELLFORM_BUILT_VST2);
        registerScan ("built", formats[2], KRELLFORM_BUILT_LV2);
    }

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto equals = argument.find ('=');

        if (equals == std::string::npos || equals == 0)
        {
            std::cerr << "usage: " << argv[0] << " [benchmark options] [LABEL=INSTALL-PREFIX...]\n";
            return 2;
        }

        for (const auto& format : formats)
            registerScan (argument.substr (0, equals), format, format.installedPath (argument.substr (equals + 1)));
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
