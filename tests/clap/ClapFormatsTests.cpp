// The CLAP module beside the other formats, each hosted through the hosting library: the
// same output bit for bit as the VST3 for the same settings and block sizes, and a state
// saved through either side that loads into the other.

#include "BuiltPlugins.h"
#include "HostedPlugin.h"
#include "KrellformAudioProcessor.h"
#include "SavedState.h"
#include "StateBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 44100.0;

    // The one set of settings that these tests load, so that audio and state comparisons start
    // from the same point.
    const auto knownBlock = StateBlocks::withSettings ("mix=\"77.7\" gainin=\"6.5\" gainout=\"-3.3\" drive=\"21.25\" "
                                                       "drive2=\"12.5\" tone=\"180\" tonepost=\"9000\" symmetry=\"35\" "
                                                       "filtermode=\"1\"");

    // What the processor itself saves after restoring the known block.
    juce::MemoryBlock knownState()
    {
        // Going through the processor gives the form it saves in, which need not match the text of
        // the known block byte for byte.
        return StateBlocks::savedAfterRestoring<KrellformAudioProcessor> (knownBlock);
    }

    // Runs the input through a newly loaded plug-in with the known settings and returns what came
    // out. The output starts as a copy of the input and is processed in place, so the caller's
    // input stays unchanged for the next format.
    juce::AudioBuffer<float> rendered (const juce::String& pluginFile, const juce::AudioBuffer<float>& input, int blockSize)
    {
        HostedPlugin plugin (pluginFile, sampleRate, blockSize);
        plugin.prepare (input.getNumChannels(), sampleRate, blockSize);
        plugin.loadProcessorBlock (knownBlock);

        juce::AudioBuffer<float> output (input);

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 12305 samples in blocks of 441 make 27 full blocks
            // (11907 samples) and one of 398.
            const auto length = std::min (blockSize, output.getNumSamples() - start);
            // This buffer refers to the channels of the output from the start position on and
            // copies nothing, so processing it writes straight into the result.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            plugin.process (block);
        }

        plugin.release();
        return output;
    }

    struct AudioCase
    {
        int numChannels;
        int blockSize;
    };

    void PrintTo (const AudioCase& audio, std::ostream* out)
    {
        *out << audio.numChannels << " channels in blocks of " << audio.blockSize;
    }

    class ClapBesideVst3 : public testing::TestWithParam<AudioCase>
    {
    protected:
        // A fixture member outlives the test body, so JUCE is still initialised when the plug-ins
        // hosted there are destroyed.
        juce::ScopedJuceInitialiser_GUI framework;
    };

    class ClapStateInterchange : public testing::TestWithParam<BuiltDeliverable>
    {
    protected:
        // The processor's block as a plug-in saved it after loading this one.
        static juce::MemoryBlock blockSavedBy (const juce::String& pluginFile, const juce::MemoryBlock& processorBlock)
        {
            // Each call hosts an instance of its own, so settings pass from one plug-in to the
            // next only through the returned block.
            HostedPlugin plugin (pluginFile, sampleRate, 512);
            plugin.prepare (2, sampleRate, 512);
            plugin.loadProcessorBlock (processorBlock);
            // The saved state may wrap the block in the format's envelope; the file tells which
            // plug-in it came from, and only the processor's part is returned.
            return processorBlockIn (plugin.saveState(), juce::File (pluginFile));
        }

        juce::ScopedJuceInitialiser_GUI framework;
    };
}

TEST_P (ClapBesideVst3, ProcessesBitForBitLikeTheVst3)
{
    // The length, 3 * 4096 + 17 = 12305 samples, is a multiple of none of the block sizes above 1,
    // so those cases also end in a short block.
    const auto input = TestSignals::noise (GetParam().numChannels, 3 * 4096 + 17, 1.4f, 7);
    const auto expected = rendered (builtVst3(), input, GetParam().blockSize);
    const auto actual = rendered (builtClap(), input, GetParam().blockSize);

    // The comparison has no tolerance, and the assertion stops at the first sample that differs
    // instead of reporting thousands.
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (ChannelsAndBlocks, ClapBesideVst3,
                          testing::Values (AudioCase { 1, 1 }, AudioCase { 1, 441 }, AudioCase { 2, 1 }, AudioCase { 2, 64 },
                                           AudioCase { 2, 441 }, AudioCase { 2, 4096 }),
                          [] (const auto& testCase) {
                              // Test names take only letters, digits and underscores, so the
                              // wording of PrintTo would not do; two channels at 441 become
                              // "2ch_block441".
                              return std::to_string (testCase.param.numChannels) + "ch_block" + std::to_string (testCase.param.blockSize);
                          });

// The CLAP state is the processor's block itself, as the other formats carry it inside
// their envelopes.
TEST (ClapState, IsTheProcessorsOwnBlock)
{
    juce::ScopedJuceInitialiser_GUI framework;
    HostedPlugin plugin (builtClap(), sampleRate, 512);
    plugin.prepare (2, sampleRate, 512);
    plugin.loadProcessorBlock (knownBlock);

    // The saved state is compared whole, without extracting a block first, so an envelope around
    // it would fail here.
    EXPECT_EQ (plugin.saveState(), knownState());
}

TEST_P (ClapStateInterchange, LoadsWhatTheOtherFormatSavedAndTheReverse)
{
    const auto expected = knownState();

    // The inner call runs first: the other format loads the known block and saves it, then the
    // CLAP loads that result and saves again. The next line takes the opposite way, and both must
    // end in the state the processor saves by itself.
    EXPECT_EQ (blockSavedBy (builtClap(), blockSavedBy (GetParam().path(), knownBlock)), expected) << "into CLAP";
    EXPECT_EQ (blockSavedBy (GetParam().path(), blockSavedBy (builtClap(), knownBlock)), expected) << "from CLAP";
}

INSTANTIATE_TEST_SUITE_P (BuiltDeliverables, ClapStateInterchange,
                          testing::Values (BuiltDeliverable { "Vst3", &builtVst3, "VST3" }, BuiltDeliverable { "Vst2", &builtVst2, "VST" },
                                           BuiltDeliverable { "Lv2", &builtLv2, "LV2" }),
                          [] (const auto& instance) { return std::string (instance.param.name); });
