// Which plug-in the tool hosts: exactly the one --plugin names, whatever copies are
// installed; without --plugin, the first VST3 of its search order, wherever it is called
// from and through whatever link. Installed copies live in the user's folders of a home
// of the test's own and, in a private mount namespace, in the system's folders.

#include "BuiltPlugins.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    enum class Deliverable
    {
        vst3,
        vst2,
        lv2
    };

    juce::File builtFile (Deliverable deliverable)
    {
        switch (deliverable)
        {
            case Deliverable::vst3:
                return builtVst3();
            case Deliverable::vst2:
                return builtVst2();
            case Deliverable::lv2:
                break;
        }

        return juce::File (KRELLFORM_BUILT_LV2);
    }

    const char* folderName (Deliverable deliverable)
    {
        switch (deliverable)
        {
            case Deliverable::vst3:
                return "vst3";
            case Deliverable::vst2:
                return "vst";
            case Deliverable::lv2:
                break;
        }

        return "lv2";
    }

    // A file in place of another: a hard link where the file system allows, a copy otherwise.
    void placeFile (const juce::File& source, const juce::File& destination)
    {
        destination.getParentDirectory().createDirectory();

        if (link (source.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        {
            ASSERT_TRUE (source.copyFileTo (destination)) << destination.getFullPathName();
        }
    }

    // A copy of the deliverable in folder, as an installer leaves it; a broken one looks
    // the same to a host that reads its name, URI and description, but its code is not a
    // library, so that hosting it fails.
    void installCopy (Deliverable deliverable, const juce::File& folder, bool broken)
    {
        const auto built = builtFile (deliverable);
        const auto copy = folder.getChildFile (built.getFileName());
        juce::Array<juce::File> files;

        if (built.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (built, true, "*", juce::File::findFiles))
                files.add (entry.getFile());
        else
            files.add (built);

        for (const auto& file : files)
        {
            const auto target = built.isDirectory() ? copy.getChildFile (file.getRelativePathFrom (built)) : copy;

            if (broken && file.hasFileExtension ("so"))
            {
                target.getParentDirectory().createDirectory();
                ASSERT_TRUE (target.replaceWithText ("not a library\n")) << target.getFullPathName();
            }
            else
            {
                placeFile (file, target);
            }
        }
    }

    // A home and a stage of system folders (see WithPluginFolders.sh) of the test's own.
    struct Machine
    {
        explicit Machine (const ScratchFolder& scratch)
            : home (scratch.file ("home")), stage (scratch.file ("stage"))
        {
            home.createDirectory();
            stage.createDirectory();
        }

        juce::File userFolder (Deliverable deliverable) const
        {
            return home.getChildFile ("." + juce::String (folderName (deliverable)));
        }

        // Where the tool sees it inside the namespace, and where the test puts it.
        static juce::File systemFolder (const char* lib, Deliverable deliverable)
        {
            return juce::File (lib).getChildFile (folderName (deliverable));
        }
        juce::File stagedFolder (const char* lib, Deliverable deliverable) const
        {
            return stage.getChildFile (juce::String (lib).substring (1)).getChildFile (folderName (deliverable));
        }

        // The tool's command line started on this machine, in folder, with environment
        // settings ("PATH=...") before it.
        std::vector<juce::String> launcher (const juce::File& folder, const std::vector<juce::String>& settings = {}) const
        {
            std::vector<juce::String> words { "sh", KRELLFORM_WITH_PLUGIN_FOLDERS, stage.getFullPathName(), "env", "-C",
                                              folder.getFullPathName(), "HOME=" + home.getFullPathName() };
            words.insert (words.end(), settings.begin(), settings.end());
            return words;
        }

        juce::File home, stage;
    };

    constexpr auto systemLib = "/usr/lib";
    constexpr auto localSystemLib = "/usr/local/lib";

    bool canStageSystemFolders()
    {
        return geteuid() == 0;
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    class RenderToolNamedPlugin : public testing::TestWithParam<Deliverable>
    {
    };
}

// Broken copies of every deliverable sit in every folder a host looks in, so hosting any
// of them instead of the one named fails the render or changes its bytes.
TEST_P (RenderToolNamedPlugin, HostsExactlyThatOneWhateverIsInstalled)
{
    if (!canStageSystemFolders())
        GTEST_SKIP() << "needs root to stage the system's plug-in folders in a private mount namespace";

    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 44100.0, 24);
    const std::vector<juce::String> render { "--plugin", builtFile (GetParam()).getFullPathName(),
                                             "--set", "drive=12",
                                             "--format", "float",
                                             scratch.path ("in.wav") };

    auto reference = render;
    reference.push_back (scratch.path ("reference.wav"));
    ASSERT_EQ (runRenderTool (reference).exitCode, 0);

    const Machine machine (scratch);

    for (const auto deliverable : { Deliverable::vst3, Deliverable::vst2, Deliverable::lv2 })
    {
        installCopy (deliverable, machine.userFolder (deliverable), true);
        installCopy (deliverable, machine.stagedFolder (systemLib, deliverable), true);
        installCopy (deliverable, machine.stagedFolder (localSystemLib, deliverable), true);
    }

    auto amongCopies = render;
    amongCopies.push_back (scratch.path ("among-copies.wav"));
    const auto result = runRenderToolThrough (machine.launcher (scratch.file ("")), amongCopies);

    ASSERT_NE (result.exitCode, 77) << "could not stage the system's plug-in folders: " << result.output;
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (bytesOf (scratch.file ("among-copies.wav")) == bytesOf (scratch.file ("reference.wav")));
}

INSTANTIATE_TEST_SUITE_P (Deliverables, RenderToolNamedPlugin,
                          testing::Values (Deliverable::vst3, Deliverable::vst2, Deliverable::lv2),
                          [] (const auto& param) { return std::string (folderName (param.param)); });

namespace
{
    // Places a Krellform.vst3 may be found without --plugin.
    enum class Place
    {
        besideTheTool,
        userFolder,
        systemFolder,
        localSystemFolder
    };

    // How the user starts the tool, installed in prefix/bin: by its path, through a link
    // in another folder, or by its name from PATH.
    enum class Call
    {
        byPath,
        throughLink,
        byNameOnPath
    };

    struct DefaultCase
    {
        const char* name;
        std::vector<Place> installedIn;
        Call call;
        Place expected;
    };

    void PrintTo (const DefaultCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    // A copy of the tool installed in prefix/bin, on a machine of the test's own.
    class InstalledTool : public testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!canStageSystemFolders())
                GTEST_SKIP() << "needs root to stage the system's plug-in folders in a private mount namespace";

            placeFile (juce::File (KRELLFORM_RENDER_TOOL_BINARY), tool);
            ASSERT_TRUE (tool.setExecutePermission (true));
            elsewhere.createDirectory();
        }

        // Where the case's place is on disk, and where the tool sees it.
        juce::File stagedVst3Folder (Place place) const
        {
            switch (place)
            {
                case Place::besideTheTool:
                    return prefix.getChildFile ("lib/vst3");
                case Place::userFolder:
                    return machine.userFolder (Deliverable::vst3);
                case Place::systemFolder:
                    return machine.stagedFolder (systemLib, Deliverable::vst3);
                case Place::localSystemFolder:
                    break;
            }

            return machine.stagedFolder (localSystemLib, Deliverable::vst3);
        }
        juce::File seenVst3Folder (Place place) const
        {
            if (place == Place::systemFolder)
                return Machine::systemFolder (systemLib, Deliverable::vst3);

            if (place == Place::localSystemFolder)
                return Machine::systemFolder (localSystemLib, Deliverable::vst3);

            return stagedVst3Folder (place);
        }

        // The tool run from an unrelated folder with these arguments, called as the case says.
        ToolResult runTool (Call call, const std::vector<juce::String>& arguments) const
        {
            if (call == Call::byNameOnPath)
                return runToolCopyThrough (machine.launcher (elsewhere, { "PATH=" + tool.getParentDirectory().getFullPathName()
                                                                          + ":/usr/bin:/bin" }),
                                           tool.getFileName(), arguments);

            auto program = tool;

            if (call == Call::throughLink)
            {
                program = scratch.file ("links/krellform-render");
                program.getParentDirectory().createDirectory();
                // Relative, as a package manager's alternatives or a user's ~/bin link often are.
                EXPECT_TRUE (juce::File::createSymbolicLink (program, "../prefix/bin/krellform-render", true));
            }

            return runToolCopyThrough (machine.launcher (elsewhere), program.getFullPathName(), arguments);
        }

        ScratchFolder scratch;
        Machine machine { scratch };
        juce::File prefix = scratch.file ("prefix");
        juce::File tool = prefix.getChildFile ("bin/krellform-render");
        juce::File elsewhere = scratch.file ("elsewhere");
    };

    class RenderToolDefaultPlugin : public InstalledTool, public testing::WithParamInterface<DefaultCase>
    {
    };

    class RenderToolWithoutPlugin : public InstalledTool
    {
    };
}

TEST_P (RenderToolDefaultPlugin, HostsTheFirstInItsSearchOrder)
{
    const auto& testCase = GetParam();

    if (testCase.call == Call::byNameOnPath && toolRunsUnderAnEmulator())
        GTEST_SKIP() << "the emulator starts a program by its path, not by its name";

    for (const auto place : testCase.installedIn)
        installCopy (Deliverable::vst3, stagedVst3Folder (place), false);

    const auto result = runTool (testCase.call, { "--info" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto expected = seenVst3Folder (testCase.expected).getChildFile ("Krellform.vst3");
    EXPECT_NE (result.output.find ("File:         " + expected.getFullPathName().toStdString() + "\n"), std::string::npos)
        << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    Places, RenderToolDefaultPlugin,
    testing::Values (
        DefaultCase { "BesideTheToolBeforeAnyOther", { Place::besideTheTool, Place::userFolder, Place::systemFolder, Place::localSystemFolder }, Call::byPath, Place::besideTheTool },
        DefaultCase { "BesideTheToolALinkLeadsTo", { Place::besideTheTool, Place::userFolder }, Call::throughLink, Place::besideTheTool },
        DefaultCase { "BesideTheToolFoundOnPath", { Place::besideTheTool, Place::userFolder }, Call::byNameOnPath, Place::besideTheTool },
        DefaultCase { "UserFolderBeforeTheSystems", { Place::userFolder, Place::systemFolder, Place::localSystemFolder }, Call::byNameOnPath, Place::userFolder },
        DefaultCase { "UsrLocalLibBeforeUsrLib", { Place::systemFolder, Place::localSystemFolder }, Call::throughLink, Place::localSystemFolder },
        DefaultCase { "UsrLibLast", { Place::systemFolder }, Call::byPath, Place::systemFolder }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST_F (RenderToolWithoutPlugin, NamesEveryPlaceLookedIn)
{
    ScratchFolder output;
    const auto result = runTool (Call::byPath, { output.path ("out.wav") });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    const auto message = "no Krellform.vst3 found (looked for " + prefix.getFullPathName() + "/lib/vst3/Krellform.vst3, "
                         + machine.home.getFullPathName()
                         + "/.vst3/Krellform.vst3, /usr/local/lib/vst3/Krellform.vst3, /usr/lib/vst3/Krellform.vst3)";
    EXPECT_NE (result.output.find (message.toStdString()), std::string::npos) << result.output;
    EXPECT_TRUE (output.fileNames().isEmpty());
}

TEST (RenderToolHelp, NamesThePlacesInTheOrderSearched)
{
    const auto result = runRenderTool ({ "--help" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    size_t previous = 0;

    for (const auto* place : { "lib/vst3 beside the bin folder", "~/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3" })
    {
        const auto at = result.output.find (place);
        ASSERT_NE (at, std::string::npos) << place << " missing from:\n"
                                          << result.output;
        EXPECT_GT (at, previous) << place << " out of order in:\n"
                                 << result.output;
        previous = at;
    }
}
