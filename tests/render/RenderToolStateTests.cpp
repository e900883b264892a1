// --save-state writes the hosted plug-in's state; --state with that file brings back the
// same sound without any --set.

#include "BuiltPlugins.h"
#include "KrellformAudioProcessor.h"
#include "RenderToolRun.h"
#include "StateBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Which deliverable the tool hosts, by format name.
    juce::String deliverable (const juce::String& name)
    {
        if (name == "Clap")
            return builtClap();

        return name == "Vst3" ? builtVst3() : builtVst2();
    }

    class StateRoundTrip : public testing::TestWithParam<const char*>
    {
    protected:
        juce::String plugin() const
        {
            return deliverable (GetParam());
        }
    };
}

TEST_P (StateRoundTrip, SavedStateRendersLikeTheSettingsItCameFrom)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 4410, 0.8f), 44100.0, 32);
    const auto plugin = this->plugin();

    const auto saving = runRenderTool ({ "--plugin", plugin, "--format", "float", "--set", "drive=18", "--set",
                                         "filtermode=1", "--set", "tonepost=3000", "--save-state",
                                         scratch.path ("settings.state"), scratch.path ("in.wav"),
                                         scratch.path ("set.wav") });
    ASSERT_EQ (saving.exitCode, 0) << saving.output;

    const auto loading = runRenderTool ({ "--plugin", plugin, "--format", "float", "--state",
                                          scratch.path ("settings.state"), scratch.path ("in.wav"),
                                          scratch.path ("loaded.wav") });
    ASSERT_EQ (loading.exitCode, 0) << loading.output;

    const auto plain = runRenderTool ({ "--plugin", plugin, "--format", "float", scratch.path ("in.wav"),
                                        scratch.path ("plain.wav") });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;

    juce::MemoryBlock set, loaded, defaults;
    ASSERT_TRUE (scratch.file ("set.wav").loadFileAsData (set));
    ASSERT_TRUE (scratch.file ("loaded.wav").loadFileAsData (loaded));
    ASSERT_TRUE (scratch.file ("plain.wav").loadFileAsData (defaults));
    EXPECT_TRUE (loaded == set);
    EXPECT_FALSE (defaults == set);
}

INSTANTIATE_TEST_SUITE_P (Deliverables, StateRoundTrip, testing::Values ("Vst3", "Vst2", "Clap"),
                          [] (const auto& param) { return std::string (param.param); });

namespace
{
    // Other outputs beside the state, without a render; "@" is the scratch folder.
    struct StateAloneCase
    {
        const char* name;
        std::vector<juce::String> arguments;
        juce::StringArray filesWritten;
    };

    void PrintTo (const StateAloneCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class StateWithoutRender : public testing::TestWithParam<StateAloneCase>
    {
    };
}

// The state the settings make, saved without rendering anything, is the one a render
// with them saves.
TEST_P (StateWithoutRender, IsTheStateARenderSaves)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    const std::vector<juce::String> settings { "--set", "drive=18", "--set", "filtermode=1", "--set", "mix=40" };

    auto rendering = settings;
    rendering.insert (rendering.end(), { "--save-state", scratch.path ("rendered.state"), scratch.path ("in.wav"),
                                         scratch.path ("out.wav") });
    ASSERT_EQ (runRenderTool (rendering).exitCode, 0);
    scratch.file ("out.wav").deleteFile();

    auto alone = settings;
    alone.insert (alone.end(), { "--save-state", scratch.path ("alone.state") });

    for (const auto& argument : testCase.arguments)
        alone.push_back (scratch.expanded (argument));

    const auto result = runRenderTool (alone);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("Wrote " + scratch.path ("alone.state").toStdString()), std::string::npos)
        << result.output;

    juce::MemoryBlock rendered, saved;
    ASSERT_TRUE (scratch.file ("rendered.state").loadFileAsData (rendered));
    ASSERT_TRUE (scratch.file ("alone.state").loadFileAsData (saved));
    EXPECT_TRUE (saved == rendered);

    auto expected = testCase.filesWritten;
    expected.addArray ({ "alone.state", "in.wav", "rendered.state" });
    expected.sort (false);
    EXPECT_EQ (scratch.fileNames(), expected);
}

INSTANTIATE_TEST_SUITE_P (
    Outputs, StateWithoutRender,
    testing::Values (StateAloneCase { "Alone", {}, {} },
                     StateAloneCase { "WithInfo", { "--info" }, {} },
                     StateAloneCase { "WithPlot", { "--plot", "@/p.png" }, { "p.png" } },
                     // A state saved through a host's format comes back as the bare block.
                     StateAloneCase { "FromLoadedState", { "--state", "@/rendered.state" }, {} }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // What --state names, made in the scratch folder ("@"); the state file is read whole,
    // so anything that is not a regular file of a state's size is refused before it is
    // read, and none of them may make the tool wait.
    struct StateFileKindCase
    {
        const char* name;
        juce::String (*make) (const ScratchFolder& scratch);
        const char* message;
    };

    void PrintTo (const StateFileKindCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolRefusesStateFile : public testing::TestWithParam<StateFileKindCase>
    {
    };

    juce::String sparseFile (const ScratchFolder& scratch, juce::int64 size)
    {
        const auto path = scratch.path ("big.state");
        scratch.file ("big.state").create();
        EXPECT_EQ (truncate (path.toRawUTF8(), static_cast<off_t> (size)), 0);
        return path;
    }
}

TEST_P (RenderToolRefusesStateFile, BeforeReadingIt)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    const auto state = testCase.make (scratch);
    // Names only: reading the FIFO or the sparse file would be the fault itself.
    const auto before = scratch.fileNames();

    for (const auto& outputs : { std::vector<juce::String> { scratch.path ("in.wav"), scratch.path ("out.wav") },
                                 std::vector<juce::String> { "--save-state", scratch.path ("out.state") } })
    {
        auto arguments = std::vector<juce::String> { "--state", state };
        arguments.insert (arguments.end(), outputs.begin(), outputs.end());
        const auto result = runRenderTool (arguments);

        EXPECT_EQ (result.exitCode, 1) << result.output;
        const auto message = scratch.expanded (testCase.message).toStdString();
        EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;
        EXPECT_EQ (scratch.fileNames(), before);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, RenderToolRefusesStateFile,
    testing::Values (
        StateFileKindCase { "Folder",
                            [] (const ScratchFolder& scratch) {
                                scratch.file ("folder.state").createDirectory();
                                return scratch.path ("folder.state");
                            },
                            "cannot read state file @/folder.state: it is a directory" },
        // Nobody writes into it: opening it to read would wait for ever.
        StateFileKindCase { "FifoWithoutWriter",
                            [] (const ScratchFolder& scratch) {
                                mkfifo (scratch.path ("fifo.state").toRawUTF8(), 0600);
                                return scratch.path ("fifo.state");
                            },
                            "cannot read state file @/fifo.state: it must be a regular file, not a pipe, device or socket" },
        StateFileKindCase { "EndlessDevice", [] (const ScratchFolder&) { return juce::String ("/dev/zero"); },
                            "cannot read state file /dev/zero: it must be a regular file, not a pipe, device or socket" },
        StateFileKindCase { "SparseEightGiB",
                            [] (const ScratchFolder& scratch) { return sparseFile (scratch, juce::int64 { 8 } << 30); },
                            "cannot read state file @/big.state: it is larger than the 16 MiB a state file may hold" },
        StateFileKindCase { "OneByteOverTheLimit",
                            [] (const ScratchFolder& scratch) { return sparseFile (scratch, (juce::int64 { 16 } << 20) + 1); },
                            "cannot read state file @/big.state: it is larger than the 16 MiB a state file may hold" },
        // As large as it may be: read, and refused for what it holds.
        StateFileKindCase { "AtTheLimit",
                            [] (const ScratchFolder& scratch) { return sparseFile (scratch, juce::int64 { 16 } << 20); },
                            "cannot use state file @/big.state: it is neither" }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count)
    {
        return { bytes.getData(), std::min (count, bytes.getSize()) };
    }

    // A state file made from the two states the tool saved through the VST3 and the VST2
    // (vst3.state, vst2.state) and from a short input WAV (in.wav).
    struct BadStateCase
    {
        const char* name;
        juce::MemoryBlock (*make) (const ScratchFolder& scratch);
        const char* reason;
    };

    void PrintTo (const BadStateCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolRefusesState : public testing::TestWithParam<BadStateCase>
    {
    };
}

TEST_P (RenderToolRefusesState, NamingTheFileAndWhatIsWrong)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);

    for (const auto& [plugin, state] : { std::pair (builtVst3(), "vst3.state"),
                                         std::pair (builtVst2(), "vst2.state") })
        ASSERT_EQ (runRenderTool ({ "--plugin", plugin, "--save-state", scratch.path (state), scratch.path ("in.wav"),
                                    scratch.path ("first.wav") })
                       .exitCode,
                   0);

    const auto state = testCase.make (scratch);
    // Writing no data would remove the file instead.
    ASSERT_TRUE (state.isEmpty() ? scratch.file ("bad.state").create().wasOk()
                                 : scratch.file ("bad.state").replaceWithData (state.getData(), state.getSize()));
    scratch.file ("first.wav").deleteFile();
    const auto before = scratch.fileNames();

    for (const auto& plugin : { builtVst3(), builtVst2() })
    {
        const auto result = runRenderTool ({ "--plugin", plugin, "--state", scratch.path ("bad.state"),
                                             scratch.path ("in.wav"), scratch.path ("out.wav") });
        EXPECT_EQ (result.exitCode, 1) << result.output;
        const auto message = "cannot use state file " + scratch.path ("bad.state").toStdString() + ": " + testCase.reason;
        EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;
        EXPECT_EQ (scratch.fileNames(), before);
    }
}

INSTANTIATE_TEST_SUITE_P (
    NotAState, RenderToolRefusesState,
    testing::Values (
        BadStateCase { "Empty", [] (const ScratchFolder&) { return juce::MemoryBlock(); }, "it is empty" },
        BadStateCase { "RandomBytes",
                       [] (const ScratchFolder&) {
                           juce::MemoryBlock bytes (500);
                           juce::Random random (7);
                           random.fillBitsRandomly (bytes.getData(), bytes.getSize());
                           return bytes;
                       },
                       "it is neither a state saved by krellform-render nor the plug-in's state block" },
        BadStateCase { "AudioFile", [] (const ScratchFolder& scratch) { return bytesOf (scratch.file ("in.wav")); },
                       "it is neither a state saved by krellform-render nor the plug-in's state block" },
        BadStateCase { "TruncatedVst3State",
                       [] (const ScratchFolder& scratch) { return firstBytes (bytesOf (scratch.file ("vst3.state")), 400); },
                       "it is truncated" },
        BadStateCase { "TruncatedVst2State",
                       [] (const ScratchFolder& scratch) { return firstBytes (bytesOf (scratch.file ("vst2.state")), 300); },
                       "it is truncated" },
        BadStateCase { "Vst2StateCutInItsHeader",
                       [] (const ScratchFolder& scratch) { return firstBytes (bytesOf (scratch.file ("vst2.state")), 100); },
                       "it is a VST2 bank without a chunk" },
        BadStateCase { "TruncatedBlock",
                       [] (const ScratchFolder&) { return firstBytes (StateBlocks::withSettings ("mix=\"30\""), 40); },
                       "it is truncated: its header counts" },
        BadStateCase { "BlockWithoutSettings",
                       [] (const ScratchFolder&) { return StateBlocks::of (StateEnvelope::around ("<root><version>1.3</version></root>")); },
                       "it holds no settings" },
        BadStateCase { "BlockOfNoXml", [] (const ScratchFolder&) { return StateBlocks::of (StateEnvelope::around ("mix=30")); },
                       "its text is not XML" },
        BadStateCase { "BlockWithMoreAfterIt",
                       [] (const ScratchFolder&) {
                           auto block = StateBlocks::withSettings ("mix=\"30\"");
                           block.append ("more", 4);
                           return block;
                       },
                       "it goes on for 4 bytes after its end" }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // A state saved through one deliverable, or the processor's bare block, loaded into the
    // other: the settings inside are what counts.
    struct CrossCase
    {
        const char* name;
        const char* savedThrough; // "Vst3", "Vst2", "Clap" or "Block" for the processor's own block
        const char* loadedInto;
    };

    void PrintTo (const CrossCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class StateAcrossFormats : public testing::TestWithParam<CrossCase>
    {
    };
}

TEST_P (StateAcrossFormats, RendersLikeTheSettingsItHolds)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 4410, 0.8f), 44100.0, 32);
    const std::vector<juce::String> settings { "--set", "drive=18", "--set", "filtermode=1", "--set", "tonepost=3000" };

    auto setDirectly = settings;
    setDirectly.insert (setDirectly.end(), { "--plugin", deliverable (testCase.loadedInto), "--format", "float",
                                             scratch.path ("in.wav"), scratch.path ("set.wav") });
    ASSERT_EQ (runRenderTool (setDirectly).exitCode, 0);

    if (juce::String (testCase.savedThrough) == "Block")
    {
        // drive=18 filtermode=1 tonepost=3000, every other parameter at its default.
        const auto block = StateBlocks::withSettings (
            "mix=\"50\" gainin=\"0\" gainout=\"0\" drive=\"18\" drive2=\"0\" tone=\"20\" tonepost=\"3000\" "
            "symmetry=\"50\" filtermode=\"1\"");
        scratch.file ("saved.state").replaceWithData (block.getData(), block.getSize());
    }
    else
    {
        auto saving = settings;
        saving.insert (saving.end(), { "--plugin", deliverable (testCase.savedThrough), "--save-state",
                                       scratch.path ("saved.state"), scratch.path ("in.wav"), scratch.path ("unused.wav") });
        ASSERT_EQ (runRenderTool (saving).exitCode, 0);
    }

    const auto loading = runRenderTool ({ "--plugin", deliverable (testCase.loadedInto), "--format", "float", "--state",
                                          scratch.path ("saved.state"), scratch.path ("in.wav"),
                                          scratch.path ("loaded.wav") });
    ASSERT_EQ (loading.exitCode, 0) << loading.output;
    EXPECT_TRUE (bytesOf (scratch.file ("loaded.wav")) == bytesOf (scratch.file ("set.wav")));
}

INSTANTIATE_TEST_SUITE_P (Formats, StateAcrossFormats,
                          testing::Values (CrossCase { "Vst2IntoVst3", "Vst2", "Vst3" },
                                           CrossCase { "Vst3IntoVst2", "Vst3", "Vst2" },
                                           CrossCase { "BlockIntoVst3", "Block", "Vst3" },
                                           CrossCase { "BlockIntoVst2", "Block", "Vst2" },
                                           CrossCase { "ClapIntoVst3", "Clap", "Vst3" },
                                           CrossCase { "Vst3IntoClap", "Vst3", "Clap" },
                                           CrossCase { "Vst2IntoClap", "Vst2", "Clap" },
                                           CrossCase { "BlockIntoClap", "Block", "Clap" }),
                          [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // The processor's own block inside a state the tool saved: after the VST2 bank's header,
    // or inside the VST3 host's envelope, where it starts at its magic "VC2!".
    juce::MemoryBlock processorBlockInSaved (const juce::MemoryBlock& saved)
    {
        auto bytes = saved;

        if (auto envelope = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            envelope != nullptr && envelope->hasTagName ("VST3PluginState"))
            bytes.fromBase64Encoding (envelope->getChildByName ("IComponent")->getAllSubText());

        const auto* start = static_cast<const char*> (bytes.getData());

        for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
            if (std::memcmp (start + i, "VC2!", 4) == 0)
                return { start + i, bytes.getSize() - i };

        ADD_FAILURE() << "no processor block in the saved state";
        return {};
    }

    // How near the one asked for the parameter comes from the normalised floats within three
    // steps of its own conversion of it (two values can be equally near).
    double nearestDistance (const juce::String& id, double wanted)
    {
        KrellformAudioProcessor processor;
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[0]);

        for (auto* candidate : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (candidate); ranged != nullptr && ranged->getParameterID() == id)
                parameter = ranged;

        auto normalised = parameter->convertTo0to1 ((float) wanted);

        for (int step = 0; step < 3; ++step)
            normalised = std::nextafter (normalised, 0.0f);

        auto best = std::numeric_limits<double>::quiet_NaN();

        for (int step = 0; step < 7; ++step, normalised = std::nextafter (normalised, 1.0f))
        {
            parameter->setValueNotifyingHost (normalised);
            const auto held = (double) parameter->get();

            if (!(std::abs (held - wanted) >= std::abs (best - wanted)))
                best = held;
        }

        return std::abs (best - wanted);
    }

    class SetValueHeld : public testing::TestWithParam<const char*>
    {
    };
}

// Values whose conversion does not come back exactly, set through either deliverable.
TEST_P (SetValueHeld, IsTheNearestTheParameterReaches)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 1000, 0.8f), 44100.0, 32);
    const std::pair<const char*, double> settings[] {
        { "gainin", 12.3 },
        { "gainout", -7.77 },
        { "drive", 33.3 },
        { "drive2", 0.1 },
        { "symmetry", 30.0 },
        { "mix", 66.6 }
    };

    std::vector<juce::String> arguments { "--plugin", deliverable (GetParam()) };

    for (const auto& [id, value] : settings)
        arguments.insert (arguments.end(), { "--set", juce::String (id) + "=" + juce::String (value) });

    arguments.insert (arguments.end(), { "--save-state", scratch.path ("set.state"), scratch.path ("in.wav"),
                                         scratch.path ("out.wav") });
    ASSERT_EQ (runRenderTool (arguments).exitCode, 0);

    juce::MemoryBlock saved;
    ASSERT_TRUE (scratch.file ("set.state").loadFileAsData (saved));
    const auto block = processorBlockInSaved (saved);
    const auto root = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (root, nullptr);

    for (const auto& [id, value] : settings)
        EXPECT_EQ (std::abs (root->getChildByName ("settings")->getDoubleAttribute (id) - value), nearestDistance (id, value))
            << std::setprecision (17) << id << " = " << value;
}

INSTANTIATE_TEST_SUITE_P (Deliverables, SetValueHeld, testing::Values ("Vst3", "Vst2"),
                          [] (const auto& param) { return std::string (param.param); });
