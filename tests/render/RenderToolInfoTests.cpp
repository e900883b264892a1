// --info shows who the hosted plug-in is and the parameter IDs --set takes, in the
// plug-in's own units.

#include "BuiltPlugins.h"
#include "KrellformIdentity.h"
#include "RenderToolRun.h"
#include "StateBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace
{
    struct InfoCase
    {
        const char* name;
        juce::String (*plugin)();
        std::vector<const char*> expectedLines;
    };

    void PrintTo (const InfoCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class PluginInfo : public testing::TestWithParam<InfoCase>
    {
    };

    // The parameter rows are the same through both deliverables.
    const std::vector<const char*> parameterRows {
        "Index  ID           Name          Range               Value\n",
        "0      mix          Mix           0 to 100 %          50.00 %\n",
        "1      gainin       Gain in       -50 to 50 dB        0.00 dB\n",
        "2      gainout      Gain out      -50 to 50 dB        0.00 dB\n",
        "3      drive        Drive         0 to 50 dB          0.00 dB\n",
        "4      drive2       Drive 2       0 to 50 dB          0.00 dB\n",
        "5      tone         Tone          0 to 20000 Hz       20 Hz\n",
        "6      tonepost     Tone Post     1 to 20000 Hz       20000 Hz\n",
        "7      symmetry     Symmetry      0 to 100 %          50.00 %\n",
        "8      filtermode   Filter Mode   0 to 2              0 (Legacy filter)\n",
        "\nfiltermode: 0 Legacy filter, 1 6dB/octave, 2 12dB/octave\n",
    };

    std::vector<const char*> withParameterRows (std::vector<const char*> identity)
    {
        identity.insert (identity.end(), parameterRows.begin(), parameterRows.end());
        return identity;
    }
}

TEST_P (PluginInfo, ShowsIdentityAndParameterTable)
{
    const auto& testCase = GetParam();
    const auto result = runRenderTool ({ "--info", "--plugin", testCase.plugin() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const auto* line : testCase.expectedLines)
        EXPECT_NE (result.output.find (line), std::string::npos) << "missing: " << line << "in:\n"
                                                                 << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    Deliverables, PluginInfo,
    testing::Values (InfoCase { "Vst3", builtVst3,
                                withParameterRows ({ "Name:         Krellform\n", "Vendor:       tarnwicksound\n",
                                                     "Version:      1.3\n", "Format:       VST3\n",
                                                     "Category:     Fx\n", "Channels:     2 in, 2 out\n" }) },
                     InfoCase { "Vst2", builtVst2,
                                withParameterRows ({ "Name:         Krellform\n", "Vendor:       tarnwicksound\n",
                                                     "Format:       VST\n", "Unique ID:    487a766b\n",
                                                     "Channels:     2 in, 2 out\n" }) }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // The number that starts the Value column of the parameter row with this ID; NaN without one.
    double shownValue (const std::string& output, const std::string& id)
    {
        std::istringstream lines (output);
        auto valueColumn = std::string::npos;

        for (std::string line; std::getline (lines, line);)
        {
            std::istringstream words (line);
            std::string index, key;
            words >> index >> key;

            if (index == "Index")
                valueColumn = line.find ("Value");
            else if (key == id && valueColumn < line.size())
                return std::stod (line.substr (valueColumn));
        }

        return std::numeric_limits<double>::quiet_NaN();
    }

    struct ShownSettingsCase
    {
        const char* name;
        juce::String (*plugin)();
        std::vector<std::pair<const char*, double>> expected;
    };

    void PrintTo (const ShownSettingsCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class PluginInfoAfterSettings : public testing::TestWithParam<ShownSettingsCase>
    {
    };
}

// The state sets mix, tone and drive; --set then changes drive and filtermode.
TEST_P (PluginInfoAfterSettings, ShowsTheValuesTheRenderUses)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    const auto block = StateBlocks::withSettings ("mix=\"30\" gainin=\"0\" gainout=\"-6.5\" drive=\"40\" drive2=\"0\" "
                                                  "tone=\"440\" tonepost=\"20000\" symmetry=\"50\" filtermode=\"0\"");
    scratch.file ("settings.state").replaceWithData (block.getData(), block.getSize());

    const auto result = runRenderTool ({ "--info", "--plugin", testCase.plugin(), "--state", scratch.path ("settings.state"),
                                         "--set", "drive=12", "--set", "filtermode=2" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const auto& [id, value] : testCase.expected)
        EXPECT_NEAR (shownValue (result.output, id), value, 1.0e-4) << id << " in:\n"
                                                                    << result.output;

    // Without an input file nothing is rendered, not even the demonstration.
    EXPECT_EQ (result.output.find ("Wrote"), std::string::npos) << result.output;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "settings.state" }));
}

const std::vector<std::pair<const char*, double>> shownSettings {
    { "mix", 30.0 }, { "gainout", -6.5 }, { "drive", 12.0 }, { "tone", 440.0 }, { "filtermode", 2.0 }, { "symmetry", 50.0 }
};

INSTANTIATE_TEST_SUITE_P (Deliverables, PluginInfoAfterSettings,
                          testing::Values (ShownSettingsCase { "Vst3", builtVst3, shownSettings },
                                           ShownSettingsCase { "Vst2", builtVst2, shownSettings }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST (PluginInfo, WithInputAndOutputShowsTheValuesAndRenders)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);

    const auto result = runRenderTool ({ "--info", "--set", "drive2=7.5", scratch.path ("in.wav"), scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NEAR (shownValue (result.output, "drive2"), 7.5, 1.0e-4) << result.output;
    EXPECT_EQ (shapeOf (readAudioFile (scratch.file ("out.wav"))), (AudioFileShape { false, 24, 48000.0, 2, 2000 }));
}

TEST (RenderToolVersion, PrintsTheProductVersionAndLoadsNothing)
{
    // A plug-in that does not exist shows that nothing is loaded for it.
    const auto result = runRenderTool ({ "--version", "--plugin", "/nonexistent/Krellform.vst3" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output, "krellform-render (" KRELLFORM_PRODUCT_NAME ") " KRELLFORM_VERSION_TEXT "\n");
}
