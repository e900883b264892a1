#include "BuiltPlugins.h"
#include "KrellformAudioProcessor.h"
#include "LoadOrFail.h"
#include "StateBlocks.h"

#include <gtest/gtest.h>

namespace
{
    using StateBlocks::restore;

    const auto knownBlock = StateBlocks::withSettings ("mix=\"12.3\" gainin=\"-37.1\" gainout=\"3.3\" drive=\"7.77\" "
                                                       "drive2=\"49.9\" tone=\"440\" tonepost=\"5000\" symmetry=\"0.1\" "
                                                       "filtermode=\"2\"");

    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // What the processor itself saves after restoring the known block.
    juce::MemoryBlock knownState()
    {
        KrellformAudioProcessor processor;
        restore (processor, knownBlock);
        return stateOf (processor);
    }

    juce::uint32 bigEndianAt (const juce::MemoryBlock& data, size_t offset)
    {
        return juce::ByteOrder::bigEndianInt (static_cast<const char*> (data.getData()) + offset);
    }

    juce::String textAt (const juce::MemoryBlock& data, size_t offset, size_t length)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + offset, (int) length);
    }

    // The fxBank header of both formats is 160 bytes: "CcnK", a size, "FBCh", ..., and
    // as its last field the size of the chunk that follows it.
    juce::MemoryBlock chunkOfBankAt (const juce::MemoryBlock& data, size_t offset)
    {
        EXPECT_EQ (textAt (data, offset, 4), "CcnK");
        EXPECT_EQ (textAt (data, offset + 8, 4), "FBCh");

        const auto chunkSize = bigEndianAt (data, offset + 156);
        EXPECT_EQ (chunkSize, data.getSize() - offset - 160);
        return { static_cast<const char*> (data.getData()) + offset + 160, chunkSize };
    }

    // A hosted VST3 plug-in's state is the framework's XML holding the component's state.
    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostedState)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());
        juce::MemoryBlock component;

        if (xml != nullptr)
            if (auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());

        return component;
    }

    juce::MemoryBlock hostedStateWithComponentState (const juce::MemoryBlock& component)
    {
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        return state;
    }

    void expectSameParameters (juce::AudioProcessor& hosted, const juce::MemoryBlock& state)
    {
        KrellformAudioProcessor processor;
        restore (processor, state);

        for (int i = 0; i < 9; ++i)
            EXPECT_EQ (hosted.getParameters()[i]->getValue(), processor.getParameters()[i]->getValue()) << i;
    }
}

TEST (HostedState, Vst3WrapsTheBlockInAVst2BankAndRoundTrips)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto expected = knownState();

    const auto firstPlugin = loadOrFail (builtVst3());
    ASSERT_NE (firstPlugin, nullptr);
    auto* first = &firstPlugin->getInstance();
    restore (*first, hostedStateWithComponentState (knownBlock));

    const auto hostedState = stateOf (*first);
    const auto component = componentStateOf (hostedState);
    ASSERT_GT (component.getSize(), 176u + expected.getSize());

    EXPECT_EQ (textAt (component, 0, 4), "VstW");
    EXPECT_EQ (bigEndianAt (component, 4), 8u);
    EXPECT_EQ (bigEndianAt (component, 8), 1u);
    EXPECT_EQ (bigEndianAt (component, 12), 0u);

    EXPECT_EQ (bigEndianAt (component, 20), component.getSize() - 24) << "the bank's size after its first two fields";

    const auto chunk = chunkOfBankAt (component, 16);
    EXPECT_EQ (juce::MemoryBlock (chunk.getData(), expected.getSize()), expected);
    EXPECT_EQ (bigEndianAt (chunk, expected.getSize()), 0u);
    EXPECT_EQ (bigEndianAt (chunk, expected.getSize() + 4), 0u);
    EXPECT_EQ (textAt (chunk, chunk.getSize() - 15, 15), "JUCEPrivateData");
    expectSameParameters (*first, expected);

    const auto secondPlugin = loadOrFail (builtVst3());
    ASSERT_NE (secondPlugin, nullptr);
    auto* second = &secondPlugin->getInstance();
    restore (*second, hostedState);
    EXPECT_EQ (componentStateOf (stateOf (*second)), component);
    expectSameParameters (*second, expected);
}

TEST (HostedState, Vst2ChunkIsTheBareBlockAndRoundTrips)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto expected = knownState();

    const auto firstPlugin = loadOrFail (builtVst2());
    ASSERT_NE (firstPlugin, nullptr);
    auto* first = &firstPlugin->getInstance();
    ASSERT_TRUE (juce::VSTPluginFormat::setChunkData (first, knownBlock.getData(), (int) knownBlock.getSize(), false));

    juce::MemoryBlock chunk;
    ASSERT_TRUE (juce::VSTPluginFormat::getChunkData (first, chunk, false));
    EXPECT_EQ (chunk, expected);

    const auto hostedState = stateOf (*first);
    EXPECT_EQ (chunkOfBankAt (hostedState, 0), expected);
    expectSameParameters (*first, expected);

    const auto secondPlugin = loadOrFail (builtVst2());
    ASSERT_NE (secondPlugin, nullptr);
    auto* second = &secondPlugin->getInstance();
    restore (*second, hostedState);
    EXPECT_EQ (stateOf (*second), hostedState);
    expectSameParameters (*second, expected);
}
