// --info shows who the hosted plug-in is and the parameter IDs --set takes, in the
// plug-in's own units.

#include "HostedPlugin.h"
#include "RenderToolRun.h"

#include <gtest/gtest.h>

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
    "0      mix          Mix           0 to 100            50.0000000\n",
    "1      gainin       Gain in       -50 to 50           0.0000000\n",
    "2      gainout      Gain out      -50 to 50           0.0000000\n",
    "3      drive        Drive         0 to 50             0.0000000\n",
    "4      drive2       Drive 2       0 to 50             0.0000000\n",
    "5      tone         Tone          0 to 20000          20\n",
    "6      tonepost     Tone Post     1 to 20000          20000\n",
    "7      symmetry     Symmetry      0 to 100            50.0000000\n",
    "8      filtermode   Filter Mode   0 to 2              0\n",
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
        EXPECT_NE (result.output.find (line), std::string::npos) << "missing: " << line << "in:\n" << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    Deliverables, PluginInfo,
    testing::Values (InfoCase { "Vst3", HostedPlugin::builtVst3,
                                withParameterRows ({ "Name:         Krellform\n", "Vendor:       tarnwicksound\n",
                                                     "Version:      1.3\n", "Format:       VST3\n",
                                                     "Category:     Fx\n", "Channels:     2 in, 2 out\n" }) },
                     InfoCase { "Vst2", HostedPlugin::builtVst2,
                                withParameterRows ({ "Name:         Krellform\n", "Vendor:       tarnwicksound\n",
                                                     "Format:       VST\n", "Unique ID:    487a766b\n",
                                                     "Channels:     2 in, 2 out\n" }) }),
    [] (const auto& param) { return std::string (param.param.name); });
