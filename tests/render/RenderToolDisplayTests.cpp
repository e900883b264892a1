// A render opens no X display connection, whatever DISPLAY says and whichever format it
// hosts: the framework in the tool and in each plug-in would otherwise connect to it (or
// to :0) as their message threads start, and fail the render when that display went away.

#include "BuiltPlugins.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    struct DisplayCase
    {
        const char* name;
        std::vector<juce::String> environment; // before the tool, through env(1)
    };

    void PrintTo (const DisplayCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    // Unset, the display of a desktop, one that nobody runs, and one named by its host.
    const std::vector<DisplayCase> displays {
        { "Unset", { "env", "-u", "DISPLAY" } },
        { "Desktop", { "env", "DISPLAY=:0" } },
        { "NobodyRunsIt", { "env", "DISPLAY=:4242" } },
        { "OverTcp", { "env", "DISPLAY=localhost:0" } },
    };

    // The connect() calls strace recorded that reach for an X server: its sockets by path
    // or in the abstract namespace, or its TCP ports from 6000.
    juce::StringArray displayConnections (const juce::File& straceLog)
    {
        juce::StringArray found;

        for (const auto& line : juce::StringArray::fromLines (straceLog.loadFileAsString()))
            if (line.contains ("connect(") && (line.contains (".X11-unix") || line.contains ("htons(60")))
                found.add (line);

        return found;
    }

    class RenderToolDisplay : public testing::TestWithParam<std::tuple<BuiltDeliverable, DisplayCase>>
    {
    };
}

TEST_P (RenderToolDisplay, OpensNoConnection)
{
    if (toolRunsUnderAnEmulator())
        GTEST_SKIP() << "strace would trace the emulator";

    const auto& [plugin, display] = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.5f), 48000.0, 24);

    auto launcher = display.environment;
    launcher.insert (launcher.end(), { "strace", "-f", "-qq", "-e", "trace=connect", "-o", scratch.path ("connect.log") });
    const auto result = runRenderToolThrough (launcher, { "--plugin", plugin.path(), "--info", "--plot", scratch.path ("plot.png"),
                                                          scratch.path ("in.wav"), scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (scratch.file ("connect.log").existsAsFile()) << "strace wrote no log: " << result.output;
    EXPECT_EQ (displayConnections (scratch.file ("connect.log")).joinIntoString ("\n"), "");
    EXPECT_EQ (readAudioFile (scratch.file ("out.wav")).audio.getNumSamples(), 3000);
}

INSTANTIATE_TEST_SUITE_P (FormatsAndDisplays, RenderToolDisplay,
                          testing::Combine (testing::ValuesIn (builtPluginFormats()), testing::ValuesIn (displays)),
                          [] (const auto& param) {
                              return std::string (std::get<0> (param.param).name) + std::get<1> (param.param).name;
                          });
