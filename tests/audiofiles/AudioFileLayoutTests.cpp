// Which frames a file holds: the size fields checked against each other and against the
// file, chunks in any order, and a message naming what cannot be read.

#include "HeaderThenZeros.h"
#include "ReadAudioFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioFileBytes;

namespace
{
    // One built file with either the frame counts expected from it or the exact message of its
    // refusal. When a problem is given the counts are not looked at, and the tables leave them 0.
    struct LayoutCase
    {
        const char* name;
        Bytes file;
        // The count the reader reports as promised, which need not be a header's raw value:
        // AiffWithoutSound states 44100 frames in its COMM chunk and expects 0 here.
        juce::int64 claimedFrames;
        // Whole frames whose bytes are really there, so a file cut in the middle of a frame does
        // not count that frame.
        juce::int64 framesPresent;
        const char* problem; // null when it reads
    };

    // GoogleTest finds this through argument-dependent lookup, so it must stay in the struct's
    // namespace. Without it a failure would print the struct's raw bytes.
    void PrintTo (const LayoutCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    // Carries only the parameter. Two suites below instantiate it, so a change to its test affects
    // both tables.
    class AudioFileLayoutOf : public testing::TestWithParam<LayoutCase>
    {
    };

    // Works on its own copy, leaving the caller's bytes as they were. A size beyond the file's
    // length would append zeros instead of cutting.
    Bytes cutTo (Bytes file, size_t size)
    {
        file.resize (size);
        return file;
    }

    // Four bytes per frame. With its header the chunk takes 8 + 16 = 24 bytes, a length that the
    // cut in WavDataCutShort adds up.
    const Bytes stereo16BitFormat = riffChunk ("fmt ", wavFormat (1, 2, 44100, 16));
    // Sixteen bytes per frame, so the 32 bytes of twoStereoFloat64Frames are two of them.
    const Bytes stereoFloat64Format = riffChunk ("fmt ", wavFormat (3, 2, 48000, 64));
    const Bytes tenStereo16BitFrames (40, 0x11);
    const Bytes twoStereoFloat64Frames (32, 0);
    // Placed after the samples in the RF64 cases. With its header it takes 610 bytes, so a reader
    // that ran to the end of the file instead of using the ds64 size would count 152 extra frames
    // of 16-bit stereo.
    const Bytes broadcastExtension = riffChunk ("bext", Bytes (602, 0x7f));
    // The three-byte bodies of this chunk and the next end in a pad byte, which a reader has to
    // step over to find the chunk that follows.
    const Bytes oddNameChunk = iffChunk ("NAME", { 'a', 'b', 'c' });
    const Bytes oddRiffChunk = riffChunk ("LIST", { 'a', 'b', 'c' });

    // The COMM chunk's frame count is given apart from the samples, so that the two can disagree
    // either way.
    Bytes aiff16 (std::uint32_t claimedFrames, const Bytes& samples)
    {
        return aiffFile ("AIFF", { aiffCommon (2, claimedFrames, 16, 44100.0), aiffSound (samples) });
    }

    // Four mono frames are claimed over 32 bytes of sound, which is exactly enough at 64 bits per
    // sample: 4 * 8 = 32.
    Bytes aifc (const char* compression, int bits)
    {
        return aiffFile ("AIFC", { aiffCommon (1, 4, bits, 44100.0, compression), aiffSound (Bytes (32, 0)) });
    }

    // Data is included so that the format chunk is the only thing left to refuse.
    Bytes wavWithFormat (const Bytes& format)
    {
        return wavFile ("RIFF", { riffChunk ("fmt ", format), riffChunk ("data", Bytes (16, 0)) });
    }
}

TEST_P (AudioFileLayoutOf, CountsOnlyTheFramesItHolds)
{
    const auto& testCase = GetParam();

    // A case with a problem has to throw, and one without has to read; an exception in the second
    // path fails the test by itself.
    if (testCase.problem != nullptr)
    {
        try
        {
            readAudioFileBytes (testCase.file);
            // Reached only when nothing was thrown. Without it a file that reads by mistake would
            // pass unnoticed.
            ADD_FAILURE() << "read without a problem";
        }
        catch (const AudioFileProblem& problem)
        {
            // The whole message is compared, so rewording one means changing its row. The
            // std::string is needed because comparing two char pointers would compare addresses.
            EXPECT_EQ (std::string (problem.what()), testCase.problem);
        }

        // Without this return the refused file would be read a second time below, and its
        // exception would escape the test.
        return;
    }

    const auto read = readAudioFileBytes (testCase.file);
    EXPECT_EQ (read.layout.claimedFrames, testCase.claimedFrames);
    EXPECT_EQ (read.layout.framesPresent, testCase.framesPresent);
    // The audio is as long as what is present, not what is claimed: 100 claimed frames with 10
    // held give 10 samples per channel.
    EXPECT_EQ (read.audio.getNumSamples(), testCase.framesPresent);
}

// The cut lengths are sums of whole parts. AiffCutInsideSound keeps 12 bytes of file header, 26 of
// COMM, 16 of SSND header and offset fields, and 30 of samples, which hold 7 frames of 4 bytes.
// WavDataCutShort keeps 13 bytes of samples, so 3 frames. A data size of 0xffffffff defers to ds64
// in RF64, while in a plain RIFF file the samples run to the file's end. In AiffSoundBeforeCommon
// the 4-bit samples take a byte each: 12 / 2 = 6 frames. The rate of -5 is read unsigned, as 2^32
// - 5.
INSTANTIATE_TEST_SUITE_P (
    Chunks, AudioFileLayoutOf,
    testing::Values (
        LayoutCase { "AiffSoundBeforeCommon", aiffFile ("AIFF", { aiffSound (Bytes (12, 0x10)), aiffCommon (2, 6, 4, 8000.0) }), 6, 6, nullptr },
        LayoutCase { "AiffOddChunksPadded", aiffFile ("AIFF", { oddNameChunk, aiffCommon (2, 10, 16, 44100.0), oddNameChunk, aiffSound (tenStereo16BitFrames) }), 10, 10, nullptr },
        LayoutCase { "AiffWithoutSound", aiffFile ("AIFF", { aiffCommon (2, 44100, 16, 44100.0) }), 0, 0, nullptr },
        LayoutCase { "AiffCommonClaimsMoreThanSound", aiff16 (100, tenStereo16BitFrames), 100, 10, nullptr },
        LayoutCase { "AiffSoundHoldsMoreThanCommon", aiff16 (4, tenStereo16BitFrames), 4, 4, nullptr },
        LayoutCase { "AiffCutInsideSound", cutTo (aiff16 (10, tenStereo16BitFrames), 12 + 26 + 16 + 30), 10, 7, nullptr },
        LayoutCase { "AiffSoundOffsetPastItsChunk", aiffFile ("AIFF", { aiffCommon (2, 10, 16, 44100.0), iffChunk ("SSND", joined ({ bigEndian (64, 4), bigEndian (0, 4), tenStereo16BitFrames })) }), 10, 0, nullptr },
        LayoutCase { "AiffCutInsideCommon", cutTo (aiff16 (10, tenStereo16BitFrames), 12 + 8 + 10), 0, 0, "its COMM chunk is cut short" },
        LayoutCase { "AiffCommonTooShort", aiffFile ("AIFF", { iffChunk ("COMM", Bytes (10, 1)) }), 0, 0, "its COMM chunk is cut short" },
        LayoutCase { "AiffWithoutCommon", aiffFile ("AIFF", { aiffSound (tenStereo16BitFrames) }), 0, 0, "it has no COMM chunk" },
        LayoutCase { "AiffNoChannels", aiffFile ("AIFF", { aiffCommon (0, 10, 16, 44100.0), aiffSound (tenStereo16BitFrames) }), 0, 0, "its COMM chunk gives no channels" },
        LayoutCase { "AiffNoSampleSize", aiffFile ("AIFF", { aiffCommon (2, 10, 0, 44100.0), aiffSound (tenStereo16BitFrames) }), 0, 0, "its format gives no sample size" },
        LayoutCase { "Aiff33Bit", aiffFile ("AIFF", { aiffCommon (2, 10, 33, 44100.0), aiffSound (tenStereo16BitFrames) }), 0, 0, "33-bit integer samples are not supported" },
        LayoutCase { "AiffRateBelowOneHertz", aiffFile ("AIFF", { aiffCommon (2, 10, 16, 0.5), aiffSound (tenStereo16BitFrames) }), 0, 0, "its sample rate is not a number of hertz that can be rendered" },
        LayoutCase { "AiffRateBeyondInt", aiffFile ("AIFF", { aiffCommon (2, 10, 16, 4.0e9), aiffSound (tenStereo16BitFrames) }), 0, 0, "its sample rate is not a number of hertz that can be rendered" },
        LayoutCase { "AiffTooManyChannels", aiffFile ("AIFF", { aiffCommon (65, 1, 8, 44100.0), aiffSound (Bytes (65, 0)) }), 0, 0, "65 channels are more than the 64 that can be rendered" },
        LayoutCase { "AifcCommonWithoutCompression", aiffFile ("AIFC", { aiffCommon (2, 10, 16, 44100.0), aiffSound (tenStereo16BitFrames) }), 0, 0, "its COMM chunk is cut short" },
        LayoutCase { "AifcUlaw", aifc ("ulaw", 16), 0, 0, "AIFF-C compression 'ulaw' is not supported" },
        LayoutCase { "AifcUnprintableCompression", aifc ("\x01\x02xy", 16), 0, 0, "AIFF-C compression '??xy' is not supported" },
        LayoutCase { "AifcFl64", aifc ("fl64", 64), 4, 4, nullptr },
        LayoutCase { "Rf64Float64ThenBroadcastChunk", wavFile ("RF64", { ds64 (32, 2), stereoFloat64Format, riffChunkHeader ("data", 0xffffffff), twoStereoFloat64Frames, broadcastExtension }), 2, 2, nullptr },
        LayoutCase { "Rf6416BitThenBroadcastChunk", wavFile ("RF64", { ds64 (40, 10), stereo16BitFormat, riffChunkHeader ("data", 0xffffffff), tenStereo16BitFrames, broadcastExtension }), 10, 10, nullptr },
        LayoutCase { "Rf64ClaimingMoreThanItHolds", wavFile ("RF64", { ds64 (4000, 1000), stereo16BitFormat, riffChunkHeader ("data", 0xffffffff), tenStereo16BitFrames }), 1000, 10, nullptr },
        LayoutCase { "Rf64WithoutDs64", wavFile ("RF64", { stereo16BitFormat, riffChunkHeader ("data", 0xffffffff), tenStereo16BitFrames }), 0, 0, "it is an RF64 file without its ds64 chunk" },
        LayoutCase { "Rf64Ds64CutShort", wavFile ("RF64", { riffChunk ("ds64", Bytes (8, 0)), stereo16BitFormat, riffChunk ("data", tenStereo16BitFrames) }), 0, 0, "its ds64 chunk is cut short" },
        LayoutCase { "WavSizeLeftUnknownByAStreamingWriter", wavFile ("RIFF", { stereo16BitFormat, riffChunkHeader ("data", 0xffffffff), tenStereo16BitFrames }), 10, 10, nullptr },
        LayoutCase { "WavFormatAfterData", wavFile ("RIFF", { oddRiffChunk, riffChunk ("data", tenStereo16BitFrames), stereo16BitFormat }), 10, 10, nullptr },
        LayoutCase { "WavDataWithAPartFrame", wavFile ("RIFF", { stereo16BitFormat, riffChunk ("data", Bytes (41, 0)) }), 10, 10, nullptr },
        LayoutCase { "WavDataCutShort", cutTo (wavFile ("RIFF", { stereo16BitFormat, riffChunk ("data", tenStereo16BitFrames) }), 12 + 24 + 8 + 13), 10, 3, nullptr },
        LayoutCase { "WavWithoutData", wavFile ("RIFF", { stereo16BitFormat }), 0, 0, nullptr },
        LayoutCase { "WavWithoutFormat", wavFile ("RIFF", { riffChunk ("data", tenStereo16BitFrames) }), 0, 0, "it has no format chunk" },
        LayoutCase { "WavFormatCutShort", wavWithFormat (Bytes (14, 1)), 0, 0, "its format chunk is cut short" },
        LayoutCase { "WavExtensibleCutShort", wavWithFormat (wavFormat (0xfffe, 2, 44100, 16)), 0, 0, "its extensible format chunk is cut short" },
        LayoutCase { "WavExtensibleUnknownGuid", wavWithFormat (joined ({ cutTo (extensibleWavFormat (1, 2, 44100, 16), 39), Bytes { 0 } })), 0, 0, "its extensible format names a sample format that is not supported" },
        LayoutCase { "WavNoChannels", wavWithFormat (wavFormat (1, 0, 44100, 16)), 0, 0, "its format chunk gives no channels" },
        LayoutCase { "WavNoRate", wavWithFormat (wavFormat (1, 2, 0, 16)), 0, 0, "its sample rate of 0 Hz is out of range" },
        LayoutCase { "WavRateBeyondInt", wavWithFormat (wavFormat (1, 2, -5, 16)), 0, 0, "its sample rate of 4294967291 Hz is out of range" },
        LayoutCase { "WavALaw", wavWithFormat (wavFormat (6, 2, 44100, 8)), 0, 0, "WAV format tag 0x0006 (a compressed encoding) is not supported" },
        LayoutCase { "Wav24BitFloat", wavWithFormat (wavFormat (3, 2, 44100, 24)), 0, 0, "24-bit float samples are not supported" },
        LayoutCase { "Wav64BitInteger", wavWithFormat (wavFormat (1, 1, 44100, 64)), 0, 0, "64-bit integer samples are not supported" }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // The channel count comes from the format alone; some rows pass a mono one.
    Bytes stereoWav (const Bytes& format, const Bytes& samples)
    {
        return wavFile ("RIFF", { riffChunk ("fmt ", format), riffChunk ("data", samples) });
    }

    // Five frames only when the stated alignment of 8 is used. Going by the sample size instead,
    // 16-bit stereo would give 40 / 4 = 10 frames and 24-bit stereo 6.
    const Bytes fiveFramesOf8Bytes (40, 0);
}

// The block alignment says where each frame starts: it is read as the frame's size, with
// containers larger than the samples, or refused naming it.
INSTANTIATE_TEST_SUITE_P (
    BlockAlignment, AudioFileLayoutOf,
    testing::Values (
        LayoutCase { "Wav16BitIn4ByteContainers", stereoWav (wavFormat (1, 2, 44100, 16, 8), fiveFramesOf8Bytes), 5, 5, nullptr },
        LayoutCase { "Wav24BitIn4ByteContainers", stereoWav (wavFormat (1, 2, 44100, 24, 8), fiveFramesOf8Bytes), 5, 5, nullptr },
        LayoutCase { "WavPartFrameOfLargerContainers", stereoWav (wavFormat (1, 2, 44100, 16, 8), Bytes (44, 0)), 5, 5, nullptr },
        LayoutCase { "Extensible20ValidBitsIn24", stereoWav (extensibleWavFormat (1, 2, 44100, 24, 20), Bytes (30, 0)), 5, 5, nullptr },
        LayoutCase { "Extensible16ValidBitsIn32", stereoWav (extensibleWavFormat (1, 2, 44100, 32, 16), fiveFramesOf8Bytes), 5, 5, nullptr },
        LayoutCase { "ExtensibleMoreValidBitsThanSampleBits", stereoWav (extensibleWavFormat (1, 2, 44100, 16, 24), fiveFramesOf8Bytes), 0, 0, "its extensible format gives 24 valid bits in 16-bit samples" },
        LayoutCase { "BlockAlignmentZero", stereoWav (wavFormat (1, 2, 44100, 16, 0), fiveFramesOf8Bytes), 0, 0, "its block alignment of 0 bytes does not hold 2 channels of 16-bit samples" },
        LayoutCase { "BlockAlignmentNotAWholeContainerPerChannel", stereoWav (wavFormat (1, 2, 44100, 16, 5), fiveFramesOf8Bytes), 0, 0, "its block alignment of 5 bytes does not hold 2 channels of 16-bit samples" },
        LayoutCase { "BlockAlignmentSmallerThanTheSamples", stereoWav (wavFormat (1, 2, 44100, 24, 4), fiveFramesOf8Bytes), 0, 0, "its block alignment of 4 bytes does not hold 2 channels of 24-bit samples" },
        LayoutCase { "MonoBlockAlignmentSmallerThanTheSample", stereoWav (wavFormat (1, 1, 44100, 32, 2), fiveFramesOf8Bytes), 0, 0, "its block alignment of 2 bytes does not hold 1 channel of 32-bit samples" },
        LayoutCase { "FloatInLargerContainers", stereoWav (wavFormat (3, 2, 44100, 32, 16), fiveFramesOf8Bytes), 0, 0, "its block alignment puts 32-bit float samples in 8-byte containers, which is not supported" },
        LayoutCase { "UnsignedInLargerContainers", stereoWav (wavFormat (1, 1, 44100, 8, 2), fiveFramesOf8Bytes), 0, 0, "its block alignment puts 8-bit unsigned samples in 2-byte containers, which is not supported" },
        LayoutCase { "ContainersLargerThan32Bits", stereoWav (wavFormat (1, 2, 44100, 16, 16), fiveFramesOf8Bytes), 0, 0, "its block alignment puts 16-bit samples in 8-byte containers, which is not supported" }),
    [] (const auto& param) { return std::string (param.param.name); });

// The sample sits in the container's high bytes, as the format keeps it; the low ones are padding.
TEST (AudioFileLayout, ReadsSamplesInLargerContainersExactly)
{
    // One stereo frame as stored, with the value each channel must decode to.
    struct ContainerCase
    {
        const char* name;
        Bytes format;
        Bytes frame;
        std::vector<float> samples;
    };

    // Worked from the bytes, lowest first: 00 40 is 0x4000, and 16384 / 32768 = 0.5. In the second
    // case 01 00 c0 is 0xc00001, or -4194303, which over 8388608 is one step above -0.5. In the
    // third 10 00 20 is 0x200010, a quarter plus 16 / 8388608, and that 16 is one step of a 20-bit
    // sample, 1 / 524288.
    const std::vector<ContainerCase> cases {
        { "16 bits in 4 bytes", wavFormat (1, 2, 44100, 16, 8), { 0, 0, 0x00, 0x40, 0, 0, 0x00, 0x80 }, { 0.5f, -1.0f } },
        { "24 bits in 4 bytes", wavFormat (1, 2, 44100, 24, 8), { 0, 0x01, 0x00, 0xc0, 0, 0xff, 0xff, 0x7f }, { -0.5f + 1.0f / 8388608.0f, 1.0f - 1.0f / 8388608.0f } },
        { "20 valid bits in 24", extensibleWavFormat (1, 2, 44100, 24, 20), { 0x10, 0x00, 0x20, 0xf0, 0xff, 0xff }, { 0.25f + 1.0f / 524288.0f, -1.0f / 524288.0f } },
    };

    for (const auto& testCase : cases)
    {
        // The frame is stored twice so that a wrong distance between frames shows up in the second
        // one, even if the first decodes correctly.
        const auto read = readAudioFileBytes (stereoWav (testCase.format, joined ({ testCase.frame, testCase.frame })));
        // An assertion that stops the test, because the loop below would otherwise ask for samples
        // beyond the buffer.
        ASSERT_EQ (read.audio.getNumSamples(), 2) << testCase.name;

        // Exact equality works because the expected values are multiples of 1 / 8388608 within
        // [-1, 1), which a float holds without rounding.
        for (int frame = 0; frame < 2; ++frame)
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (read.audio.getSample (channel, frame), testCase.samples[(size_t) channel]) << testCase.name;
    }
}

// The output stores whole hertz: a rate with a fraction is rounded to the nearest.
TEST (AudioFileLayout, RoundsTheSampleRateToWholeHertz)
{
    // 22050.5 lies halfway and goes up, 1.4 goes down to the lowest rate used here, and 2147483647
    // is the largest int.
    for (const auto& [stated, rendered] : std::vector<std::pair<double, double>> {
             { 8000.0, 8000.0 },
             { 44100.0, 44100.0 },
             { 22050.75, 22051.0 },
             { 22050.5, 22051.0 },
             { 22050.25, 22050.0 },
             { 47999.9999, 48000.0 },
             { 1.4, 1.0 },
             { 192000.0, 192000.0 },
             { 2147483647.0, 2147483647.0 } })
    {
        // AIFF is used because its 80-bit rate can carry a fraction, where WAV's integer field
        // cannot. The single zero byte is one mono 8-bit frame.
        const auto read = readAudioFileBytes (aiffFile ("AIFF", { aiffCommon (1, 1, 8, stated), aiffSound ({ 0 }) }));
        EXPECT_EQ (read.layout.sampleRate, rendered) << stated;
        // The stated rate comes back unrounded and can be compared exactly, since the 64-bit
        // mantissa has room for all 53 bits of a double.
        EXPECT_EQ (read.layout.statedSampleRate, stated);
    }

    // Rounding this to the nearest hertz would give 2147483648, one more than an int holds.
    EXPECT_THROW (readAudioFileBytes (aiffFile ("AIFF", { aiffCommon (1, 1, 8, 2147483647.5), aiffSound ({ 0 }) })),
                  AudioFileProblem);
}

TEST (AudioFileLayout, TellsFilesOfOtherFormatsApart)
{
    // In order: nothing at all, one byte less than the 12-byte file header, zeros long enough for
    // a header, and two real containers whose first four bytes match WAV and AIFF but whose kind
    // does not.
    for (const auto& file : { Bytes {}, Bytes (11, 0), Bytes (100, 0), joined ({ text ("RIFF"), Bytes (4, 0), text ("AVI ") }),
                              joined ({ text ("FORM"), Bytes (4, 0), text ("8SVX") }) })
    {
        try
        {
            readAudioFileBytes (file);
            ADD_FAILURE() << "read without a problem";
        }
        catch (const AudioFileProblem& problem)
        {
            // The kind is checked and not the wording, since it is what separates a file of
            // another format from an audio file that cannot be read.
            EXPECT_EQ (problem.kind, AudioFileProblem::Kind::notAudio);
        }
    }
}

namespace
{
    // Only the header's bytes are kept here. The samples exist as a frame count, so a file of many
    // gigabytes costs the table almost nothing.
    struct LongFileCase
    {
        const char* name;
        Bytes header;
        juce::int64 frames;
        int bytesPerFrame;
    };

    void PrintTo (const LongFileCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class LongFile : public testing::TestWithParam<LongFileCase>
    {
    };

    // 4294967280 frames fit in 32 unsigned bits but would turn negative in a signed int. Staying
    // 16 below 2^32 leaves room for the 8 that aiffHeaderOf adds to the chunk size.
    constexpr juce::int64 unsignedFrames = 0xfffffff0;
    // 6442450944 frames, too many even for 32 unsigned bits. The shift is done in 64 bits because
    // 3 << 31 overflows an int.
    constexpr juce::int64 rf64Frames = juce::int64 { 3 } << 31;

    // Ends exactly where the samples would begin. The SSND size counts its 8 bytes of offset and
    // block size along with the samples, so frames + 8 must stay below 2^32. The FORM size is left
    // 0, so the expected counts cannot come from it.
    Bytes aiffHeaderOf (juce::int64 frames)
    {
        return joined ({ text ("FORM"), bigEndian (0, 4), text ("AIFF"), aiffCommon (1, (std::uint32_t) frames, 8, 44100.0),
                         text ("SSND"), bigEndian ((std::uint64_t) frames + 8, 4), Bytes (8, 0) });
    }

    // Both 32-bit sizes hold 0xffffffff, leaving the real length to ds64: 6442450944 frames of 4
    // bytes are 25769803776 bytes.
    Bytes rf64HeaderOf (juce::int64 frames)
    {
        return joined ({ text ("RF64"), littleEndian (0xffffffff, 4), text ("WAVE"), ds64 ((std::uint64_t) frames * 4, (std::uint64_t) frames),
                         stereo16BitFormat, riffChunkHeader ("data", 0xffffffff) });
    }
}

// Lengths beyond 2^31 frames are legal: AIFF counts frames in 32 unsigned bits, RF64 in 64.
TEST_P (LongFile, IsReadToItsEnd)
{
    const auto& testCase = GetParam();
    const auto headerBytes = static_cast<juce::int64> (testCase.header.size());
    // The length has to be computed in 64 bits, which headerBytes and frames both being int64
    // ensures.
    auto stream = std::make_unique<HeaderThenZeros> (testCase.header, headerBytes + testCase.frames * testCase.bytesPerFrame);
    // Only the layout is read, as decoding this many frames would need tens of gigabytes of
    // memory.
    const auto layout = readAudioFileLayout (*stream);

    EXPECT_EQ (layout.claimedFrames, testCase.frames);
    EXPECT_EQ (layout.framesPresent, testCase.frames);
    // The samples start right after the header: 12 + 26 + 16 = 54 bytes in for AIFF, and 12 + 36 +
    // 24 + 8 = 80 for RF64.
    EXPECT_EQ (layout.sampleDataOffset, headerBytes);
}

// The bytes per frame must match what the header states, 1 for mono 8-bit and 4 for stereo 16-bit;
// otherwise the stream's length would contradict the frame count.
INSTANTIATE_TEST_SUITE_P (
    BeyondTwoToThe31, LongFile,
    testing::Values (LongFileCase { "Aiff8Bit", aiffHeaderOf (unsignedFrames), unsignedFrames, 1 },
                     LongFileCase { "Rf6416Bit", rf64HeaderOf (rf64Frames), rf64Frames, 4 }),
    [] (const auto& param) { return std::string (param.param.name); });
