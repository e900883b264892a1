// Time of setStateInformation for states with one very long attribute, from a thousand
// to ten million digits or a million character references: a damaged or hostile block
// must not cost more than its length, and the fitted complexity line shows whether it does.

#include "KrellformAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    juce::MemoryBlock blockWithAttribute (const juce::String& name, const juce::String& value)
    {
        juce::XmlElement root ("root");
        auto& settings = *root.createNewChildElement ("settings");
        settings.setAttribute ("mix", 25.0);
        settings.setAttribute (name, value);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    // Every digit differs from its neighbours, so no reader can skip a run of equal ones.
    juce::String digits (int count)
    {
        juce::MemoryOutputStream text;
        text << "12.";

        for (int i = 2; i < count; ++i)
            text << (char) ('0' + (i * 7) % 10);

        return text.toString();
    }

    void restore (benchmark::State& state, const juce::MemoryBlock& block)
    {
        KrellformAudioProcessor processor;

        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        state.SetComplexityN (state.range (0));
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    }

    void restoreLongNumber (benchmark::State& state)
    {
        restore (state, blockWithAttribute ("mix", digits (static_cast<int> (state.range (0)))));
    }

    // Written out by the framework as "&amp;" each: the parser reads every one as an entity.
    void restoreManyCharacterReferences (benchmark::State& state)
    {
        restore (state, blockWithAttribute ("note", juce::String::repeatedString ("&", static_cast<int> (state.range (0)))));
    }
}

BENCHMARK (restoreLongNumber)
    ->RangeMultiplier (10)
    ->Range (1000, 10000000)
    ->Unit (benchmark::kMillisecond)
    ->Complexity (benchmark::oN);

BENCHMARK (restoreManyCharacterReferences)
    ->RangeMultiplier (10)
    ->Range (1000, 1000000)
    ->Unit (benchmark::kMillisecond)
    ->Complexity (benchmark::oN);
