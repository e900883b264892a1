// Time the render tool takes to read 30 s of stereo at 48 kHz, per sample encoding, in
// the blocks it renders: every encoding must cost the same order of time (frames/s).

#include "AudioFileBytes.h"
#include "AudioFileReader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

using namespace AudioFileBytes;

namespace
{
    constexpr int sampleRate = 48000;
    constexpr int numFrames = 30 * sampleRate;
    constexpr int blockSize = 512;

    // A sine well within full scale, as music is: floats far from the denormals.
    Bytes sine (int bytesPerSample, bool floats, bool bigEndianSamples)
    {
        Bytes bytes;
        bytes.reserve (static_cast<size_t> (numFrames) * 2 * static_cast<size_t> (bytesPerSample));

        for (int i = 0; i < numFrames * 2; ++i)
        {
            const auto value = 0.5 * std::sin (i * 0.01);
            std::uint64_t bits = 0;

            if (floats && bytesPerSample == 4)
            {
                const auto single = static_cast<float> (value);
                std::memcpy (&bits, &single, sizeof single);
            }
            else if (floats)
                std::memcpy (&bits, &value, sizeof value);
            else
                bits = static_cast<std::uint64_t> (static_cast<std::int64_t> (std::ldexp (value, 8 * bytesPerSample - 1)));

            const auto sample = bigEndianSamples ? bigEndian (bits, bytesPerSample) : littleEndian (bits, bytesPerSample);
            bytes.insert (bytes.end(), sample.begin(), sample.end());
        }

        return bytes;
    }

    Bytes wav (int formatTag, int bitsPerSample)
    {
        return wavFile ("RIFF", { riffChunk ("fmt ", wavFormat (formatTag, 2, sampleRate, bitsPerSample)),
                                  riffChunk ("data", sine (bitsPerSample / 8, formatTag == 3, false)) });
    }

    Bytes aifc (const char* compression, int bitsPerSample, bool floats, bool bigEndianSamples)
    {
        return aiffFile ("AIFC", { aiffCommon (2, numFrames, bitsPerSample, sampleRate, compression),
                                   aiffSound (sine (bitsPerSample / 8, floats, bigEndianSamples)) });
    }

    void readWhole (benchmark::State& state, const Bytes& file)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (auto _ : state)
        {
            auto stream = std::make_unique<juce::MemoryInputStream> (file.data(), file.size(), false);
            const auto layout = readAudioFileLayout (*stream);
            AudioFileReader reader (std::move (stream), layout);

            for (int done = 0; done < numFrames; done += blockSize)
            {
                reader.read (block, std::min (blockSize, numFrames - done));
                benchmark::DoNotOptimize (block.getReadPointer (0));
            }
        }

        state.SetItemsProcessed (state.iterations() * numFrames);
    }
}

BENCHMARK_CAPTURE (readWhole, Wav16Bit, wav (1, 16))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, Wav24Bit, wav (1, 24))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, Wav32BitInteger, wav (1, 32))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, Wav32BitFloat, wav (3, 32))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, Wav64BitFloat, wav (3, 64))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, Aiff8Bit, aifc ("NONE", 8, false, true))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, AifcSowt16Bit, aifc ("sowt", 16, false, false))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (readWhole, AifcFl64, aifc ("fl64", 64, true, true))->Unit (benchmark::kMillisecond);
