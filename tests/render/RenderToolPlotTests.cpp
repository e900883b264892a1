// --plot run as a user runs it: the picture of the hosted plug-in's settings through every
// format, with the aliasing of a 5 kHz tone, with a render's spectra beside an unchanged
// render, and nothing left behind when
// it cannot be made (the command-line errors are among the tool's others).

#include "BuiltPlugins.h"
#include "ParameterTable.h"
#include "ParameterText.h"
#include "PlotPixels.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace
{
    // A file that is missing or does not decode gives a null image, 0 by 0, so the width check in
    // expectUnityCurves fails before a pixel is read.
    juce::Image readPng (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        return stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
    }

    // What the tool must measure at mix 0, where the plug-in passes its input through:
    // a transfer curve of unity and a flat response, at 48 kHz.
    ResponsePlot::Content unity()
    {
        ResponsePlot::Content content;
        content.sampleRate = 48000.0;

        for (double level = -60.0; level <= 6.0; level += 0.5)
            content.transfer.push_back ({ level, { level, level }, { level, level } });

        for (double frequency = 20.0; frequency < 0.495 * 48000.0; frequency *= 1.03)
            content.response.push_back ({ frequency, { 0.0, 0.0 } });

        // The tool always measures the aliasing, which takes room below the two charts.
        content.aliasing.emplace();
        return content;
    }

    // The charts laid out for these numbers, checked in the tool's picture.
    void expectUnityCurves (const juce::Image& image, const ResponsePlot::Picture& expected)
    {
        // The points checked below come from a layout of exactly this size. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_EQ (image.getWidth(), ResponsePlot::width);
        ASSERT_EQ (image.getHeight(), ResponsePlot::height);

        for (const auto level : { -54.0, -30.0, -3.0 })
        {
            EXPECT_TRUE (curveNear (image, expected.transfer.pointAt (level, level))) << level << " dBFS";
            // The counter-check: at -30 dBFS in, the curve must be found at -30 dBFS out and not
            // at -45, so a picture filled with the curve's colour fails too.
            EXPECT_FALSE (curveNear (image, expected.transfer.pointAt (level, level - 15.0))) << level << " dBFS";
        }

        for (const auto frequency : { 50.0, 1000.0, 15000.0 })
        {
            EXPECT_TRUE (curveNear (image, expected.response.pointAt (frequency, 0.0))) << frequency << " Hz";
            // Again a counter-check, 12 dB under the flat line at the same frequency.
            EXPECT_FALSE (curveNear (image, expected.response.pointAt (frequency, -12.0))) << frequency << " Hz";
        }
    }

    struct FormatCase
    {
        // Becomes the last part of the test's name, so it may hold only letters, digits and
        // underscores.
        const char* name;
        // A function rather than a path, so that the plug-in is looked up when the test runs and
        // not when the cases are listed.
        juce::String (*plugin)();
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // FormatCase; without it a failure would print the struct's raw bytes.
    void PrintTo (const FormatCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    std::vector<FormatCase> builtFormats()
    {
        std::vector<FormatCase> formats { { "Vst3", &builtVst3 }, { "Vst2", &builtVst2 } };
#ifdef KRELLFORM_BUILT_LV2
        formats.push_back ({ "Lv2", [] { return juce::String (KRELLFORM_BUILT_LV2); } });
#endif
        return formats;
    }

    class RenderToolPlotsThrough : public testing::TestWithParam<FormatCase>
    {
    };

    // The rows of the header's settings lines, below its rule and above the charts' titles.
    constexpr int settingsBandTop = 60, settingsBandBottom = 100;
}

TEST_P (RenderToolPlotsThrough, EachFormatAlone)
{
    ScratchFolder scratch;
    // No audio file is named here: the tool must make the picture from its own measurements alone.
    const auto result = runRenderTool ({ "--plugin", GetParam().plugin(), "--set", "mix=0", "--plot", scratch.path ("plot.png") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("Wrote " + scratch.path ("plot.png").toStdString()), std::string::npos) << result.output;
    // The whole listing is compared, so a temporary file left beside the picture fails the test as
    // well.
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "plot.png" }));
    expectUnityCurves (readPng (scratch.file ("plot.png")), ResponsePlot::draw (unity()));
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderToolPlotsThrough, testing::ValuesIn (builtFormats()),
                          [] (const auto& param) { return std::string (param.param.name); });

// Each setting with its unit, the filter mode with its name: the band of the header that
// holds them is the one drawn from those texts.
TEST_P (RenderToolPlotsThrough, ShowsTheSettingsWithUnitsAndNames)
{
    ScratchFolder scratch;
    const auto result = runRenderTool ({ "--plugin", GetParam().plugin(), "--set", "mix=0", "--set", "drive=12", "--set",
                                         "filtermode=2", "--plot", scratch.path ("plot.png") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto image = readPng (scratch.file ("plot.png"));
    ASSERT_EQ (image.getHeight(), ResponsePlot::height);

    auto expected = unity();
    const auto format = juce::String (GetParam().name);
    const auto lv2 = format == "Lv2";
    // The LV2 host lists the parameters by their URIs and writes its own numbers; VST2
    // has no bypass parameter. The first state version's nine as the tool has always
    // shown them, then any row added since, at its default.
    std::vector<std::pair<juce::String, juce::String>> shown;

    if (lv2)
        shown = { { "mix", "Mix 0 %" }, { "gainin", "Gain in 0 dB" }, { "gainout", "Gain out 0 dB" }, { "drive", "Drive 12 dB" }, { "drive2", "Drive 2 0 dB" }, { "tone", "Tone 20 Hz" }, { "tonepost", "Tone Post 20000 Hz" }, { "symmetry", "Symmetry 50 %" }, { "filtermode", "Filter Mode 2 (12dB/octave)" } };
    else
        shown = { { "mix", "Mix 0.00 %" }, { "gainin", "Gain in 0.00 dB" }, { "gainout", "Gain out 0.00 dB" }, { "drive", "Drive 12.00 dB" }, { "drive2", "Drive 2 0.00 dB" }, { "tone", "Tone 20 Hz" }, { "tonepost", "Tone Post 20000 Hz" }, { "symmetry", "Symmetry 50.00 %" }, { "filtermode", "Filter Mode 2 (12dB/octave)" } };

    for (auto index = shown.size(); index < std::size (parameterTable); ++index)
    {
        const auto& row = parameterTable[index];
        const auto isFloat = row.parameterClass == ParameterClass::floatingPoint;
        const auto value = isFloat && !lv2 ? ParameterText::twoDecimals (row.defaultValue, 0)
                                           : juce::String (row.defaultValue);
        shown.push_back ({ row.id, juce::String (row.name) + " " + value + " " + unitSymbolOf (row.unit) });
    }

    if (lv2)
        std::sort (shown.begin(), shown.end());

    for (const auto& [id, text] : shown)
        expected.settings.add (text);

    if (lv2)
        expected.settings.insert (0, "Bypass Off");
    else if (format == "Vst3")
        expected.settings.add ("Bypass Off");
    const auto differingInBand = [] (const juce::Image& one, const juce::Image& other) {
        int differing = 0;

        for (int y = settingsBandTop; y < settingsBandBottom; ++y)
            for (int x = 0; x < ResponsePlot::width; ++x)
                differing += one.getPixelAt (x, y) != other.getPixelAt (x, y) ? 1 : 0;

        return differing;
    };

    const auto drawn = ResponsePlot::draw (expected).image;
    EXPECT_EQ (differingInBand (image, drawn), 0);
    // The band is where the settings are.
    EXPECT_GT (differingInBand (image, ResponsePlot::draw (unity()).image), 1000);
}

TEST (RenderToolPlot, WithARenderAddsItsSpectraAndLeavesItsSoundAlone)
{
    ScratchFolder scratch;
    juce::AudioBuffer<float> tone (2, 48000);

    // An amplitude of 0.25 is 20 log10 (0.25) = -12.04 dBFS, the level looked for in the spectra
    // chart below. At 48 samples a period, the second of audio holds 1000 whole periods.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (channel, i, (float) (0.25 * std::sin (6.283185307179586 * 1000.0 * i / 48000.0)));

    writeAudioFile (scratch.file ("in.wav"), FileType::wav, tone, 48000.0, 24);
    // Shared by both runs, so that --plot and the output's name are all that differs between them.
    const std::vector<juce::String> settings { "--set", "mix=0", "--set", "filtermode=2", "--block", "300" };

    auto plotting = settings;
    plotting.insert (plotting.end(), { "--plot", scratch.path ("plot.png"), scratch.path ("in.wav"), scratch.path ("plotted.wav") });
    const auto result = runRenderTool (plotting);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto plain = settings;
    plain.insert (plain.end(), { scratch.path ("in.wav"), scratch.path ("plain.wav") });
    ASSERT_EQ (runRenderTool (plain).exitCode, 0);

    juce::MemoryBlock plotted, unplotted;
    ASSERT_TRUE (scratch.file ("plotted.wav").loadFileAsData (plotted));
    ASSERT_TRUE (scratch.file ("plain.wav").loadFileAsData (unplotted));
    // Whole files are compared, headers included, not only the samples.
    EXPECT_TRUE (plotted == unplotted);

    // Input and output are the same audio: their spectra, as the tool measures them, are
    // the numbers the picture is laid out for.
    Spectrum spectrum (48000.0);
    // Read back from the file rather than taken from tone, so that the expected spectrum includes
    // the rounding to 24 bits that the tool's input has.
    const auto input = readAudioFile (scratch.file ("in.wav"));
    spectrum.add (input.audio, input.audio.getNumSamples());
    auto content = unity();
    content.inputSpectrum = content.outputSpectrum = spectrum.levels();
    const auto expected = ResponsePlot::draw (content);
    // Must stop the test here, since the optional is dereferenced further down.
    ASSERT_TRUE (expected.spectra.has_value());

    const auto image = readPng (scratch.file ("plot.png"));
    expectUnityCurves (image, expected);

    // The tone at -12 dBFS, drawn over by the output's curve; nothing above it or beside it.
    const auto& chart = *expected.spectra;
    const auto colour = ResponsePlot::outputSpectrumColour();
    EXPECT_TRUE (colourNear (image, chart.pointAt (1000.0, -12.0), colour, 3));
    EXPECT_FALSE (colourNear (image, chart.pointAt (1000.0, -2.0), colour, 3));
    EXPECT_FALSE (colourNear (image, chart.pointAt (3000.0, -12.0), colour, 3));
}

TEST (RenderToolPlot, WritesThroughALinkAndKeepsIt)
{
    ScratchFolder scratch;
    scratch.file ("real").createDirectory();
    scratch.file ("real/plot.png").replaceWithText ("an older picture");
    // Called on the target, with the link to create as its argument: plot.png points to
    // real/plot.png.
    ASSERT_TRUE (scratch.file ("real/plot.png").createSymbolicLink (scratch.file ("plot.png"), false));

    const auto result = runRenderTool ({ "--plot", scratch.path ("plot.png") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (scratch.file ("plot.png").isSymbolicLink());
    // The older content was text that decodes to no image, so a picture of the right width shows
    // that the link's target was replaced.
    EXPECT_EQ (readPng (scratch.file ("real/plot.png")).getWidth(), ResponsePlot::width);
    // A second file here would be a temporary one left next to the target.
    EXPECT_EQ (scratch.file ("real").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (RenderToolPlot, RefusesARateTooLowForItsToneBeforeWritingAnything)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("low.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.5f), 2000.0, 24);

    const auto result = runRenderTool ({ "--plot", scratch.path ("p.png"), scratch.path ("low.wav"), scratch.path ("out.wav") });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find ("needs a sample rate of at least 4000 Hz (this one is 2000 Hz)"), std::string::npos) << result.output;
    // Only the input remains: the refusal came before either the picture or out.wav was created.
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "low.wav" }));
}

// The picture, the last file the run writes before its output, meets a full disk: the
// run fails with the reason and neither the picture nor the render's output is left.
TEST (RenderToolPlot, OnAFullDiskLeavesNoFile)
{
    // Mounting needs root, and the private namespace keeps the mount from the rest of the system.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small disk in a private mount namespace";

    ScratchFolder scratch;
    scratch.file ("disk").createDirectory();
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.5f), 48000.0, 24);
    // With sh -c, the first word after the script is $0, here the folder to mount on, and the
    // tool's command line follows as "$@". The status is saved before the listing overwrites $?,
    // and the listing must happen inside the namespace, because the mount is gone once it ends.
    // Code 99 tells a failed mount from a failed tool.
    const juce::String onFullDisk = "mount -t tmpfs -o size=4096 tmpfs \"$0\" || exit 99; \"$@\"; status=$?; "
                                    "echo \"left on disk: [$(ls -A \"$0\")]\"; exit $status";

    const auto result = runRenderToolThrough ({ "unshare", "-m", "sh", "-c", onFullDisk, scratch.path ("disk") },
                                              { "--plot", scratch.path ("disk/plot.png"), scratch.path ("in.wav"),
                                                scratch.path ("out.wav") });

    if (result.exitCode == 99)
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here: " << result.output;

    EXPECT_EQ (result.exitCode, 1) << result.output;
    const auto message = "cannot write " + scratch.path ("disk/plot.png").toStdString() + ": No space left on device";
    EXPECT_NE (result.output.find (message), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("left on disk: []"), std::string::npos) << result.output;
    // Seen from outside the namespace, disk is the plain empty folder. The render's output was to
    // go beside it, not on the small disk, so its absence shows that the failed picture also
    // stopped the render from leaving its result.
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "disk", "in.wav" }));
}
