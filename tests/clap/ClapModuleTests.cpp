// The built CLAP module checked as a CLAP validator checks one: its identity, many
// lifetimes, activation at every rate and maximum block size with audio on a thread of
// its own, the threading rules of the host's calls, and its state.

#include "ClapTestSupport.h"
#include "HostingError.h"
#include "KrellformIdentity.h"
#include "StateBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace
{
    // Collects the descriptor's feature list into a set, so the comparison depends on neither the
    // order nor a repeat of a feature.
    std::set<std::string> featuresOf (const clap_plugin_descriptor& descriptor)
    {
        std::set<std::string> features;

        // CLAP ends the feature array with a null pointer and gives no count. The first test lets
        // a descriptor without an array yield an empty set.
        for (auto* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
            features.insert (*feature);

        return features;
    }

    // Random blocks of 1 to maxFrames frames with random parameter changes at random
    // frames, now and then a value that is no number; every output sample must be finite.
    // Returns the first fault found, empty if none.
    std::string processRandomBlocks (ClapPlugin& plugin, uint32_t maxFrames, unsigned seed, int numBlocks)
    {
        // The seed fixes the random sequence, so a block number in a returned fault can be
        // reproduced by running the same case again.
        std::mt19937 random (seed);
        const auto infos = parameterInfosOf (plugin);
        const auto channels = plugin.mainOutputChannels();
        // Buffers are sized once for the largest block. Each block reads the noise from its first
        // frame again; the position does not advance between blocks.
        const auto input = TestSignals::noise (static_cast<int> (channels), static_cast<int> (maxFrames), 1.3f, seed);
        juce::AudioBuffer<float> output (static_cast<int> (channels), static_cast<int> (maxFrames));
        std::vector<ClapPlugin::ParameterChange> changes;
        const double notNumbers[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity() };

        // CLAP wants start_processing before the first process call, on the audio thread and with
        // the plug-in already active, so callers activate first.
        if (!plugin.startProcessing())
            return "start_processing failed";

        for (int block = 0; block < numBlocks; ++block)
        {
            // Both ends of the distribution are included: with maxFrames 1 each block has one
            // frame, with 441 a block may have 1 or the full 441.
            const auto frames = std::uniform_int_distribution<uint32_t> (1, maxFrames) (random);
            changes.clear();

            // The count, 0 to 4, is drawn once in the loop's initialiser; a block with 0 runs
            // without events.
            for (int change = std::uniform_int_distribution<int> (0, 4) (random); change > 0; --change)
            {
                // The upper bound is inclusive, hence size() - 1. The plug-in must list at least
                // one parameter, or the subtraction would wrap round.
                const auto& info = infos[std::uniform_int_distribution<size_t> (0, infos.size() - 1) (random)];
                auto value = std::uniform_real_distribution<double> (info.min_value, info.max_value) (random);

                // About one change in ten is replaced by NaN or an infinity, which must not reach
                // the output as a non-finite sample.
                if (std::uniform_int_distribution<int> (0, 9) (random) == 0)
                    value = notNumbers[std::uniform_int_distribution<int> (0, 2) (random)];

                // The last valid frame is frames - 1, so in a block of one frame all changes land
                // on frame 0.
                changes.push_back ({ std::uniform_int_distribution<uint32_t> (0, frames - 1) (random), info.id, info.cookie, value });
            }

            // CLAP requires a block's events in order of time, while the frames above were drawn
            // in random order.
            std::sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.frame < b.frame; });

            if (plugin.process (input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), frames, changes.data(),
                                changes.size())
                == CLAP_PROCESS_ERROR)
                return "block " + std::to_string (block) + " failed";

            // Checks just the frames this block asked for; what lies beyond them in the output
            // buffer is left from larger blocks.
            for (int channel = 0; channel < static_cast<int> (channels); ++channel)
                for (uint32_t frame = 0; frame < frames; ++frame)
                    if (!std::isfinite (output.getSample (channel, static_cast<int> (frame))))
                        return "block " + std::to_string (block) + " of " + std::to_string (frames) + " frames: channel "
                               + std::to_string (channel) + ", frame " + std::to_string (frame) + " is not finite";
        }

        // CLAP wants processing stopped on the audio thread before the main thread may deactivate
        // the plug-in.
        plugin.stopProcessing();
        return {};
    }

    // One combination of sample rate and maximum block size, the parameter of the ClapActivation
    // tests.
    struct ActivationCase
    {
        double sampleRate;
        uint32_t maxFrames;
    };

    // GoogleTest finds this overload by argument-dependent lookup, so it has to stay in
    // ActivationCase's namespace; otherwise a failure would show the struct as raw bytes.
    void PrintTo (const ActivationCase& activation, std::ostream* out)
    {
        *out << activation.sampleRate << " Hz, at most " << activation.maxFrames << " frames";
    }

    class ClapActivation : public testing::TestWithParam<ActivationCase>
    {
    };
}

TEST (ClapModule, DescribesItselfWithTheProductsIdentity)
{
    const auto plugin = makeBuiltClap();
    const auto& descriptor = plugin->getDescriptor();

    EXPECT_STREQ (descriptor.id, "com.tarnwicksound.krellform");
    // The literal above pins the ID that hosts save; this line ties the shared constant to the
    // same text, so changing either one alone fails.
    EXPECT_STREQ (descriptor.id, KRELLFORM_CLAP_ID);
    EXPECT_STREQ (descriptor.name, "Krellform");
    EXPECT_STREQ (descriptor.vendor, "Tarnwick Sound");
    EXPECT_STREQ (descriptor.version, "1.3");
    EXPECT_EQ (featuresOf (descriptor), (std::set<std::string> { "audio-effect", "distortion", "stereo", "mono" }));
    EXPECT_EQ (plugin->mainInputChannels(), 2u);
    EXPECT_EQ (plugin->mainOutputChannels(), 2u);
}

// Each lifetime initialises and releases the module's entry, creates and destroys the
// plug-in, and sometimes activates and processes in between.
TEST (ClapModule, CreatesAndDestroysManyTimes)
{
    for (int lifetime = 0; lifetime < 40; ++lifetime)
    {
        // The unique_ptr ends each plug-in at the close of its iteration, before the next one is
        // made.
        const auto plugin = makeBuiltClap();

        if (lifetime % 4 == 0)
        {
            // Lifetimes 0, 4, 8 and so on up to 36 take this path, ten of the forty, each seeded
            // with its own number.
            ASSERT_TRUE (plugin->activate (48000.0, 1, 256));
            EXPECT_EQ (processRandomBlocks (*plugin, 256, static_cast<unsigned> (lifetime), 3), "");
        }
    }
}

TEST (ClapModule, RefusesFilesThatAreNoClapModule)
{
    juce::TemporaryFile notAModule (".clap");
    ASSERT_TRUE (notAModule.getFile().replaceWithText ("not a shared library"));

    // Three ways to fail: a file that is no library at all, a plug-in binary of another format,
    // and a path that does not exist.
    for (const auto& file : { notAModule.getFile(), juce::File (builtVst2()), juce::File ("/nonexistent/Krellform.clap") })
    {
        try
        {
            ClapPlugin plugin (file);
            // Reached when the constructor did not throw. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << file.getFullPathName() << " loaded";
        }
        catch (const HostingError& error)
        {
            // The message has to name the full path, so a user can tell which file was refused.
            EXPECT_NE (std::string (error.what()).find (file.getFullPathName().toStdString()), std::string::npos) << error.what();
        }
    }
}

// Main-thread calls on the test's thread, audio on a thread of its own; the plug-in's
// calls back to the host are checked against the thread each may come from.
TEST_P (ClapActivation, ProcessesRandomBlocksOnAnAudioThreadWithFiniteOutput)
{
    const auto plugin = makeBuiltClap();

    // The second round activates the same instance again after a deactivate, which a single pass
    // would not cover.
    for (int activation = 0; activation < 2; ++activation)
    {
        ASSERT_TRUE (plugin->activate (GetParam().sampleRate, 1, GetParam().maxFrames));
        std::string fault;
        // The thread reports through a string instead of asserting itself; the test reads it after
        // the join, when the write is complete.
        std::thread audio ([&] {
            fault = processRandomBlocks (*plugin, GetParam().maxFrames,
                                         static_cast<unsigned> (GetParam().maxFrames * 7 + static_cast<unsigned> (activation)), 40);
        });
        audio.join();
        EXPECT_EQ (fault, "");

        // Runs on the test's thread after the join, so it never overlaps the audio calls, and
        // before the plug-in is deactivated.
        plugin->runMainThreadWork();
        plugin->deactivate();
    }

    const auto& calls = plugin->getHostCalls();
    // Keeps the next check from passing emptily: no wrong-thread calls would also be counted if
    // the plug-in never consulted the host.
    EXPECT_GT (calls.threadChecks.load(), 0) << "the plug-in never asked the host which thread it is on";
    EXPECT_EQ (calls.wrongThreadCalls.load(), 0) << calls.firstWrongThreadCall.load();
}

// Three rates times seven block sizes give 21 cases, from single-frame blocks to 4096 frames.
INSTANTIATE_TEST_SUITE_P (RatesAndMaximumBlocks, ClapActivation, testing::ValuesIn ([] {
                              std::vector<ActivationCase> cases;

                              for (const auto rate : { 44100.0, 48000.0, 96000.0 })
                                  for (const auto maxFrames : { 1u, 2u, 3u, 64u, 441u, 512u, 4096u })
                                      cases.push_back ({ rate, maxFrames });

                              return cases;
                          }()),
                          [] (const auto& testCase) {
                              // The rate is cast to int because a test name may not hold the
                              // decimal point that to_string gives a double; 44100.0 and 441
                              // become 44100Hz_max441.
                              return std::to_string (static_cast<int> (testCase.param.sampleRate)) + "Hz_max"
                                     + std::to_string (testCase.param.maxFrames);
                          });

// A state saved, loaded into a new instance and saved again comes back byte for byte,
// however small the pieces the host's stream hands over.
TEST (ClapModule, StateSavedLoadedAndSavedAgainIsByteIdentical)
{
    const auto first = makeBuiltClap();
    std::mt19937 random (20270104);
    std::vector<ClapPlugin::ParameterChange> changes;

    // Random values rather than defaults, so that a load which did nothing would show in the
    // second save.
    for (const auto& info : parameterInfosOf (*first))
        changes.push_back ({ 0, info.id, info.cookie, std::uniform_real_distribution<double> (info.min_value, info.max_value) (random) });

    first->flushParameters (changes.data(), changes.size());
    const auto saved = first->saveState();
    ASSERT_GT (saved.getSize(), 0u);

    // The limits run from one byte per read to the whole state at once; 3 splits it at uneven
    // places.
    for (const size_t largestRead : { size_t { 1 }, size_t { 3 }, size_t { 64 }, saved.getSize() })
    {
        const auto second = makeBuiltClap();
        EXPECT_TRUE (second->loadState (saved, largestRead)) << largestRead << " bytes per read";
        EXPECT_EQ (second->saveState(), saved) << largestRead << " bytes per read";

        // Equal bytes alone would not reveal a parameter missing from both saves; comparing the
        // values does.
        for (const auto& info : parameterInfosOf (*first))
            EXPECT_EQ (valueOf (*second, info.id), valueOf (*first, info.id)) << info.name;
    }
}

// A damaged or foreign state leaves the plug-in as it was.
TEST (ClapModule, IgnoresMalformedStates)
{
    const auto plugin = makeBuiltClap();
    const auto before = plugin->saveState();
    // Both values differ from the defaults of 50 and 20, so if the halved copy below were applied
    // in part, the next save could show it.
    const auto known = StateBlocks::withSettings ("mix=\"12.3\" tone=\"440\"");
    const juce::MemoryBlock cases[] { {},
                                      StateBlocks::of ("not a state"),
                                      juce::MemoryBlock (known.getData(), known.getSize() / 2),
                                      StateBlocks::of (std::string (100000, '\xff')) };

    for (const auto& state : cases)
    {
        // The verdict rests on the state saved afterwards, not on what loadState returns. One
        // instance takes all the cases in turn.
        plugin->loadState (state);
        EXPECT_EQ (plugin->saveState(), before) << state.getSize() << " bytes";
    }
}
