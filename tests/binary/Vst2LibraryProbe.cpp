#include "BinaryProbes.h"
#include "ExpectedIdentity.h"
#include "ParameterTable.h"
#include "LoadedModule.h"
#include "NonFiniteValues.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstring>

namespace
{
    using EntryPoint = AEffect*(audioMasterCallback);

    // Requests by the numbers hosts send, not by the interface header's names: the header
    // the plug-in is built with could be wrong, and then both sides would agree on it.
    namespace request
    {
        constexpr int close = 1;
        constexpr int getParamLabel = 6;
        constexpr int getParamDisplay = 7;
        constexpr int getChunk = 23;
        constexpr int setChunk = 24;
        constexpr int string2Parameter = 27;
        constexpr int getPlugCategory = 35;
        constexpr int setBypass = 44;
        constexpr int getEffectName = 45;
        constexpr int getVendorString = 47;
        constexpr int getProductString = 48;
        constexpr int getVendorVersion = 49;
        constexpr int vendorSpecific = 50;
        constexpr int canDo = 51;
        constexpr int getTailSize = 52;
        constexpr int keysRequired = 57;
        constexpr int getVstVersion = 58;
    }

    constexpr int hostVersionRequest = 1;

    constexpr int fourCharacters (const char* code)
    {
        return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
    }

    VstIntPtr VSTCALLBACK vst24Host (AEffect*, int opcode, int, VstIntPtr, void*, float)
    {
        return opcode == hostVersionRequest ? 2400 : 0;
    }

    // A host too old to answer the version request, which remembers what it was asked.
    struct HostRequest
    {
        AEffect* effect;
        int opcode, index;
        VstIntPtr value;
        void* ptr;
        float opt;
    };

    std::vector<HostRequest> requestsToSilentHost;

    VstIntPtr VSTCALLBACK silentHost (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        requestsToSilentHost.push_back ({ effect, opcode, index, value, ptr, opt });
        return 0;
    }

    class Vst2Instance
    {
    public:
        explicit Vst2Instance (EntryPoint& entryPoint)
            : effect (entryPoint (vst24Host))
        {
        }

        ~Vst2Instance()
        {
            if (effect != nullptr)
                dispatch (request::close);
        }

        Vst2Instance (const Vst2Instance&) = delete;
        Vst2Instance& operator= (const Vst2Instance&) = delete;

        VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, 0.0f);
        }

        std::string text (int opcode, int index = 0)
        {
            char buffer[256] = {};
            dispatch (opcode, index, 0, buffer);
            return buffer;
        }

        Bytes getChunk (int index)
        {
            void* data = nullptr;
            const auto size = dispatch (request::getChunk, index, 0, &data);

            if (data == nullptr || size <= 0)
                return {};

            const auto* bytes = static_cast<const std::uint8_t*> (data);
            return Bytes (bytes, bytes + size);
        }

        void setChunk (int index, Bytes chunk)
        {
            dispatch (request::setChunk, index, static_cast<VstIntPtr> (chunk.size()), chunk.data());
        }

        AEffect* const effect;
    };

    void checkHostWithoutVersion (ProbeReport& report, EntryPoint& entryPoint, const std::string& name)
    {
        report.beginCase (name + " with a host that answers 0 to the version request");
        requestsToSilentHost.clear();

        report.expect (entryPoint (silentHost) == nullptr, "no effect is returned");
        report.expectEqual (requestsToSilentHost.size(), static_cast<size_t> (1), "number of host requests");

        if (requestsToSilentHost.empty())
            return;

        const auto& asked = requestsToSilentHost.front();
        report.expectEqual (asked.opcode, 1, "the request is the host version");
        report.expect (asked.effect == nullptr && asked.index == 0 && asked.value == 0
                           && asked.ptr == nullptr && asked.opt == 0.0f,
                       "all other arguments of the version request are 0");
    }

    void checkEffectRecord (ProbeReport& report, EntryPoint& entryPoint, const std::string& name)
    {
        report.beginCase ("effect record from " + name);
        Vst2Instance instance (entryPoint);

        report.expect (instance.effect != nullptr, "an effect is returned");

        if (instance.effect == nullptr)
            return;

        const auto& record = *instance.effect;
        report.expectEqual (record.magic, 0x56737450, "magic 'VstP'");
        report.expectEqual (record.numPrograms, 1, "number of programs");
        report.expectEqual (record.numParams, numParameters, "number of parameters");
        report.expectEqual (record.numInputs, 2, "number of inputs");
        report.expectEqual (record.numOutputs, 2, "number of outputs");
        // Has editor (1), in-place processing (16), state in chunks (32), and "no sound in
        // stop" (512), which the framework adds for a plug-in without a tail.
        report.expectEqual (static_cast<int> (record.flags), 561, "flags");
        report.expectEqual (record.initialDelay, 0, "initial delay");
        report.expectEqual (record.uniqueID, 0x487a766b, "unique ID 'Hzvk'");
        report.expectEqual (record.version, 0x10300, "version");
    }

    void checkIdentityRequests (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("identity requests");

        struct TextRequest
        {
            const char* what;
            int opcode;
            const char* answer;
        };

        const TextRequest textRequests[] {
            { "effect name", request::getEffectName, "Krellform" },
            { "product string", request::getProductString, "Krellform" },
            { "vendor string", request::getVendorString, "tarnwicksound" },
        };

        for (const auto& row : textRequests)
            report.expectEqual (instance.text (row.opcode), row.answer, row.what);

        struct ValueRequest
        {
            const char* what;
            int opcode;
            VstIntPtr value;
            VstIntPtr answer;
        };

        const ValueRequest valueRequests[] {
            { "vendor version", request::getVendorVersion, 0, 0x10300 },
            { "VST version", request::getVstVersion, 0, 2400 },
            { "plug-in category", request::getPlugCategory, 0, 1 },
            { "tail size", request::getTailSize, 0, 0 },
            { "keys required", request::keysRequired, 0, 0 },
            // The capability "bypass" promises that this request is honoured.
            { "bypass on", request::setBypass, 1, 1 },
            { "bypass off", request::setBypass, 0, 1 },
        };

        for (const auto& row : valueRequests)
            report.expectEqual (instance.dispatch (row.opcode, 0, row.value), row.answer, row.what);
    }

    void checkCapabilities (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("capability queries");

        struct Capability
        {
            const char* query;
            VstIntPtr answer;
        };

        const Capability capabilities[] {
            { "receiveVstEvents", -1 },
            { "receiveVstMidiEvent", -1 },
            { "receiveVstMidiEvents", -1 },
            { "sendVstEvents", -1 },
            { "sendVstMidiEvent", -1 },
            { "sendVstMidiEvents", -1 },
            { "receiveVstTimeInfo", 1 },
            { "conformsToWindowRules", 1 },
            { "supportsViewDpiScaling", 1 },
            { "bypass", 1 },
            { "openCloseAnyThread", -1 },
            { "MPE", 0 },
            // The framework's own answer to one host's extension query.
            { "hasCockosExtensions", static_cast<VstIntPtr> (static_cast<int> (0xbeef0000)) },
            { "offline", 0 },
            { "", 0 },
        };

        for (const auto& row : capabilities)
        {
            auto query = std::string (row.query);
            report.expectEqual (instance.dispatch (request::canDo, 0, 0, query.data()), row.answer,
                                "answer to \"" + query + "\"");
        }
    }

    // Lets a host swap this plug-in for its VST3 build in existing projects.
    void checkVst3ReplacementId (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("VST3 class ID request");

        for (const auto* index : { "stCA", "stCa" })
        {
            Bytes classId (16, 0);
            const auto answer = instance.dispatch (request::vendorSpecific, fourCharacters (index),
                                                   fourCharacters ("FUID"), classId.data());

            report.expectEqual (answer, static_cast<VstIntPtr> (1), std::string ("answer to '") + index + "'");
            report.expectEqual (classId, expected::componentClassId, std::string ("class ID written for '") + index + "'");
        }

        report.expectEqual (instance.dispatch (request::vendorSpecific, fourCharacters ("stCA"), fourCharacters ("FUID")),
                            static_cast<VstIntPtr> (0), "answer without a destination");

        Bytes untouched (16, 0);
        report.expectEqual (instance.dispatch (request::vendorSpecific, fourCharacters ("stCA"), fourCharacters ("FUIX"), untouched.data()),
                            static_cast<VstIntPtr> (0), "answer to another value");
        report.expectEqual (untouched, Bytes (16, 0), "nothing written for another value");
    }

    // A VST2 host has room for 8 characters of a value: floats show two decimals,
    // integers whole, and no parameter has a label.
    void checkParameterTexts (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("parameter texts");

        struct ShownValue
        {
            int index;
            float normalised;
            const char* text;
        };

        const ShownValue shown[] {
            { 0, 0.5f, "50.00" },   // "mix"
            { 1, 0.75f, "12.50" },  // "gainin"
            { 2, 0.0f, "-50.00" },  // "gainout"
            { 3, 0.5f, "12.50" },   // "drive"
            { 4, 1.0f, "50.00" },   // "drive2"
            { 5, 0.022f, "440" },   // "tone"
            { 6, 1.0f, "20000" },   // "tonepost"
            { 7, 0.255f, "25.50" }, // "symmetry"
            { 8, 0.5f, "1" },       // "filtermode"
        };

        for (const auto& row : shown)
        {
            const auto what = "display of parameter " + std::to_string (row.index);
            instance.effect->setParameter (instance.effect, row.index, row.normalised);
            const auto text = instance.text (request::getParamDisplay, row.index);
            report.expectEqual (text, row.text, what);
            report.expect (text.size() <= 8, what + " fits in 8 characters");
            report.expectEqual (instance.text (request::getParamLabel, row.index), "", "label of parameter " + std::to_string (row.index));
        }

        struct TypedValue
        {
            int index;
            const char* text;
            float normalised;
        };

        const TypedValue typed[] {
            { 1, "12.5", 0.75f }, // "gainin"
            { 0, "abc", 0.0f },   // "mix"
            { 0, "250", 1.0f },   // "mix"
        };

        for (const auto& row : typed)
        {
            auto text = std::string (row.text);
            const auto what = "value typed as \"" + text + "\" for parameter " + std::to_string (row.index);
            report.expectEqual (instance.dispatch (request::string2Parameter, row.index, 0, text.data()), static_cast<VstIntPtr> (1),
                                what + " is taken");
            report.expectEqual (instance.effect->getParameter (instance.effect, row.index), row.normalised, what);
        }
    }

    // Index 0 is the whole plug-in (a bank), index 1 the current program: with one program
    // both are the processor's own state block.
    void checkStateChunks (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("state chunks");

        const auto defaultState = expected::stateWithFilterMode ('0');
        const auto filterModeTwo = expected::stateWithFilterMode ('2');
        constexpr int filterModeIndex = 8;

        report.expectEqual (instance.getChunk (0), defaultState, "bank chunk of a fresh instance");
        report.expectEqual (instance.getChunk (1), defaultState, "program chunk of a fresh instance");

        instance.setChunk (0, filterModeTwo);
        report.expectEqual (instance.effect->getParameter (instance.effect, filterModeIndex), 1.0f,
                            "filter mode after setting the bank chunk");
        report.expectEqual (instance.getChunk (1), filterModeTwo, "program chunk after setting the bank chunk");

        instance.setChunk (1, defaultState);
        report.expectEqual (instance.effect->getParameter (instance.effect, filterModeIndex), 0.0f,
                            "filter mode after setting the program chunk");
        report.expectEqual (instance.getChunk (0), defaultState, "bank chunk after setting the program chunk");
    }

    // Damaged chunks handed back by a host: the plug-in must not crash, and keeps its
    // settings unless what the damage leaves is a whole state of its own.
    void checkDamagedChunks (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("damaged chunks");

        const auto current = expected::stateWithFilterMode ('2');
        const auto whole = expected::stateWithFilterMode ('0');
        const auto text = whole.size() - 9;

        const auto withLength = [&] (std::uint32_t lengthField) {
            const auto header = StateEnvelope::header (StateEnvelope::magic, lengthField);
            auto chunk = whole;
            std::copy (header.begin(), header.end(), chunk.begin());
            return chunk;
        };

        std::string nested ("<root>");
        for (int level = 0; level < 1000000; ++level)
            nested += "<a>";
        const auto deep = StateEnvelope::around (nested);

        enum Outcome
        {
            kept,
            load
        };
        struct DamagedChunk
        {
            const char* what;
            Bytes chunk;
            VstIntPtr sizeField;
            Outcome outcome;
        };

        const auto ownSize = static_cast<VstIntPtr> (whole.size());

        const DamagedChunk chunks[] {
            { "undamaged", whole, ownSize, load },
            { "text length larger than the chunk", withLength (0x7fffffff), ownSize, load },
            { "text length negative", withLength (0x80000000), ownSize, kept },
            { "text length wrapping", withLength (0xffffffff), ownSize, kept },
            { "text length 0", withLength (0), ownSize, kept },
            { "text length too small", withLength (10), ownSize, kept },
            { "chunk cut inside the text", Bytes (whole.begin(), whole.begin() + 8 + static_cast<std::ptrdiff_t> (text / 2)),
              static_cast<VstIntPtr> (8 + text / 2), kept },
            { "only the magic", Bytes (whole.begin(), whole.begin() + 4), 4, kept },
            { "size from the host 0", whole, 0, kept },
            { "size from the host negative", whole, -1, kept },
            { "text nested a million deep", Bytes (deep.begin(), deep.end()),
              static_cast<VstIntPtr> (deep.size()), kept },
        };

        for (int index : { 0, 1 })
        {
            for (auto row : chunks)
            {
                instance.setChunk (0, current);
                instance.dispatch (request::setChunk, index, row.sizeField, row.chunk.data());

                report.expect (instance.getChunk (0) == (row.outcome == kept ? current : whole),
                               std::string (row.what) + " at index " + std::to_string (index)
                                   + (row.outcome == kept ? ": the state is kept" : ": the state loads"));
            }
        }
    }

    // A host's NaN or infinity changes nothing: the parameter keeps its value, and the
    // state never holds anything but numbers.
    void checkNonFiniteValues (ProbeReport& report, Vst2Instance& instance)
    {
        report.beginCase ("values that are not numbers");
        auto& effect = *instance.effect;

        for (int index = 0; index < effect.numParams; ++index)
        {
            effect.setParameter (&effect, index, 0.25f);
            const auto kept = effect.getParameter (&effect, index);
            const auto state = instance.getChunk (0);

            for (const auto& row : nonFiniteValues)
            {
                const auto what = "parameter " + std::to_string (index) + " set to " + row.name;
                effect.setParameter (&effect, index, static_cast<float> (row.value));
                report.expectEqual (effect.getParameter (&effect, index), kept, what + ": its value");
                report.expect (instance.getChunk (0) == state, what + ": the state is kept");
            }
        }

        // Finite values beyond the range are still limited to it.
        effect.setParameter (&effect, 0, 1.5f);
        report.expectEqual (effect.getParameter (&effect, 0), 1.0f, "parameter 0 set to 1.5");
        effect.setParameter (&effect, 0, -0.5f);
        report.expectEqual (effect.getParameter (&effect, 0), 0.0f, "parameter 0 set to -0.5");
    }
}

void probeVst2Library (ProbeReport& report, const std::string& path)
{
    report.beginCase ("loading " + path);
    LoadedModule library (path);
    report.expect (library.isOpen(), "the library loads: " + library.getError());

    // Hosts look for either name; on Linux the framework exports both.
    auto* vstPluginMain = library.findFunction<EntryPoint> ("VSTPluginMain");
    auto* mainEntryPoint = library.findFunction<EntryPoint> ("main");
    report.expect (vstPluginMain != nullptr, "VSTPluginMain is exported");
    report.expect (mainEntryPoint != nullptr, "main is exported");

    if (vstPluginMain == nullptr || mainEntryPoint == nullptr)
        return;

    for (auto [entryPoint, name] : { std::pair { vstPluginMain, "VSTPluginMain" }, std::pair { mainEntryPoint, "main" } })
    {
        checkHostWithoutVersion (report, *entryPoint, name);
        checkEffectRecord (report, *entryPoint, name);
    }

    Vst2Instance instance (*vstPluginMain);

    if (instance.effect == nullptr)
        return;

    checkIdentityRequests (report, instance);
    checkCapabilities (report, instance);
    checkVst3ReplacementId (report, instance);
    checkStateChunks (report, instance);
    checkDamagedChunks (report, instance);
    checkParameterTexts (report, instance);
    checkNonFiniteValues (report, instance);
}
