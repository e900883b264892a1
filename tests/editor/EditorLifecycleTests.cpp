#include "EditorTestFixture.h"

#include <thread>

// Opening and closing the window many times while the audio thread runs must leave nothing
// behind. scripts/test.sh also runs this in a debug build, where JUCE's leak detector
// reports objects still alive at exit, and fails on that report.
TEST_F (EditorTest, OpensAndClosesFiftyTimesWhileTheProcessorRuns)
{
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> stopAudio { false };
    std::atomic<int> blocksDone { 0 };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (!stopAudio)
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, 256);

            processor.processBlock (buffer, midi);
            ++blocksDone;
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        openEditor();
        EXPECT_EQ (editor->getWidth(), 230);

        if (round % 10 == 0)
        {
            EXPECT_TRUE (waitForPoll());
        }

        editor.reset();

        const auto blocksBefore = blocksDone.load();
        EXPECT_TRUE (dispatchUntil ([&] { return blocksDone > blocksBefore; }));
    }

    stopAudio = true;
    audioThread.join();
    processor.releaseResources();
}
