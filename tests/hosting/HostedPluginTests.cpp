// The hosting library on the built deliverables: each format loads as itself, files it
// cannot host are refused by name, and the LV2 host's scratch folder comes and goes with
// the plug-in.

#include "BuiltPlugins.h"
#include "HostedPlugin.h"
#include "HostingError.h"

#include <gtest/gtest.h>

namespace
{
    // Each parameter carries a function that finds the built file, not the path itself, so the
    // path is looked up when a test body calls path() and not while the suites are being
    // registered.
    class HostedFormat : public testing::TestWithParam<BuiltDeliverable>
    {
    protected:
        // As a fixture member this is made before the test body and destroyed after it, so JUCE is
        // still running when a plug-in local to the body is torn down.
        juce::ScopedJuceInitialiser_GUI framework;
    };

    // A file made in a scratch folder (or none), and the message it is refused with, where
    // "@" stands for its path.
    struct RefusalCase
    {
        const char* name;
        const char* fileName;
        // A plain function pointer, so the lambdas in the rows below can capture nothing and get
        // the target path as their argument. Null means nothing is made at that path.
        void (*make) (const juce::File&);
        const char* lv2Uri;
        const char* message;
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // RefusalCase. Without it a failing row would be printed as raw bytes.
    void PrintTo (const RefusalCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RefusedFile : public testing::TestWithParam<RefusalCase>
    {
    protected:
        juce::ScopedJuceInitialiser_GUI framework;
        // TemporaryFile only chooses a free path here; the test turns that path into a folder.
        // Being declared after the framework, it is destroyed first.
        juce::TemporaryFile scratch;
    };
}

TEST_P (HostedFormat, LoadsTheBuiltPluginThroughItsFormatAndTakesStereo)
{
    HostedPlugin plugin (GetParam().path(), 48000.0, 256);

    EXPECT_EQ (plugin.getDescription().pluginFormatName, GetParam().formatName);
    EXPECT_EQ (plugin.getDescription().name, "Krellform");
    EXPECT_NO_THROW (plugin.prepare (2, 48000.0, 256));
    // Released first, so that the refusal below concerns the channel count and not a plug-in still
    // prepared.
    plugin.release();

    // A try block rather than EXPECT_THROW, because the message is checked as well. The line after
    // prepare runs only if nothing was thrown.
    try
    {
        plugin.prepare (3, 48000.0, 256);
        ADD_FAILURE() << "three channels were taken";
    }
    catch (const HostingError& error)
    {
        EXPECT_STREQ (error.what(), "the plug-in does not process audio with 3 channels (it takes mono or stereo)");
    }
}

// The lambda turns the short name into the end of the test's name, where GoogleTest takes only
// letters, digits and underscores, and no name twice.
INSTANTIATE_TEST_SUITE_P (BuiltDeliverables, HostedFormat,
                          testing::Values (BuiltDeliverable { "Vst3", &builtVst3, "VST3" }, BuiltDeliverable { "Vst2", &builtVst2, "VST" },
                                           BuiltDeliverable { "Lv2", &builtLv2, "LV2" }, BuiltDeliverable { "Clap", &builtClap, "CLAP" }),
                          [] (const auto& instance) { return std::string (instance.param.name); });

TEST_P (RefusedFile, ThrowsAHostingErrorNamingTheFile)
{
    // Made for each row, so in the rows that make nothing it is the file alone that is missing,
    // not its folder.
    scratch.getFile().createDirectory();
    const auto file = scratch.getFile().getChildFile (GetParam().fileName);

    if (GetParam().make != nullptr)
        GetParam().make (file);

    HostingOptions options;
    options.lv2Uri = GetParam().lv2Uri;

    try
    {
        HostedPlugin plugin (file, 48000.0, 512, options);
        ADD_FAILURE() << "it loaded";
    }
    catch (const HostingError& error)
    {
        // The row's message is completed with the real path: "plug-in not found: @" becomes that
        // text followed by the scratch folder's path and none.vst3.
        EXPECT_EQ (juce::String (error.what()), juce::String (GetParam().message).replace ("@", file.getFullPathName()));
    }

    // TemporaryFile's destructor can delete a file or an empty folder but not a full one. By
    // default deleteRecursively removes symbolic links without following them, so the built
    // plug-ins that some rows link to stay in place.
    scratch.getFile().deleteRecursively();
}

// Two rows link to real builds instead of making a dud. The LV2 bundle is whole, so only the URI
// asked for can be the reason for its refusal; the VST2 library under a .clap name must get the
// CLAP message, not the general one the text file gets.
INSTANTIATE_TEST_SUITE_P (
    NoPlugin, RefusedFile,
    testing::Values (
        RefusalCase { "Missing", "none.vst3", nullptr, "", "plug-in not found: @" },
        RefusalCase { "TextFile", "notes.so", [] (const juce::File& file) { file.replaceWithText ("not a plug-in\n"); }, "",
                      "cannot load plug-in @: not a VST3 bundle, VST2 library, LV2 bundle or CLAP module that loads on this system" },
        RefusalCase { "EmptyVst3Bundle", "Empty.vst3", [] (const juce::File& file) { file.createDirectory(); }, "",
                      "cannot load plug-in @: not a VST3 bundle, VST2 library, LV2 bundle or CLAP module that loads on this system" },
        RefusalCase { "EmptyLv2Bundle", "Empty.lv2", [] (const juce::File& file) { file.createDirectory(); }, "",
                      "cannot load plug-in @: no LV2 plug-in in it that loads on this system" },
        RefusalCase { "Lv2BundleWithoutTheUri", "Krellform.lv2",
                      [] (const juce::File& file) { juce::File (builtLv2()).createSymbolicLink (file, true); },
                      "urn:tarnwicksound:none",
                      "cannot load plug-in @: no LV2 plug-in urn:tarnwicksound:none in it that loads on this system" },
        RefusalCase { "MissingClapModule", "none.clap", nullptr, "", "plug-in not found: @" },
        RefusalCase { "Vst2LibraryAsClapModule", "Krellform.clap",
                      [] (const juce::File& file) { juce::File (builtVst2()).createSymbolicLink (file, true); }, "",
                      "cannot load plug-in @: not a CLAP module of a version this host knows" }),
    [] (const auto& instance) { return std::string (instance.param.name); });

TEST (HostedLv2, ScratchFolderIsToldOfAndGoesWithThePluginLeavingTheBundle)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // Declared before the plug-in because the callbacks write to them by reference, the second one
    // while the plug-in is being destroyed. A default File means "not told yet".
    juce::File made, removed;
    HostingOptions options;
    options.scratchFolderMade = [&] (const juce::File& folder) {
        EXPECT_FALSE (folder.exists()) << "told before it is made";
        made = folder;
    };
    options.scratchFolderRemoved = [&] (const juce::File& folder) {
        EXPECT_FALSE (folder.exists()) << "told after it is removed";
        removed = folder;
    };

    {
        // The inner scope ends the plug-in's life before the checks that follow, which look at
        // what its destructor left behind.
        HostedPlugin plugin (builtLv2(), 48000.0, 512, options);
        ASSERT_NE (made, juce::File());
        EXPECT_TRUE (made.isDirectory());
        EXPECT_EQ (removed, juce::File());
    }

    EXPECT_EQ (removed, made);
    EXPECT_FALSE (made.exists());
    // Clearing the scratch folder must not reach through to the built bundle, which the other
    // tests load too.
    EXPECT_TRUE (juce::File (builtLv2()).getChildFile ("manifest.ttl").existsAsFile());
}

TEST (HostedLv2, ScratchFolderGoesWhenTheBundleDoesNotLoad)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::TemporaryFile scratch;
    const auto bundle = scratch.getFile().getChildFile ("Empty.lv2");
    bundle.createDirectory();
    juce::File made, removed;
    HostingOptions options;
    options.scratchFolderMade = [&] (const juce::File& folder) { made = folder; };
    options.scratchFolderRemoved = [&] (const juce::File& folder) { removed = folder; };

    // A constructor that throws never gets its own destructor run, so the folder has to be
    // removed, and its removal told, while the failed construction unwinds.
    EXPECT_THROW (HostedPlugin (bundle, 48000.0, 512, options), HostingError);

    ASSERT_NE (made, juce::File());
    EXPECT_EQ (removed, made);
    EXPECT_FALSE (made.exists());
    EXPECT_TRUE (bundle.isDirectory());
    scratch.getFile().deleteRecursively();
}
