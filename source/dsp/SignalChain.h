#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "ExactArctangent.h"
#include "FilterMode.h"
#include "ParameterTable.h"

#include <array>
#include <limits>
#include <optional>

// Where the arctangent has copies for wider vectors (x86-64 Linux), so does the wet path.
#if defined(__x86_64__) && defined(__linux__)
#define KRELLFORM_WET_PATH_COPIES 1
#else
#define KRELLFORM_WET_PATH_COPIES 0
#endif

// The wet path and the mix, in signal order: input gain, high-pass, hard clip, arctangent
// soft clip clamped to the symmetry window, asymmetric scaler, low-pass, mix, output gain.
//
// A block flows through in spans of the prepared size. The wet path is bound by the
// filters' recursions, whose every step waits on the last, so all four (high-pass and
// low-pass, left and right) step together in the lanes of one four-lane vector, costing
// one recursion's latency. The low-pass can only run on samples the rest of the path has
// finished, so the span goes in chunks of framesPerChunk frames: while the high-pass lanes
// step through chunk k, the low-pass lanes step through chunk k-1; the first and last
// chunk of a span run one pair of lanes alone. Each chunk is read from the block with the
// input gain and interleaved, and the low-pass's outputs go back mixed with the dry input
// and the output gain. Every four frames the high-pass lanes finish, driven (hard clip and
// gain), are shaped from the registers (arctangent, window, scaler) into the low-pass's
// input for the next chunk, so the arctangent's long chains run in the time the steps
// still to come wait on each other; a group whose every sample lies where the window
// clamps needs no arctangent at all. The steps of a chunk run in their cheapest form and
// are redone from the chunk's starting memories in the exact one only when an output
// shows the need: the legacy filter's rounding of tiny outputs when one was due (and
// straight away while they keep coming, as a signal fades out), the finite check when one
// was not finite. The wet path is built once for each processor's widest vectors and the
// one for this processor chosen when preparing. Every stage keeps the arithmetic, the
// rounding and the filter memory rules of the framework filters it replaces, so the
// output is the same bits.
class SignalChain
{
public:
    // Every parameter read once at the start of a block; the whole block uses these.
    struct Settings
    {
        double sampleRate;
        float mix;
        float inputGain;
        float outputGain;
        float hardClipGain;    // before the hard clip ("drive")
        float softClipGain;    // before the arctangent ("drive2")
        int highPassFrequency; // Hz, 0 for no high-pass ("tone")
        int lowPassFrequency;  // Hz ("tonepost")
        float symmetry;
        FilterMode filterMode;
    };

    // Each parameter's value as its row's ChainUnit gives it to the chain: a fraction, a
    // linear gain, whole hertz or a mode number, at the row's index.
    using ParameterValues = std::array<float, numParameters>;

    static Settings settingsOf (double sampleRate, const ParameterValues& values) noexcept
    {
        using namespace ParameterIndex;
        return { sampleRate, values[mix], values[gainIn],
                 values[gainOut], values[drive], values[drive2],
                 (int) values[tone], (int) values[tonePost], values[symmetry],
                 filterModeOf ((int) values[filterMode]) };
    }

    // The wet path's recursions run over a span this many frames at a time, the low-pass
    // one chunk behind the high-pass.
    static constexpr int framesPerChunk = 16;

    SignalChain();

    // Clears the Butterworth memories (the legacy ones carry over on purpose); longer host
    // blocks are processed in spans of this size.
    void prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels);

    // Channels from numInputChannels on are expected cleared by the caller.
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, const Settings& settings) noexcept;

    // Both channels of a frame; lane 1 is unused for mono.
    using Lanes = ExactArctangent::Pair;

    // One second-order section (b0, b1, b2, a1, a2) and its two memory values per channel.
    struct Biquad
    {
        float coefficients[5] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        Lanes v1 {}, v2 {};
    };

private:
    // What the filter designs depend on; a block with the same values keeps the last ones.
    struct DesignInputs
    {
        double sampleRate;
        int highPassFrequency, lowPassFrequency;
        FilterMode filterMode;

        bool operator!= (const DesignInputs& other) const noexcept
        {
            return sampleRate != other.sampleRate || highPassFrequency != other.highPassFrequency
                   || lowPassFrequency != other.lowPassFrequency || filterMode != other.filterMode;
        }
    };

    void setCoefficients (const Settings& settings) noexcept;
    void designLegacy (const Settings& settings) noexcept;
    void designButterworth (const Settings& settings, int order) noexcept;
    void processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numLanes,
                      const Settings& settings) noexcept;
    template <bool stereo, bool legacy>
    void runWetPath (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    // The copy of the wet path built for the widest vectors here, chosen when preparing.
    enum class VectorCopy
    {
        baseline,
        avx2,
        avx512
    };

    static VectorCopy widestCopyHere() noexcept;

    VectorCopy wetPathCopy = VectorCopy::baseline;
    float saturatedSymmetry = std::numeric_limits<float>::quiet_NaN();
    ExactArctangent::Saturation saturation {};
    Biquad legacyHighPass, legacyLowPass, butterworthHighPass, butterworthLowPass;
    juce::dsp::IIR::Coefficients<float> highPassDesign, lowPassDesign;
    int butterworthChannels = 0;
    // The design order each Butterworth filter last ran with, 0 before its first block.
    int highPassOrder = 0;
    int lowPassOrder = 0;
    std::optional<DesignInputs> designedFor;
    // The channels and the frames the chain was prepared for; longer blocks go in spans
    // of this many frames, as the framework's filters saw them.
    int preparedChannels = 0;
    int spanCapacity = 0;

    JUCE_DECLARE_NON_COPYABLE (SignalChain)
};
