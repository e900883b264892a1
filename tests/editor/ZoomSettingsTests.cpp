/*
 * Checks the parts that decide the editor's size without opening an editor: fitting a zoom to a
 * screen, turning a host's bounds into a whole step, deriving a scale from X11 settings, and
 * keeping the chosen zoom in a file. The first three run through tables of inputs and results. The
 * file tests share a fixture with a temporary path, and use a FIFO, a process limit and folder
 * permissions to provoke failures.
 */
#include "DesktopScale.h"
#include "EditorPreferences.h"
#include "ZoomConstrainer.h"
#include "ZoomSteps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
    // The expected window sizes are multiples of this: 460 x 656 at 2x, 690 x 984 at 3x and 920 x
    // 1312 at 4x.
    const juce::Rectangle<int> pictureAtOne { 230, 328 };
}

TEST (ZoomSteps, TheZoomShrinksUntilTheWindowFitsTheScreen)
{
    // On 1366 x 768, a wanted 3x needs 984 rows and does not fit, while 2x needs 656 and does.
    const struct
    {
        int wanted, width, height, zoom;
    } cases[] {
        { 4, 3840, 2160, 4 }, // 920 x 1312 fits
        { 4, 1920, 1080, 3 }, // 1312 high does not, 984 does
        { 2, 1920, 1080, 2 },
        { 3, 1366, 768, 2 },
        { 2, 1024, 600, 1 },
        { 2, 200, 200, 1 },     // smaller than 1x: still 1x
        { 9, 99999, 99999, 4 }, // beyond the steps
        { 0, 1920, 1080, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZoomSteps::fittingInto (c.wanted, { c.width, c.height }, pictureAtOne), c.zoom)
            << c.wanted << "x on " << c.width << " x " << c.height;
}

// What a host that resizes the window is given: a whole step however it drags, by the
// side it offers less, within the screen; a drag at the top or left keeps the other edge.
TEST (ZoomConstrainer, AHostsSizeBecomesTheNearestWholeStepThatFitsTheScreen)
{
    // A width of 345 is exactly 1.5 times 230 and rounds up to 2x; 344 stays at 1x. When the top
    // left is dragged, the bottom right stays put: 40 + 300 and 110 + 230 both end at 340, 60 +
    // 428 and 160 + 328 both at 488.
    const struct
    {
        juce::Rectangle<int> offered;
        bool stretchingTopLeft;
        juce::Rectangle<int> given;
    } cases[] {
        { { 0, 0, 230, 328 }, false, { 0, 0, 230, 328 } },
        { { 0, 0, 300, 428 }, false, { 0, 0, 230, 328 } },
        { { 0, 0, 344, 492 }, false, { 0, 0, 230, 328 } },   // just under 1.5x
        { { 0, 0, 345, 492 }, false, { 0, 0, 460, 656 } },   // 1.5x
        { { 0, 0, 921, 400 }, false, { 0, 0, 230, 328 } },   // wide and low: the height decides
        { { 0, 0, 5000, 5000 }, false, { 0, 0, 690, 984 } }, // 4x is taller than the screen
        { { 0, 0, 0, 0 }, false, { 0, 0, 230, 328 } },
        { { 0, 0, -50, 20 }, false, { 0, 0, 230, 328 } },
        { { 100, 100, 460, 656 }, false, { 100, 100, 460, 656 } },
        { { 40, 60, 300, 428 }, true, { 110, 160, 230, 328 } },
        { { -130, -170, 700, 1000 }, true, { -120, -154, 690, 984 } },
    };

    // The screen comes from a function, fixed here so that the results do not depend on the
    // machine running the test.
    ZoomConstrainer constrainer (pictureAtOne, [] { return juce::Rectangle<int> (1920, 1080); });

    for (const auto& c : cases)
    {
        // checkBounds changes the rectangle in place, so it works on a copy and the offered one
        // remains for the message.
        auto bounds = c.offered;
        // The four flags are top, left, bottom and right; each row drags either the top left or
        // the bottom right corner.
        constrainer.checkBounds (bounds, {}, {}, c.stretchingTopLeft, c.stretchingTopLeft, !c.stretchingTopLeft, !c.stretchingTopLeft);
        EXPECT_EQ (bounds, c.given) << c.offered.toString();
    }
}

TEST (DesktopScale, X11SettingsInTheOrderGtkTakesThem)
{
    // A resolution counts relative to 96, so 144 gives 1.5. An unusable value is passed over for
    // the next setting: GDK_SCALE 0 with a resolution of 192 gives 2.
    const struct
    {
        DesktopScale::X11Settings settings;
        double scale;
        const char* what;
    } cases[] {
        { {}, 1.0, "nothing set" },
        { { 2.0, {}, {} }, 2.0, "GDK_SCALE" },
        { { 2.0, 3, 96.0 }, 2.0, "GDK_SCALE over the rest" },
        { { {}, 2, 96.0 }, 2.0, "GNOME's factor over the resolution" },
        { { {}, 0, 192.0 }, 2.0, "GNOME's factor 0 means automatic" },
        { { {}, {}, 144.0 }, 1.5, "Xft.dpi" },
        { { 0.0, {}, 192.0 }, 2.0, "an unusable GDK_SCALE" },
        { { std::numeric_limits<double>::quiet_NaN(), {}, {} }, 1.0, "GDK_SCALE no number" },
        { { {}, {}, -96.0 }, 1.0, "a negative resolution" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DesktopScale::ofX11 (c.settings), c.scale) << c.what;
}

// Gives each test its own path, at which nothing exists until the test creates it. The folder
// member must stay declared before file, whose path is built from it.
class EditorPreferencesFile : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File file = folder.getFile().getChildFile ("Krellform").getChildFile ("Krellform.preferences");

    void TearDown() override
    {
        // A test may leave its folder read-only, which would stop the files inside from being
        // deleted, so write access is restored first.
        folder.getFile().setReadOnly (false, true);
        folder.getFile().deleteRecursively();
    }
};

TEST_F (EditorPreferencesFile, WrittenAndReadBackMakingItsFolder)
{
    // The empty choice is written over the stored 3, so it must replace the old zoom and not
    // merely leave it alone.
    for (auto zoom : { std::optional<int> (3), std::optional<int>() })
    {
        ASSERT_TRUE (writePreferences (file, { zoom }).wasOk());
        EXPECT_EQ (readPreferences (file).zoom, zoom);
    }
}

TEST_F (EditorPreferencesFile, WhatCannotBeReadIsNoPreference)
{
    const struct
    {
        const char* text;
        const char* what;
    } cases[] {
        { "<KRELLFORM_PREFERENCES zoom=\"2\"", "cut off" },
        { "<OTHER zoom=\"2\"/>", "another root" },
        { "<KRELLFORM_PREFERENCES zoom=\"5\"/>", "beyond the steps" },
        { "<KRELLFORM_PREFERENCES zoom=\"0\"/>", "below them" },
        { "<KRELLFORM_PREFERENCES zoom=\"2.5\"/>", "a fraction" },
        { "<KRELLFORM_PREFERENCES zoom=\"-2\"/>", "negative" },
        { "<KRELLFORM_PREFERENCES zoom=\"\"/>", "empty" },
        { "", "an empty file" },
    };

    // No writePreferences call runs in this test, so the folder has to be made by hand before text
    // can be put there.
    file.getParentDirectory().createDirectory();

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_FALSE (readPreferences (file).zoom) << c.what;
    }

    file.deleteFile();
    EXPECT_FALSE (readPreferences (file).zoom) << "no file";

    // File, folder and FIFO take turns at the same path, so each is deleted before the next is
    // made.
    file.createDirectory();
    EXPECT_FALSE (readPreferences (file).zoom) << "a folder";
    file.deleteFile();

    // A FIFO no one writes to would block a read forever.
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (readPreferences (file).zoom) << "a FIFO";
    file.deleteFile();

    // The zoom here is a valid step, so the padding is what must get the file refused.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString (" ", 100000) + "<KRELLFORM_PREFERENCES zoom=\"2\"/>"));
    EXPECT_FALSE (readPreferences (file).zoom) << "far larger than any written";
}

TEST_F (EditorPreferencesFile, AFolderThatCannotBeMadeIsNamed)
{
    // A file where the folder belongs: even root cannot make it.
    ASSERT_TRUE (folder.getFile().createDirectory());
    // Takes the place of the inner Krellform folder, the direct parent of the preferences file.
    ASSERT_TRUE (file.getParentDirectory().replaceWithText ("in the way"));

    const auto result = writePreferences (file, { 2 });
    EXPECT_FALSE (result.wasOk());
    EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName()));
    EXPECT_FALSE (readPreferences (file).zoom);
}

namespace
{
    // Writes fail past a few bytes while it lives, for root too, as on a full disk.
    struct FileSizeLimit
    {
        // The limit applies to the whole process, so an instance should live only as long as the
        // write under test.
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &old);
            // Must come before the limit is lowered: by default SIGXFSZ ends the process, whereas
            // with the signal ignored the write just returns an error.
            previousHandler = signal (SIGXFSZ, SIG_IGN);
            rlimit limited = old;
            // Only the soft limit is lowered. The hard one stays, so the destructor can raise the
            // soft limit again without special rights.
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            // Undone in reverse order, so the signal stays ignored for as long as the small limit
            // is in force.
            setrlimit (RLIMIT_FSIZE, &old);
            signal (SIGXFSZ, previousHandler);
        }

        rlimit old {};
        void (*previousHandler) (int) = nullptr;
    };
}

TEST_F (EditorPreferencesFile, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    // The file holds 2 and the failing writes try 4, so reading 2 afterwards shows that the old
    // contents survived whole.
    ASSERT_TRUE (writePreferences (file, { 2 }).wasOk());

    const auto writeFails = [this] {
        const auto result = writePreferences (file, { 4 });
        EXPECT_FALSE (result.wasOk());
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
    };

    {
        // Eight bytes cannot hold even the root element's name. The block ends the limit before
        // the file is read back.
        const FileSizeLimit fullDisk { 8 };
        writeFails();
    }
    EXPECT_EQ (readPreferences (file).zoom, 2) << "after a full disk";

    // Root writes into a read-only folder.
    if (geteuid() != 0)
    {
        // Mode 0500 allows reading and entering the folder but not creating or renaming files in
        // it. The preferences file keeps its own permissions.
        ASSERT_EQ (chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0500), 0);
        writeFails();
        EXPECT_EQ (readPreferences (file).zoom, 2) << "after a read-only folder";
    }
}
