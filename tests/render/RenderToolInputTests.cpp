// The tool renders the frames an input file holds, never more: a file that claims more
// than it holds is rendered as far as it goes, with a warning naming both lengths.

#include "AudioFileBytes.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace
{
    constexpr int inputFrames = 2000;

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    size_t offsetOf (const juce::MemoryBlock& bytes, const char* id)
    {
        const auto* start = static_cast<const char*> (bytes.getData());

        for (size_t i = 0; i + 4 < std::min<size_t> (bytes.getSize(), 512); ++i)
            if (std::memcmp (start + i, id, 4) == 0)
                return i;

        ADD_FAILURE() << "no " << id << " chunk";
        return 0;
    }

    // Damages a written file; returns what it now is.
    struct DamagedInput
    {
        const char* name;
        FileType type;
        juce::MemoryBlock (*damage) (juce::MemoryBlock file);
        int framesRendered; // 0: the run fails
        const char* message;
    };

    void PrintTo (const DamagedInput& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolInput : public testing::TestWithParam<DamagedInput>
    {
    };

    AudioFileBytes::Bytes cutTo (AudioFileBytes::Bytes file, size_t size)
    {
        file.resize (size);
        return file;
    }

    // Stereo 16-bit: four bytes a frame.
    juce::MemoryBlock cutAfterFrames (juce::MemoryBlock file, const char* dataChunk, size_t headerAfterId, size_t frames)
    {
        file.setSize (offsetOf (file, dataChunk) + headerAfterId + frames * 4 + 2);
        return file;
    }
}

TEST_P (RenderToolInput, RendersOnlyTheFramesItHolds)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    const auto name = testCase.type == FileType::wav ? juce::String ("in.wav") : juce::String ("in.aiff");
    writeAudioFile (scratch.file (name), testCase.type, TestSignals::noise (2, inputFrames, 0.8f), 44100.0, 16);
    const auto damaged = testCase.damage (bytesOf (scratch.file (name)));
    scratch.file (name).replaceWithData (damaged.getData(), damaged.getSize());

    const auto result = runRenderTool ({ scratch.path (name), scratch.path ("out.wav") });
    const auto message = juce::String (testCase.message).replace ("@", scratch.path (name)).toStdString();
    EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;

    if (testCase.framesRendered == 0)
    {
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ name }));
        return;
    }

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (shapeOf (readAudioFile (scratch.file ("out.wav"))),
               (AudioFileShape { false, 24, 44100.0, 2, testCase.framesRendered }));
}

INSTANTIATE_TEST_SUITE_P (
    Damaged, RenderToolInput,
    testing::Values (
        DamagedInput { "WavClaimingFourGigabytes", FileType::wav,
                       [] (juce::MemoryBlock file) {
                           const auto claimed = juce::ByteOrder::swapIfBigEndian (juce::uint32 { 0xfffffff0 });
                           file.copyFrom (&claimed, offsetOf (file, "data") + 4, 4);
                           file.copyFrom (&claimed, 4, 4);
                           return file;
                       },
                       inputFrames, "warning: @ claims 1073741820 frames but holds only 2000; rendering those 2000" },
        DamagedInput { "WavCutInTheMiddle", FileType::wav,
                       [] (juce::MemoryBlock file) { return cutAfterFrames (file, "data", 8, 700); },
                       700, "warning: @ claims 2000 frames but holds only 700" },
        DamagedInput { "AiffCutInTheMiddle", FileType::aiff,
                       [] (juce::MemoryBlock file) { return cutAfterFrames (file, "SSND", 16, 300); },
                       300, "warning: @ claims 2000 frames but holds only 300" },
        DamagedInput { "WavCutAtItsSamples", FileType::wav,
                       [] (juce::MemoryBlock file) { return cutAfterFrames (file, "data", 8, 0); },
                       0, "input file @ holds no audio frames" },
        DamagedInput { "WavWithoutSamples", FileType::wav,
                       [] (juce::MemoryBlock file) {
                           const auto none = juce::uint32 { 0 };
                           file.copyFrom (&none, offsetOf (file, "data") + 4, 4);
                           return file;
                       },
                       0, "input file @ holds no audio frames" }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // A WAV file of 64-bit float samples, as other programs write it: the plain PCM-style
    // format chunk with format tag 3.
    void writeFloat64Wav (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate)
    {
        juce::MemoryOutputStream out;
        const auto channels = audio.getNumChannels();
        const auto dataBytes = audio.getNumSamples() * channels * 8;
        out.write ("RIFF", 4);
        out.writeInt (36 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (3);
        out.writeShort (static_cast<short> (channels));
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * channels * 8);
        out.writeShort (static_cast<short> (channels * 8));
        out.writeShort (64);
        out.write ("data", 4);
        out.writeInt (dataBytes);

        for (int frame = 0; frame < audio.getNumSamples(); ++frame)
            for (int channel = 0; channel < channels; ++channel)
                out.writeDouble (audio.getSample (channel, frame));

        file.replaceWithData (out.getData(), out.getDataSize());
    }
}

TEST (RenderToolInput, ReadsSixtyFourBitFloatWavLikeThirtyTwoBit)
{
    ScratchFolder scratch;
    const auto input = TestSignals::noise (2, inputFrames, 0.8f);
    writeFloat64Wav (scratch.file ("in64.wav"), input, 44100);
    writeAudioFile (scratch.file ("in32.wav"), FileType::wav, input, 44100.0, 32);

    for (const auto* name : { "in64", "in32" })
        ASSERT_EQ (runRenderTool ({ "--format", "float", "--set", "drive=12", scratch.path (juce::String (name) + ".wav"),
                                    scratch.path (juce::String (name) + "-out.wav") })
                       .exitCode,
                   0);

    const auto from64 = readAudioFile (scratch.file ("in64-out.wav"));
    const auto from32 = readAudioFile (scratch.file ("in32-out.wav"));
    ASSERT_EQ (shapeOf (from64), shapeOf (from32));

    for (int channel = 0; channel < 2; ++channel)
        for (int frame = 0; frame < inputFrames; ++frame)
            ASSERT_EQ (from64.audio.getSample (channel, frame), from32.audio.getSample (channel, frame));
}

namespace
{
    using namespace AudioFileBytes;

    // Files no writer makes, rendered end to end: the frames the file holds or a message.
    struct CraftedInput
    {
        const char* name;
        Bytes file;
        int framesRendered;  // 0: the run fails
        const char* message; // to be found in the output; "" for a clean run
    };

    void PrintTo (const CraftedInput& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolCraftedInput : public testing::TestWithParam<CraftedInput>
    {
    };

    const Bytes stereoSamples (4000, 0x21);
}

TEST_P (RenderToolCraftedInput, RendersTheFramesItHoldsOrSaysWhyNot)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    scratch.file ("in").replaceWithData (testCase.file.data(), testCase.file.size());

    const auto result = runRenderTool ({ scratch.path ("in"), scratch.path ("out.wav") });
    const auto message = juce::String (testCase.message).replace ("@", scratch.path ("in")).toStdString();
    EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;

    if (testCase.framesRendered == 0)
    {
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in" }));
        return;
    }

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (readAudioFile (scratch.file ("out.wav")).audio.getNumSamples(), testCase.framesRendered);
}

INSTANTIATE_TEST_SUITE_P (
    Crafted, RenderToolCraftedInput,
    testing::Values (
        CraftedInput { "Aiff4BitSoundBeforeCommon", aiffFile ("AIFF", { aiffSound (Bytes (2000, 0x30)), aiffCommon (2, 1000, 4, 44100.0) }), 1000, "" },
        CraftedInput { "AiffWithoutSound", aiffFile ("AIFF", { aiffCommon (2, 44100, 16, 44100.0) }), 0, "input file @ holds no audio frames" },
        CraftedInput { "AiffCutInsideCommon", cutTo (aiffFile ("AIFF", { aiffCommon (2, 1000, 16, 44100.0), aiffSound (stereoSamples) }), 30), 0,
                       "unsupported audio format in @: its COMM chunk is cut short" },
        CraftedInput { "AifcFl64", aiffFile ("AIFC", { aiffCommon (2, 250, 64, 48000.0, "fl64"), aiffSound (stereoSamples) }), 250, "" },
        CraftedInput { "AifcUlaw", aiffFile ("AIFC", { aiffCommon (2, 1000, 16, 48000.0, "ulaw"), aiffSound (stereoSamples) }), 0,
                       "unsupported audio format in @: AIFF-C compression 'ulaw' is not supported" },
        CraftedInput { "AiffRateWithAFraction", aiffFile ("AIFF", { aiffCommon (2, 1000, 16, 47999.9999), aiffSound (stereoSamples) }), 1000,
                       "warning: @ gives a sample rate of 47999.9999 Hz, not a whole number; rendering at the nearest, 48000 Hz" },
        CraftedInput { "Wav16BitIn4ByteContainers", wavFile ("RIFF", { riffChunk ("fmt ", wavFormat (1, 2, 48000, 16, 8)), riffChunk ("data", stereoSamples) }), 500, "" },
        CraftedInput { "WavBlockAlignmentTooSmall", wavFile ("RIFF", { riffChunk ("fmt ", wavFormat (1, 2, 48000, 24, 4)), riffChunk ("data", stereoSamples) }), 0,
                       "unsupported audio format in @: its block alignment of 4 bytes does not hold 2 channels of 24-bit samples" },
        CraftedInput { "Rf64Float64ThenBroadcastChunk",
                       wavFile ("RF64", { ds64 (4000, 250), riffChunk ("fmt ", wavFormat (3, 2, 48000, 64)), riffChunkHeader ("data", 0xffffffff), stereoSamples,
                                          riffChunk ("bext", Bytes (602, 0x7f)) }),
                       250, "" },
        CraftedInput { "Rf64ClaimingMoreThanItHolds",
                       wavFile ("RF64", { ds64 (40000, 10000), riffChunk ("fmt ", wavFormat (1, 2, 48000, 16)), riffChunkHeader ("data", 0xffffffff), stereoSamples }),
                       1000, "warning: @ claims 10000 frames but holds only 1000; rendering those 1000" }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // make: creates the special file at the path; false when it cannot.
    struct SpecialInput
    {
        const char* name;
        bool (*make) (const juce::File& file);
    };

    void PrintTo (const SpecialInput& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolSpecialInput : public testing::TestWithParam<SpecialInput>
    {
    };

    bool makeFifo (const juce::File& file)
    {
        return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    bool makeSocket (const juce::File& file)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, file.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        const auto socket = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const auto bound = ::bind (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        ::close (socket);
        return bound;
    }
}

// A pipe, device or socket cannot be read by seeking, and opening a FIFO would wait for a
// writer: each is refused at once, under its own name or a link's.
TEST_P (RenderToolSpecialInput, IsRefusedAtOnce)
{
    ScratchFolder scratch;
    ASSERT_TRUE (GetParam().make (scratch.file ("in.wav")));
    // Names only: reading a FIFO's contents would wait for a writer.
    const auto before = scratch.fileNames();

    const auto result = runRenderToolThrough ({ "timeout", "20" }, { scratch.path ("in.wav"), scratch.path ("out.wav") });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find ("cannot read input file " + scratch.path ("in.wav").toStdString()
                                   + ": it must be a regular file, not a pipe, device or socket"),
               std::string::npos)
        << result.output;
    EXPECT_EQ (scratch.fileNames(), before);
}

INSTANTIATE_TEST_SUITE_P (
    NotRegularFiles, RenderToolSpecialInput,
    testing::Values (SpecialInput { "Fifo", makeFifo },
                     SpecialInput { "LinkToFifo",
                                    [] (const juce::File& file) {
                                        const auto fifo = file.getSiblingFile ("fifo");
                                        return makeFifo (fifo) && fifo.createSymbolicLink (file, false);
                                    } },
                     SpecialInput { "Device", [] (const juce::File& file) { return juce::File ("/dev/zero").createSymbolicLink (file, false); } },
                     SpecialInput { "Socket", makeSocket }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // Lengths beyond 2^31 frames, in sparse files: the header, then a hole.
    struct LongInput
    {
        const char* name;
        Bytes header;
        juce::int64 dataBytes;
        const char* progress;
    };

    void PrintTo (const LongInput& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolLongInput : public testing::TestWithParam<LongInput>
    {
    };

    constexpr std::uint32_t mostAiffFrames = 0xfffffff0;
    constexpr juce::int64 rf64Bytes = juce::int64 { 6 } << 30;
}

// Taken at its full length: stopped once it has begun, as rendering it all takes hours.
TEST_P (RenderToolLongInput, IsRenderedToItsEnd)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    const auto input = scratch.file ("in");
    ASSERT_TRUE (input.replaceWithData (testCase.header.data(), testCase.header.size()));
    ASSERT_EQ (truncate (input.getFullPathName().toRawUTF8(), static_cast<off_t> (testCase.header.size()) + testCase.dataBytes), 0);

    const auto result = runRenderToolThrough ({ "timeout", "-s", "INT", "2" }, { scratch.path ("in"), scratch.path ("out.wav") });

    EXPECT_NE (result.output.find (testCase.progress), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find ("warning"), std::string::npos) << result.output;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in" }));
}

INSTANTIATE_TEST_SUITE_P (
    BeyondTwoToThe31Frames, RenderToolLongInput,
    testing::Values (LongInput { "Aiff8BitUnsignedFrameCount",
                                 joined ({ text ("FORM"), bigEndian (0, 4), text ("AIFF"), aiffCommon (1, mostAiffFrames, 8, 44100.0),
                                           text ("SSND"), bigEndian (mostAiffFrames + 8u, 4), Bytes (8, 0) }),
                                 mostAiffFrames, "Rendering: 0% of 97391.5 s" },
                     LongInput { "Rf6416Bit",
                                 joined ({ text ("RF64"), littleEndian (0xffffffffu, 4), text ("WAVE"), ds64 ((std::uint64_t) rf64Bytes, (std::uint64_t) rf64Bytes / 4),
                                           riffChunk ("fmt ", wavFormat (1, 2, 48000, 16)), riffChunkHeader ("data", 0xffffffff) }),
                                 rf64Bytes, "Rendering: 0% of 33554.4 s" }),
    [] (const auto& param) { return std::string (param.param.name); });
