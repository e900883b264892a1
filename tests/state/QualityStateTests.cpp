/*
 * Checks how the quality choice travels through a saved state. Blocks built by StateEnvelope go
 * through StateBlocks::restore into a new processor, and what getStateInformation writes is
 * compared as plain text. The attribute appears for high alone, a readable block without a known
 * quality means legacy, and a block that cannot be used leaves the choice as it was.
 */
#include "KrellformAudioProcessor.h"
#include "StateBlocks.h"
#include "StateEnvelope.h"

#include <gtest/gtest.h>

namespace
{
    std::string savedText (KrellformAudioProcessor& processor)
    {
        // Cuts the header off the front and one byte off the end, leaving the document text alone;
        // header (0, 0) serves for its length only.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return std::string (static_cast<const char*> (block.getData()) + StateEnvelope::header (0, 0).size(),
                            block.getSize() - StateEnvelope::header (0, 0).size() - 1);
    }

    // The default document with the quality after every parameter.
    const std::string highText = [] {
        auto text = StateEnvelope::defaultText;
        // The last "/></root>" closes the settings element, so the attribute lands behind the
        // others there. Were it not found, insert would throw on npos.
        text.insert (text.rfind ("/></root>"), " quality=\"high\"");
        return text;
    }();
}

TEST (QualityState, OnlyHighIsWrittenAndTheDefaultBlockKeepsItsBytes)
{
    KrellformAudioProcessor processor;
    EXPECT_EQ (savedText (processor), StateEnvelope::defaultText);

    processor.setQuality (Quality::high);
    EXPECT_EQ (savedText (processor), highText);

    processor.setQuality (Quality::legacy);
    EXPECT_EQ (savedText (processor), StateEnvelope::defaultText);
}

TEST (QualityState, RestoredFromWhatTheBlockSays)
{
    struct Case
    {
        const char* name;
        std::string block;
        // Where before and after differ, the restore must have set the quality; the last two rows
        // start and end at high, so a reset to legacy would show.
        Quality before, after;
    };

    const Case cases[] {
        { "high", StateEnvelope::around (highText), Quality::legacy, Quality::high },
        { "absent: an older block", StateEnvelope::around (StateEnvelope::defaultText), Quality::high, Quality::legacy },
        { "unknown value", StateEnvelope::withSettings ("mix=\"10\" quality=\"ultra\""), Quality::high, Quality::legacy },
        { "other case", StateEnvelope::withSettings ("quality=\"HIGH\""), Quality::high, Quality::legacy },
        { "malformed block", "VC2!garbage", Quality::high, Quality::high },
        { "no settings", StateEnvelope::around ("<root><version>1.3</version></root>"), Quality::high, Quality::high },
    };

    for (const auto& c : cases)
    {
        KrellformAudioProcessor processor;
        processor.setQuality (c.before);
        StateBlocks::restore (processor, StateBlocks::of (c.block));
        EXPECT_EQ (processor.getQuality(), c.after) << c.name;
        // Restoring must update the reported latency along with the quality, or a host would align
        // tracks by the wrong delay.
        EXPECT_EQ (processor.getLatencySamples(), c.after == Quality::high ? HighQualityChain::latencySamples : 0) << c.name;
    }
}

// A reader that knows nothing of the quality takes the attributes it knows by name: the
// nine parameters of a high block come back exactly as from the same block without it.
TEST (QualityState, TheParametersOfAHighBlockReadAsWithoutIt)
{
    const auto attributes = std::string ("mix=\"80\" drive=\"12\" drive2=\"7.5\" tone=\"300\" filtermode=\"2\"");
    KrellformAudioProcessor withQuality, without;
    StateBlocks::restore (withQuality, StateBlocks::of (StateEnvelope::withSettings (attributes + " quality=\"high\"")));
    StateBlocks::restore (without, StateBlocks::of (StateEnvelope::withSettings (attributes)));

    for (int index = 0; index < withQuality.getParameters().size(); ++index)
        EXPECT_EQ (withQuality.getParameters()[index]->getValue(), without.getParameters()[index]->getValue()) << index;
}
