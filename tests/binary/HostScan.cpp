/*
 * Takes a VST2, VST3 or LV2 plug-in through a short life in a host: load, create, prepare, switch
 * on and off, destroy, without processing audio. Each scan returns false if it cannot get an
 * instance. The loaded module is the first local of each scan and so is destroyed last, after
 * whatever still needs its code.
 */
#include "HostScan.h"

#include "LoadedModule.h"
#include "ModuleLifetime.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstdint>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The features the plug-in requires: URIDs, its block sizes as options, bounded blocks.
    class Lv2HostFeatures
    {
    public:
        Lv2HostFeatures()
        {
            // The members are already initialised here, so map can add to uris. This first URI
            // gets ID 1, the two block length keys below 2 and 3.
            const auto intType = map (LV2_ATOM__Int);
            options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength };
            // A zeroed option marks the end of the array.
            options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        }

        // The features point into the object itself.
        Lv2HostFeatures (const Lv2HostFeatures&) = delete;
        Lv2HostFeatures& operator= (const Lv2HostFeatures&) = delete;

        const LV2_Feature* const* get() const noexcept
        {
            return list;
        }

    private:
        // Static, because LV2 takes a C function pointer; the handle brings the list of URIs back.
        // An ID is the index plus one, since 0 is reserved for no URI. Entries are never removed
        // or moved, so a URI keeps its ID.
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
        // A member rather than a constant, because the options hold its address.
        int32_t blockLength = blockSize;
        LV2_Options_Option options[3];
        LV2_Feature mapFeature { LV2_URID__map, &uridMap };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        // Carries no data: its presence is the whole message.
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // The null pointer ends the list.
        const LV2_Feature* list[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    };
}

bool scanVst2Library (const std::string& path)
{
    LoadedModule library (path);
    auto* entryPoint = library.findFunction<AEffect*(audioMasterCallback)> ("VSTPluginMain");

    if (entryPoint == nullptr)
        return false;

    // Without captures the lambda converts to the C callback. The plug-in may call it before its
    // entry point returns; a version query gets 2400, for VST 2.4, and other requests 0.
    auto* effect = entryPoint ([] (AEffect*, int opcode, int, VstIntPtr, void*, float) -> VstIntPtr {
        return opcode == 1 ? 2400 : 0; // audioMasterVersion
    });

    if (effect == nullptr)
        return false;

    constexpr int close = 1, setSampleRate = 10, setBlockSize = 11, mainsChanged = 12;
    // The rate travels in the float argument and the block size in the integer one. Both are set
    // before mainsChanged switches processing on with 1 and off with 0. Closing frees the effect,
    // so it comes last.
    effect->dispatcher (effect, setSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
    effect->dispatcher (effect, setBlockSize, 0, blockSize, nullptr, 0.0f);
    effect->dispatcher (effect, mainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher (effect, mainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, close, 0, 0, nullptr, 0.0f);
    return true;
}

bool scanVst3Module (const std::string& path)
{
    using namespace Steinberg;

    LoadedModule module (path);
    auto* getPluginFactory = module.findFunction<IPluginFactory * PLUGIN_API()> ("GetPluginFactory");

    if (getPluginFactory == nullptr)
        return false;

    // Declared after the module, so it ends before the module does on every return below.
    ModuleLifetime lifetime (module);
    auto* factory = getPluginFactory();
    PClassInfo componentClass;
    Vst::IComponent* component = nullptr;

    if (factory == nullptr)
        return false;

    // The instance is requested only once the class info has been filled in, as its cid comes from
    // there.
    if (factory->getClassInfo (0, &componentClass) != kResultOk
        || factory->createInstance (componentClass.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk)
    {
        factory->release();
        return false;
    }

    component->initialize (nullptr);
    Vst::IAudioProcessor* processor = nullptr;
    component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
    // The pointer stays null if the component offers no audio processor; the component is still
    // shut down below.
    const auto prepared = processor != nullptr;

    if (prepared)
    {
        // VST3 wants the setup before the component is activated.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        processor->setupProcessing (setup);
        component->setActive (true);
        component->setActive (false);
        processor->release();
    }

    // Terminated while still referenced, since the release may destroy it.
    component->terminate();
    component->release();
    factory->release();
    return prepared;
}

bool scanLv2Library (const std::string& path)
{
    LoadedModule library (path);
    auto* descriptorAt = library.findFunction<const LV2_Descriptor*(uint32_t)> ("lv2_descriptor");
    const auto* descriptor = descriptorAt != nullptr ? descriptorAt (0) : nullptr;

    if (descriptor == nullptr)
        return false;

    // LV2 expects the bundle's directory with its trailing slash: /a/b.lv2/b.so gives /a/b.lv2/.
    const auto bundle = path.substr (0, path.rfind ('/') + 1);
    // Lives until the function returns, so the instance can use its pointers up to cleanup.
    Lv2HostFeatures features;
    auto* instance = descriptor->instantiate (descriptor, sampleRate, bundle.c_str(), features.get());

    if (instance == nullptr)
        return false;

    // LV2 lets a plug-in leave activate and deactivate null.
    if (descriptor->activate != nullptr)
        descriptor->activate (instance);
    if (descriptor->deactivate != nullptr)
        descriptor->deactivate (instance);
    descriptor->cleanup (instance);
    return true;
}
