#include "BinaryProbes.h"
#include "ExpectedIdentity.h"
#include "LoadedModule.h"
#include "ModuleLifetime.h"
#include "MemoryStream.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstring>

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

    Bytes bytesOf (const TUID id)
    {
        return Bytes (id, id + sizeof (TUID));
    }

    // Releases an interface pointer handed out by the plug-in.
    template <typename Interface>
    struct Owned
    {
        Owned() = default;
        explicit Owned (Interface* p) : pointer (p) {}
        ~Owned() { if (pointer != nullptr) pointer->release(); }

        Owned (const Owned&) = delete;
        Owned& operator= (const Owned&) = delete;

        Interface* operator->() const noexcept { return pointer; }
        Interface* get() const noexcept       { return pointer; }
        void** out() noexcept                 { return reinterpret_cast<void**> (&pointer); }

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

        struct ExpectedClass { const char* what; const Bytes& classId; const char* category; };

        const ExpectedClass classes[] {
            { "component",  expected::componentClassId,  "Audio Module Class" },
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

        struct ExpectedParameter { Vst::ParamID id; const char* title; int32 flags; };

        // The IDs are the hashes of the parameter ID strings, top bit cleared; after the nine
        // comes the framework's own bypass, and there is no program parameter.
        constexpr int32 automatable = Vst::ParameterInfo::kCanAutomate;
        const ExpectedParameter parameters[] {
            { 108124,     "Mix",         automatable },  // "mix"
            { 894137572,  "Gain in",     automatable },  // "gainin"
            { 1948467055, "Gain out",    automatable },  // "gainout"
            { 95852938,   "Drive",       automatable },  // "drive"
            { 823957480,  "Drive 2",     automatable },  // "drive2"
            { 3565938,    "Tone",        automatable },  // "tone"
            { 1129642258, "Tone Post",   automatable },  // "tonepost"
            { 1797853884, "Symmetry",    automatable },  // "symmetry"
            { 595167515,  "Filter Mode", automatable },  // "filtermode"
            { 0x62797073, "Bypass",      automatable | Vst::ParameterInfo::kIsBypass },  // 'byps'
        };

        const auto numParameters = controller.getParameterCount();
        report.expectEqual (numParameters, 10, "number of parameters");

        for (int32 index = 0; index < numParameters && index < 10; ++index)
        {
            const auto& row = parameters[index];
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

        struct ShownValue { Vst::ParamID id; Vst::ParamValue normalised; const char* text; };

        const ShownValue shown[] {
            { 108124,     0.5,   "50.00" },   // "mix"
            { 894137572,  0.75,  "12.50" },   // "gainin"
            { 1948467055, 0.0,   "-50.00" },  // "gainout"
            { 95852938,   0.5,   "12.50" },   // "drive"
            { 823957480,  1.0,   "50.00" },   // "drive2"
            { 3565938,    0.022, "440" },     // "tone"
            { 1129642258, 1.0,   "20000" },   // "tonepost"
            { 1797853884, 0.255, "25.50" },   // "symmetry"
            { 595167515,  0.5,   "1" },       // "filtermode"
        };

        for (const auto& row : shown)
        {
            Vst::String128 text {};
            const auto what = "text of parameter " + std::to_string (row.id) + " at " + std::to_string (row.normalised);
            report.expectEqual (controller.getParamStringByValue (row.id, row.normalised, text), kResultOk, what + " is given");
            report.expectEqual (toAscii (text), row.text, what);
        }

        struct TypedValue { Vst::ParamID id; const char* text; Vst::ParamValue normalised; };

        const TypedValue typed[] {
            { 894137572, "12.5",  0.75 },  // "gainin"
            { 108124,    "abc",   0.0 },   // "mix"
            { 108124,    "250",   1.0 },   // "mix"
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

    // getState writes a VST2-compatible bank around the processor's block, so that a project
    // saved with the VST2 build opens with this one, and appends the framework's trailer.
    Bytes envelopeAround (const Bytes& block)
    {
        // "VstW", header size 8, version 1, not bypassed; then the bank "CcnK" of 502 bytes,
        // "FBCh", bank version 2, 'Hzvk', plug-in version 0x10300, no programs, 124 reserved
        // bytes and the chunk size 350: the 290-byte block and the 60-byte trailer.
        Bytes state {
            'V', 's', 't', 'W', 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0,
            'C', 'c', 'n', 'K', 0, 0, 0x01, 0xf6, 'F', 'B', 'C', 'h', 0, 0, 0, 2,
            'H', 'z', 'v', 'k', 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        state.resize (state.size() + 124, 0);
        state.insert (state.end(), { 0, 0, 0x01, 0x5e });
        state.insert (state.end(), block.begin(), block.end());

        // Eight zero bytes, the framework's private data (bypass off) as a value tree, its
        // size 29 and the marker that ends the state.
        const std::string trailer ("\0\0\0\0\0\0\0\0"
                                   "JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x01\x03\0"
                                   "\x1d\0\0\0\0\0\0\0"
                                   "JUCEPrivateData", 60);
        state.insert (state.end(), trailer.begin(), trailer.end());
        return state;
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
