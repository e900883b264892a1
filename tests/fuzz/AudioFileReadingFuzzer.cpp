#include "AudioFileReader.h"
#include "AudioHeaderModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to the render tool's reading of audio files. Besides the
// sanitizers' findings, an input fails when the frames it is said to hold are not all in
// it, when their size, place or number is not what a plain reading of the header makes
// of them, when fewer or more frames are rendered, or when an integer sample reads
// outside full scale.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
    AudioFileLayout layout;

    try
    {
        layout = readAudioFileLayout (*stream);
    }
    catch (const AudioFileProblem&)
    {
        return 0;
    }

    if (layout.framesPresent < 0 || layout.framesPresent > layout.claimedFrames
        || (layout.framesPresent > 0
            && layout.sampleDataOffset + layout.framesPresent * layout.bytesPerFrame() > static_cast<juce::int64> (size)))
        std::abort();

    const auto model = modelOfHeader (data, size);

    if (layout.bytesPerFrame() != model.bytesPerFrame || layout.framesPresent != model.framesPresent
        || (layout.framesPresent > 0 && layout.sampleDataOffset != model.sampleDataOffset))
        std::abort();

    // An odd block size, so that blocks end in the middle of whatever the file repeats.
    constexpr int blockSize = 61;
    AudioFileReader reader (std::move (stream), layout);
    juce::AudioBuffer<float> block (layout.numChannels, blockSize);
    const auto isInteger = layout.encoding.kind != SampleEncoding::Kind::floatingPoint;

    juce::int64 rendered = 0;

    for (juce::int64 done = 0; done < reader.getLengthInFrames(); done += blockSize)
    {
        const auto numFrames = static_cast<int> (std::min<juce::int64> (blockSize, reader.getLengthInFrames() - done));
        reader.read (block, numFrames);
        rendered += numFrames;

        for (int channel = 0; isInteger && channel < layout.numChannels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
                if (!(std::abs (block.getSample (channel, frame)) <= 1.0f))
                    std::abort();
    }

    if (rendered != model.framesPresent)
        std::abort();

    return 0;
}
