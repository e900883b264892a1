// The plug-in's block through each format's state envelope: put into what the hosted
// plug-in saves, it comes back out whole and loads into a new instance as it was.

#include "BuiltPlugins.h"
#include "HostedPlugin.h"
#include "HostingError.h"
#include "KrellformAudioProcessor.h"
#include "SavedState.h"
#include "StateBlocks.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Each of the nine settings differs from its default, for example tone 440 against 20, so a
    // block that was silently not loaded cannot pass for one that was.
    const auto knownBlock = StateBlocks::withSettings ("mix=\"12.3\" gainin=\"-37.1\" gainout=\"3.3\" drive=\"7.77\" "
                                                       "drive2=\"49.9\" tone=\"440\" tonepost=\"5000\" symmetry=\"0.1\" "
                                                       "filtermode=\"2\"");

    // What the processor itself saves after restoring the known block.
    juce::MemoryBlock knownState()
    {
        return StateBlocks::savedAfterRestoring<KrellformAudioProcessor> (knownBlock);
    }

    class FormatEnvelope : public testing::TestWithParam<BuiltDeliverable>
    {
    protected:
        // Every call hosts a plug-in of its own and destroys it on return, so two calls have
        // nothing in common but the bytes handed from one to the other.
        juce::MemoryBlock savedWith (const juce::MemoryBlock& processorBlock)
        {
            HostedPlugin plugin (GetParam().path(), sampleRate, blockSize);
            plugin.prepare (2, sampleRate, blockSize);
            plugin.loadProcessorBlock (processorBlock);
            return plugin.saveState();
        }

        juce::ScopedJuceInitialiser_GUI framework;
    };
}

TEST_P (FormatEnvelope, HoldsTheProcessorBlockWholeAndLoadsItIntoANewInstance)
{
    const juce::File file (GetParam().path());
    // Compared with a block the processor wrote itself, not with knownBlock, since the hosted
    // plug-in also writes its block afresh when it saves.
    const auto expected = knownState();

    const auto saved = savedWith (knownBlock);
    // Without this, a host state that was merely the bare block could pass the next check with no
    // envelope to look through.
    EXPECT_GT (saved.getSize(), expected.getSize()) << "the block alone, without the format's envelope";
    EXPECT_EQ (processorBlockIn (saved, file), expected);

    EXPECT_EQ (settingIn (saved, "tone"), 440.0);
    EXPECT_EQ (settingIn (saved, "filtermode"), 2.0);
    // A name the block does not hold gives no value at all, not a number such as 0 that could be
    // taken for a setting.
    EXPECT_EQ (settingIn (saved, "nosuch"), std::nullopt);

    // Read from the inside out: the block is taken from the first save, loaded into a second
    // instance, saved there and taken out again. Equality with the same expected block shows that
    // a further round changes nothing.
    EXPECT_EQ (processorBlockIn (savedWith (processorBlockIn (saved, file)), file), expected);
}

INSTANTIATE_TEST_SUITE_P (BuiltDeliverables, FormatEnvelope,
                          testing::Values (BuiltDeliverable { "Vst3", &builtVst3, "VST3" }, BuiltDeliverable { "Vst2", &builtVst2, "VST" },
                                           BuiltDeliverable { "Lv2", &builtLv2, "LV2" }),
                          [] (const auto& instance) { return std::string (instance.param.name); });

TEST (SavedState, HostStateOfNoKnownFormIsRefused)
{
    try
    {
        // The block passed in is a good one, so the refusal can only come from the host state
        // around it.
        withProcessorBlock (StateBlocks::of ("no host saves this"), knownBlock);
        ADD_FAILURE() << "it was taken";
    }
    catch (const HostingError& error)
    {
        EXPECT_STREQ (error.what(), "the hosted plug-in's own state has a form this tool does not know");
    }
}
