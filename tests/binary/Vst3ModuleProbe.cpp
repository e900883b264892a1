#include "BinaryProbes.h"
#include "ExpectedIdentity.h"
#include "LoadedModule.h"
#include "ModuleLifetime.h"
#include "MemoryStream.h"
#include "NonFiniteValues.h"
#include "ParameterTable.h"
#include "SingleParameterChange.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

using namespace Steinberg;

namespace
{
    using GetFactoryFunction = IPluginFactory* PLUGIN_API();

    std::string toAscii (const char16* text)
    {
        std::string result;

        for (; *text != 0; ++text)
            result += static_cast<char> (*text);

        return result;
    }

    // The framework's VST3 ID for a parameter ID: the string's 32-bit hash (31 times the
    // hash so far plus each character), its top bit cleared.
    Vst::ParamID vst3IdOf (const char* parameterId)
    {
        std::uint32_t hash = 0;

        for (; *parameterId != 0; ++parameterId)
            hash = 31 * hash + static_cast<unsigned char> (*parameterId);

        return hash & 0x7fffffff;
    }

    Bytes bytesOf (const TUID id)
    {
        return Bytes (id, id + sizeof (TUID));
    }

    // Releases an interface pointer handed out by the plug-in.
    template <typename Interface>
    struct Owned
    {
        Owned() = default;
        explicit Owned (Interface* p)
            : pointer (p)
        {
        }
        ~Owned()
        {
            if (pointer != nullptr) pointer->release();
        }

        Owned (const Owned&) = delete;
        Owned& operator= (const Owned&) = delete;

        Interface* operator->() const noexcept
        {
            return pointer;
        }
        Interface* get() const noexcept
        {
            return pointer;
        }
        void** out() noexcept
        {
            return reinterpret_cast<void**> (&pointer);
        }

        Interface* pointer = nullptr;
    };

    void checkFactoryInfo (ProbeReport& report, IPluginFactory& factory)
    {
        report.beginCase ("factory information");

        Owned<IPluginFactory2> factory2;
        Owned<IPluginFactory3> factory3;
        report.expectEqual (factory.queryInterface (IPluginFactory2_iid, factory2.out()), kResultOk, "IPluginFactory2 is offered");
        report.expectEqual (factory.queryInterface (IPluginFactory3_iid, factory3.out()), kResultOk, "IPluginFactory3 is offered");

        PFactoryInfo info;
        report.expectEqual (factory.getFactoryInfo (&info), kResultOk, "getFactoryInfo succeeds");
        report.expectEqual (std::string (info.vendor), "tarnwicksound", "vendor");
        report.expectEqual (std::string (info.url), "", "URL");
        report.expectEqual (std::string (info.email), "", "e-mail");
        report.expectEqual (info.flags, 16, "flags: kUnicode");
    }

    void checkClasses (ProbeReport& report, IPluginFactory& factory)
    {
        report.beginCase ("classes");
        report.expectEqual (factory.countClasses(), 2, "number of classes");

        Owned<IPluginFactory3> factory3;
        factory.queryInterface (IPluginFactory3_iid, factory3.out());

        if (factory3.get() == nullptr || factory.countClasses() != 2)
            return;

        struct ExpectedClass
        {
            const char* what;
            const Bytes& classId;
            const char* category;
        };

        const ExpectedClass classes[] {
            { "component", expected::componentClassId, "Audio Module Class" },
            { "controller", expected::controllerClassId, "Component Controller Class" },
        };

        for (int32 index = 0; index < 2; ++index)
        {
            const auto& row = classes[index];
            const auto what = [&] (const char* field) { return std::string (row.what) + " " + field; };

            PClassInfo2 info;
            report.expectEqual (factory3->getClassInfo2 (index, &info), kResultOk, what ("getClassInfo2 succeeds"));
            report.expectEqual (bytesOf (info.cid), row.classId, what ("class ID"));
            report.expectEqual (info.cardinality, 0x7fffffff, what ("cardinality kManyInstances"));
            report.expectEqual (std::string (info.category), row.category, what ("category"));
            report.expectEqual (std::string (info.name), "Krellform", what ("name"));
            report.expectEqual (info.classFlags, 0u, what ("class flags"));
            report.expectEqual (std::string (info.subCategories), "Fx", what ("sub-categories"));
            report.expectEqual (std::string (info.vendor), "tarnwicksound", what ("vendor"));
            report.expectEqual (std::string (info.version), "1.3", what ("version"));
            // The VST3 SDK the framework bundles.
            report.expectEqual (std::string (info.sdkVersion), "VST 3.7.2", what ("SDK version"));

            // Unicode factories are read through this one by most hosts.
            PClassInfoW wide;
            report.expectEqual (factory3->getClassInfoUnicode (index, &wide), kResultOk, what ("getClassInfoUnicode succeeds"));
            report.expectEqual (bytesOf (wide.cid), row.classId, what ("unicode class ID"));
            report.expectEqual (toAscii (wide.name), "Krellform", what ("unicode name"));
            report.expectEqual (toAscii (wide.vendor), "tarnwicksound", what ("unicode vendor"));
            report.expectEqual (toAscii (wide.version), "1.3", what ("unicode version"));
        }
    }

    void checkParameters (ProbeReport& report, Vst::IEditController& controller)
    {
        report.beginCase ("parameters");

        struct ExpectedParameter
        {
            Vst::ParamID id;
            const char* title;
            int32 flags;
        };

        // The IDs are the hashes of the parameter ID strings, top bit cleared: those of the
        // first nine as hosts have them on record, each row added since by the same rule.
        // After the parameters comes the framework's own bypass, and there is no program
        // parameter.
        constexpr int32 automatable = Vst::ParameterInfo::kCanAutomate;
        const ExpectedParameter firstNine[] {
            { 108124, "Mix", automatable },            // "mix"
            { 894137572, "Gain in", automatable },     // "gainin"
            { 1948467055, "Gain out", automatable },   // "gainout"
            { 95852938, "Drive", automatable },        // "drive"
            { 823957480, "Drive 2", automatable },     // "drive2"
            { 3565938, "Tone", automatable },          // "tone"
            { 1129642258, "Tone Post", automatable },  // "tonepost"
            { 1797853884, "Symmetry", automatable },   // "symmetry"
            { 595167515, "Filter Mode", automatable }, // "filtermode"
        };

        std::vector<ExpectedParameter> parameters (std::begin (firstNine), std::end (firstNine));

        for (size_t index = 0; index < parameters.size(); ++index)
            report.expectEqual (vst3IdOf (parameterTable[index].id), parameters[index].id,
                                std::string ("ID worked out for ") + parameterTable[index].id);

        for (auto index = parameters.size(); index < std::size (parameterTable); ++index)
            parameters.push_back ({ vst3IdOf (parameterTable[index].id), parameterTable[index].name, automatable });

        parameters.push_back ({ 0x62797073, "Bypass", automatable | Vst::ParameterInfo::kIsBypass }); // 'byps'

        const auto count = controller.getParameterCount();
        report.expectEqual (count, static_cast<int32> (parameters.size()), "number of parameters");

        for (int32 index = 0; index < count && index < static_cast<int32> (parameters.size()); ++index)
        {
            const auto& row = parameters[static_cast<size_t> (index)];
            Vst::ParameterInfo info {};
            controller.getParameterInfo (index, info);

            report.expectEqual (info.id, row.id, std::string ("ID of ") + row.title);
            report.expectEqual (toAscii (info.title), row.title, "title at index " + std::to_string (index));
            report.expectEqual (info.flags, row.flags, std::string ("flags of ") + row.title);
        }
    }

    // What a host shows for a value and reads back from typed text: floats with two
    // decimals, integers whole.
    void checkParameterTexts (ProbeReport& report, Vst::IEditController& controller)
    {
        report.beginCase ("parameter texts");

        struct ShownValue
        {
            Vst::ParamID id;
            Vst::ParamValue normalised;
            const char* text;
        };

        const ShownValue shown[] {
            { 108124, 0.5, "50.00" },       // "mix"
            { 894137572, 0.75, "12.50" },   // "gainin"
            { 1948467055, 0.0, "-50.00" },  // "gainout"
            { 95852938, 0.5, "12.50" },     // "drive"
            { 823957480, 1.0, "50.00" },    // "drive2"
            { 3565938, 0.022, "440" },      // "tone"
            { 1129642258, 1.0, "20000" },   // "tonepost"
            { 1797853884, 0.255, "25.50" }, // "symmetry"
            { 595167515, 0.5, "1" },        // "filtermode"
        };

        for (const auto& row : shown)
        {
            Vst::String128 text {};
            const auto what = "text of parameter " + std::to_string (row.id) + " at " + std::to_string (row.normalised);
            report.expectEqual (controller.getParamStringByValue (row.id, row.normalised, text), kResultOk, what + " is given");
            report.expectEqual (toAscii (text), row.text, what);
        }

        struct TypedValue
        {
            Vst::ParamID id;
            const char* text;
            Vst::ParamValue normalised;
        };

        const TypedValue typed[] {
            { 894137572, "12.5", 0.75 }, // "gainin"
            { 108124, "abc", 0.0 },      // "mix"
            { 108124, "250", 1.0 },      // "mix"
        };

        for (const auto& row : typed)
        {
            Vst::String128 text {};
            for (size_t i = 0; row.text[i] != 0; ++i)
                text[i] = static_cast<Vst::TChar> (row.text[i]);

            Vst::ParamValue normalised = -1.0;
            const auto what = std::string ("value typed as \"") + row.text + "\" for " + std::to_string (row.id);
            report.expectEqual (controller.getParamValueByString (row.id, text, normalised), kResultOk, what + " is read");
            report.expectEqual (normalised, row.normalised, what);
        }
    }

    void appendBigEndian (Bytes& bytes, std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back (static_cast<std::uint8_t> (value >> shift));
    }

    void appendLittleEndian (Bytes& bytes, std::uint64_t value)
    {
        for (int shift = 0; shift < 64; shift += 8)
            bytes.push_back (static_cast<std::uint8_t> (value >> shift));
    }

    Bytes operator+ (Bytes first, const Bytes& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }

    Bytes textBytes (const std::string& text)
    {
        return Bytes (text.begin(), text.end());
    }

    // getState writes a VST2-compatible bank around its chunk, so that a project saved
    // with the VST2 build opens with this one: "VstW", header size 8, version 1, not
    // bypassed; then the bank "CcnK" and its size, "FBCh", bank version 2, 'Hzvk',
    // plug-in version 0x10300, no programs, 128 reserved bytes, the chunk size and the chunk.
    Bytes bankAround (const Bytes& chunk)
    {
        Bytes state { 'V', 's', 't', 'W', 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 'C', 'c', 'n', 'K' };
        appendBigEndian (state, static_cast<std::uint32_t> (152 + chunk.size()));
        state.insert (state.end(), { 'F', 'B', 'C', 'h', 0, 0, 0, 2, 'H', 'z', 'v', 'k', 0, 1, 3, 0, 0, 0, 0, 0 });
        state.resize (state.size() + 128, 0);
        appendBigEndian (state, static_cast<std::uint32_t> (chunk.size()));
        return state + chunk;
    }

    // What the framework appends to the processor's block: eight zero bytes, its private
    // data, the size of that data as sizeField says and the marker that ends the state.
    Bytes trailer (const Bytes& privateData, std::uint64_t sizeField)
    {
        Bytes bytes (8, 0);
        bytes.insert (bytes.end(), privateData.begin(), privateData.end());
        appendLittleEndian (bytes, sizeField);
        return bytes + textBytes ("JUCEPrivateData");
    }

    // The private data as a value tree: its type, one property "Bypass" of the value given
    // (its size in bytes, its kind and what follows), no children.
    Bytes privateDataWithBypass (const Bytes& value)
    {
        return textBytes (std::string ("JUCEPrivateData\0\x01\x01"
                                       "Bypass\0",
                                       25))
               + value + Bytes { 0 };
    }

    const Bytes bypassOff = privateDataWithBypass ({ 1, 1, 3 });

    Bytes envelopeAround (const Bytes& block)
    {
        return bankAround (block + trailer (bypassOff, bypassOff.size()));
    }

    void checkState (ProbeReport& report, Vst::IComponent& component)
    {
        report.beginCase ("state");

        MemoryStream saved;
        report.expectEqual (component.getState (&saved), kResultOk, "getState succeeds");
        report.expectEqual (saved.getContent(), envelopeAround (expected::stateWithFilterMode ('0')),
                            "state of a fresh instance");

        MemoryStream toRestore (envelopeAround (expected::stateWithFilterMode ('2')));
        report.expectEqual (component.setState (&toRestore), kResultOk, "setState succeeds");

        MemoryStream savedAgain;
        component.getState (&savedAgain);
        report.expectEqual (savedAgain.getContent(), toRestore.getContent(), "state after restoring another one");
    }

    // A value tree nested levels deep below the private data's own.
    Bytes nestedPrivateData (int levels)
    {
        auto data = textBytes (std::string ("JUCEPrivateData\0\0\x01\x01", 19));

        for (int level = 0; level < levels; ++level)
            data.insert (data.end(), { 'a', 0, 0, 1, 1 });

        data.insert (data.end(), { 'a', 0, 0, 0 });
        return data;
    }

    // A .vstpreset file: "VST3", version 1, a 32-byte class ID, the offset of its chunk
    // list and, at that offset, the list with one "Comp" entry.
    Bytes presetFile (std::uint64_t listOffset, std::uint64_t componentOffset, std::uint64_t componentSize)
    {
        Bytes file { 'V', 'S', 'T', '3', 1, 0, 0, 0 };
        file.resize (40, '0');
        appendLittleEndian (file, listOffset);
        file = file + textBytes ("List") + Bytes { 1, 0, 0, 0 } + textBytes ("Comp");
        appendLittleEndian (file, componentOffset);
        appendLittleEndian (file, componentSize);
        return file;
    }

    // Damaged project data handed back by a host: the component must not crash, and keeps
    // its settings unless what the damage leaves is a whole state of its own.
    void checkDamagedStates (ProbeReport& report, Vst::IComponent& component)
    {
        report.beginCase ("damaged states");

        const auto current = envelopeAround (expected::stateWithFilterMode ('2'));
        const auto block = expected::stateWithFilterMode ('0');
        const auto loaded = envelopeAround (block);

        const auto withTrailer = [&] (const Bytes& privateData, std::uint64_t sizeField) {
            return bankAround (block + trailer (privateData, sizeField));
        };

        const auto withField = [] (Bytes state, size_t offset, std::uint32_t value) {
            Bytes field;
            appendBigEndian (field, value);
            std::copy (field.begin(), field.end(), state.begin() + static_cast<std::ptrdiff_t> (offset));
            return state;
        };

        const auto whole = trailer (bypassOff, bypassOff.size());
        const Bytes markerCut (whole.begin(), whole.end() - 1), withoutZeroBytes (whole.begin() + 8, whole.end());
        const auto deepPrivateData = nestedPrivateData (1000000);

        // Arrays, each holding the next, and a value at the bottom.
        Bytes nestedArrays;
        for (int level = 0; level < 1000000; ++level)
            nestedArrays.insert (nestedArrays.end(), { 1, 1, 7, 1, 1 });
        nestedArrays.insert (nestedArrays.end(), { 1, 1, 3 });
        const auto deepBypass = privateDataWithBypass (nestedArrays);
        const auto manyItems = privateDataWithBypass ({ 1, 1, 7, 4, 0xff, 0xff, 0xff, 0x7f });
        const auto manyBytes = privateDataWithBypass ({ 4, 0xff, 0xff, 0xff, 0x7f, 8 });

        constexpr size_t vstwHeaderSizeAt = 4, bankChunkSizeAt = 172;
        enum Outcome
        {
            kept,
            load
        };

        struct DamagedState
        {
            const char* what;
            Bytes state;
            Outcome outcome;
        };

        const DamagedState states[] {
            { "undamaged", loaded, load },
            { "without the framework's trailer", bankAround (block), load },
            { "trailer marker cut short", bankAround (block + markerCut), load },
            { "private data size 0", withTrailer (bypassOff, 0), load },
            { "private data size one too large", withTrailer (bypassOff, bypassOff.size() + 1), kept },
            { "private data size past the block", withTrailer (bypassOff, 400), kept },
            { "private data size negative", withTrailer (bypassOff, std::uint64_t (-29)), kept },
            { "private data size wrapping", withTrailer (bypassOff, ~std::uint64_t (0)), kept },
            { "private data size huge", withTrailer (bypassOff, std::uint64_t (1) << 63), kept },
            { "trailer without its zero bytes", bankAround (withoutZeroBytes), kept },
            { "private data nested a million deep", withTrailer (deepPrivateData, deepPrivateData.size()), kept },
            { "private data claiming 2^31 properties",
              withTrailer (textBytes (std::string ("JUCEPrivateData\0\x04\xff\xff\xff\x7f", 21)), 21), kept },
            { "private data claiming 2^31 children",
              withTrailer (textBytes (std::string ("JUCEPrivateData\0\0\x04\xff\xff\xff\x7f", 22)), 22), kept },
            { "private value nested a million deep", withTrailer (deepBypass, deepBypass.size()), kept },
            { "private value claiming 2^31 items", withTrailer (manyItems, manyItems.size()), kept },
            { "private value claiming 2^31 bytes", withTrailer (manyBytes, manyBytes.size()), kept },
            { "VST2 header size past the block", withField (loaded, vstwHeaderSizeAt, 0x7ffffff0), kept },
            { "VST2 bank cut short", Bytes (loaded.begin(), loaded.begin() + 30), kept },
            { "VST2 bank chunk size negative", withField (loaded, bankChunkSizeAt, 0x80000000), kept },
            { "preset chunk list past the file", presetFile (0x7fffff00, 0, 0), kept },
            { "preset component before the file", presetFile (48, std::uint64_t (-100000), 100076), kept },
        };

        for (const auto& row : states)
        {
            MemoryStream restore (current);
            component.setState (&restore);

            MemoryStream damaged (row.state);
            component.setState (&damaged);

            MemoryStream saved;
            component.getState (&saved);
            report.expect (saved.getContent() == (row.outcome == kept ? current : loaded),
                           std::string (row.what) + (row.outcome == kept ? ": the state is kept" : ": the state loads"));
        }
    }

    Bytes stateOf (Vst::IComponent& component)
    {
        MemoryStream saved;
        component.getState (&saved);
        return saved.getContent();
    }

    // One short block of a steady signal, with the changes given; the output, both channels.
    std::vector<float> processBlock (Vst::IAudioProcessor& processor, Vst::IParameterChanges& changes)
    {
        constexpr int32 numFrames = 64;
        std::vector<float> left (numFrames, 0.5f), right (numFrames, -0.25f);
        float* channels[] { left.data(), right.data() };

        Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers32 = outputBus.channelBuffers32 = channels;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &changes;
        processor.process (data);

        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    // A host's NaN or infinity changes nothing, whether the controller gets it or the
    // processor among a block's changes: the parameter keeps its value, the controller
    // shows it, the state never holds anything but numbers and the output stays finite.
    void checkNonFiniteValues (ProbeReport& report, Vst::IComponent& component, Vst::IEditController& controller)
    {
        report.beginCase ("values that are not numbers");

        Owned<Vst::IAudioProcessor> processor;
        component.queryInterface (Vst::IAudioProcessor_iid, processor.out());
        report.expect (processor.get() != nullptr, "the component processes audio");

        if (processor.get() == nullptr)
            return;

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 64, 48000.0 };
        processor->setupProcessing (setup);
        component.activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component.activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component.setActive (true);
        processor->setProcessing (true);

        for (int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            controller.getParameterInfo (index, info);
            const auto title = toAscii (info.title);

            // A value of the host's own first, on both sides.
            controller.setParamNormalized (info.id, 0.25);
            SingleParameterChange ownValue (info.id, 0.25);
            processBlock (*processor.get(), ownValue);

            const auto shown = controller.getParamNormalized (info.id);
            const auto state = stateOf (component);

            for (const auto& row : nonFiniteValues)
            {
                const auto what = title + " set to " + row.name;

                report.expectEqual (controller.setParamNormalized (info.id, row.value), kResultOk, what + " by the controller is answered");
                report.expectEqual (controller.getParamNormalized (info.id), shown, what + " by the controller: the value shown");
                report.expect (stateOf (component) == state, what + " by the controller: the state is kept");

                SingleParameterChange change (info.id, row.value);
                const auto output = processBlock (*processor.get(), change);
                report.expect (std::all_of (output.begin(), output.end(), [] (float sample) { return std::isfinite (sample); }),
                               what + " in a block: the output is finite");
                report.expect (stateOf (component) == state, what + " in a block: the state is kept");
            }
        }

        processor->setProcessing (false);
        component.setActive (false);
    }

    void checkInstances (ProbeReport& report, IPluginFactory& factory)
    {
        report.beginCase ("component and controller");

        Owned<Vst::IComponent> component;
        report.expectEqual (factory.createInstance (reinterpret_cast<FIDString> (expected::componentClassId.data()),
                                                    Vst::IComponent_iid, component.out()),
                            kResultOk, "the component is created");

        Owned<Vst::IEditController> controller;
        report.expectEqual (factory.createInstance (reinterpret_cast<FIDString> (expected::controllerClassId.data()),
                                                    Vst::IEditController_iid, controller.out()),
                            kResultOk, "the controller is created");

        if (component.get() == nullptr || controller.get() == nullptr)
            return;

        report.expectEqual (component->initialize (nullptr), kResultOk, "the component initialises");
        report.expectEqual (controller->initialize (nullptr), kResultOk, "the controller initialises");

        TUID controllerId {};
        component->getControllerClassId (controllerId);
        report.expectEqual (bytesOf (controllerId), expected::controllerClassId, "the component names its controller");

        Owned<Vst::IConnectionPoint> componentConnection, controllerConnection;
        component->queryInterface (Vst::IConnectionPoint_iid, componentConnection.out());
        controller->queryInterface (Vst::IConnectionPoint_iid, controllerConnection.out());
        report.expect (componentConnection.get() != nullptr && controllerConnection.get() != nullptr,
                       "both offer connection points");

        if (componentConnection.get() != nullptr && controllerConnection.get() != nullptr)
        {
            componentConnection->connect (controllerConnection.get());
            controllerConnection->connect (componentConnection.get());

            checkParameters (report, *controller.get());
            checkParameterTexts (report, *controller.get());
            checkState (report, *component.get());
            checkDamagedStates (report, *component.get());
            checkNonFiniteValues (report, *component.get(), *controller.get());

            componentConnection->disconnect (controllerConnection.get());
            controllerConnection->disconnect (componentConnection.get());
        }

        controller->terminate();
        component->terminate();
    }
}

void probeVst3Module (ProbeReport& report, const std::string& path)
{
    report.beginCase ("loading " + path);
    LoadedModule module (path);
    report.expect (module.isOpen(), "the module loads: " + module.getError());

    auto* getPluginFactory = module.findFunction<GetFactoryFunction> ("GetPluginFactory");
    report.expect (getPluginFactory != nullptr, "GetPluginFactory is exported");

    if (getPluginFactory == nullptr)
        return;

    ModuleLifetime lifetime (module);
    report.expect (lifetime.entered, "the module's entry function succeeds");

    Owned<IPluginFactory> factory (getPluginFactory());
    Owned<IPluginFactory> sameFactory (getPluginFactory());
    report.expect (factory.get() != nullptr, "a factory is returned");
    report.expect (sameFactory.get() == factory.get(), "a second call returns the same factory");

    if (factory.get() == nullptr)
        return;

    checkFactoryInfo (report, *factory.get());
    checkClasses (report, *factory.get());
    checkInstances (report, *factory.get());
}
