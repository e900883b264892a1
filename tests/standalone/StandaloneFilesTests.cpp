/*
 * Tests how the standalone program handles its files: replacing one whole, reading and writing
 * settings, reading a saved state and parsing the paths given on the command line. Tests that
 * touch the disk work inside a ScratchFolder of their own, build the awkward file, link or mount
 * there, call one function and then look at both its result and what is left on disk. States come
 * from a real processor through savedState, so a reader that checks them sees genuine blocks. Two
 * tests may enter a mount namespace of their own, which the test process then stays in, and they
 * must unmount before their scratch folder is deleted.
 */
#include "KrellformAudioProcessor.h"
#include "ParameterSet.h"
#include "LiveStateFile.h"
#include "StandaloneCommandLine.h"
#include "StandaloneSettings.h"
#include "WholeFileWrite.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Owns a folder for the length of one test or one case. Hand it on by reference: the
    // destructor of a copy would delete the folder while the original is still in use.
    struct ScratchFolder
    {
        ScratchFolder()
        {
            // createTempFile only picks an unused name, so nothing is on disk until this call.
            folder.createDirectory();
        }

        ~ScratchFolder()
        {
            // A test may have left the folder read-only, and an ordinary user could not then
            // remove the entries in it.
            folder.setReadOnly (false, true);
            folder.deleteRecursively();
        }

        // Only builds a path: nothing is created, and a link of that name is not followed.
        juce::File operator/ (const char* name) const
        {
            return folder.getChildFile (name);
        }

        // Everything in the folder, links and hidden files included.
        juce::StringArray names() const
        {
            juce::StringArray result;
            for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                result.add (entry.getFileName());
            // Directory order is not fixed, so two listings can be compared only once sorted.
            result.sort (false);
            return result;
        }

        juce::File folder = juce::File::createTempFile ("krellform-standalone-test");
    };

    juce::MemoryBlock bytes (const char* text)
    {
        // The length comes from strlen, so the closing zero is not part of the block.
        return { text, std::strlen (text) };
    }

    // Takes the block from a live processor, so it is a whole state that the readers accept; the
    // tests for damage cut pieces off it.
    juce::MemoryBlock savedState (float drive)
    {
        KrellformAudioProcessor processor;
        floatParameterOf (processor, ParameterIndex::drive) = drive;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }
}

// Each kind of target: what the write leaves, and that a failed one leaves the old
// contents and no temporary file.
TEST (WholeFileWrite, LandsInTheRealFileOrNowhere)
{
    struct Case
    {
        const char* name;
        // Runs once per case, in that case's new folder, because the paths are not known when the
        // table is built. It sets up whatever the case needs and returns the path to write to.
        std::function<juce::File (const ScratchFolder&)> makeTarget;
        bool succeeds;
    };

    const Case cases[] = {
        { "a new file", [] (const ScratchFolder& s) { return s / "new"; }, true },
        { "an existing file",
          [] (const ScratchFolder& s) {
              (s / "old").replaceWithText ("old");
              return s / "old";
          },
          true },
        { "a chain of links, written into the file at its end",
          [] (const ScratchFolder& s) {
              (s / "real").replaceWithText ("old");
              (s / "real").createSymbolicLink (s / "middle", false);
              (s / "middle").createSymbolicLink (s / "link", false);
              // Two hops lie between this path and the contents: link, then middle, then real.
              // Both links must survive the write for the next reader to get there.
              return s / "link";
          },
          true },
        { "a link to a file not there yet",
          [] (const ScratchFolder& s) {
              (s / "later").createSymbolicLink (s / "dangling", false);
              // The link exists but its target does not, so the write has to create "later" and
              // leave the link pointing at it.
              return s / "dangling";
          },
          true },
        { "a folder",
          [] (const ScratchFolder& s) {
              (s / "folder").createDirectory();
              return s / "folder";
          },
          false },
        { "a FIFO",
          [] (const ScratchFolder& s) {
              // Nobody opens the other end, so a plain blocking open for writing would hang here
              // instead of failing.
              mkfifo ((s / "fifo").getFullPathName().toRawUTF8(), 0600);
              return s / "fifo";
          },
          false },
        { "a file in a folder that does not exist", [] (const ScratchFolder& s) { return (s / "missing").getChildFile ("file"); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        const auto target = c.makeTarget (scratch);
        // Taken after the target is set up and before the write, so any difference later is
        // something the write left behind.
        const auto before = scratch.names();
        const auto result = writeWholeFile (target, bytes ("new contents"));

        EXPECT_EQ (result.wasOk(), c.succeeds) << result.getErrorMessage();
        if (c.succeeds)
        {
            // Reads the file at the end of the links, which shows that the new contents went
            // there.
            EXPECT_EQ (linkTarget (target).loadFileAsString(), "new contents");
            // The expected answer is read from the case's name: of the cases that succeed, just
            // the two that write through links have "link" in theirs. A new case has to keep to
            // this.
            EXPECT_EQ (target.isSymbolicLink(), juce::String (c.name).contains ("link"));
        }
        else
        {
            EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName()));
            // Hidden entries are listed too, so a leftover temporary file would show up here.
            EXPECT_EQ (scratch.names(), before);
        }
    }
}

// A link's ".." after a link to another folder leads where the system says, not to the
// file that folding the text would name.
TEST (WholeFileWrite, FollowsLinksAsTheSystemDoes)
{
    ScratchFolder scratch;
    // The layout has two files called real. The system takes shortcut to deep/inner, and ".." from
    // there is deep, so the link ends at deep/real. Folding "shortcut/.." as text would give the
    // real at the top.
    const auto inner = (scratch / "deep").getChildFile ("inner");
    ASSERT_TRUE (inner.createDirectory());
    // The object is what the link points to, and the argument is where the link is made.
    ASSERT_TRUE (inner.createSymbolicLink (scratch / "shortcut", false));
    ASSERT_TRUE ((scratch / "deep").getChildFile ("real").replaceWithText ("old"));
    ASSERT_TRUE ((scratch / "real").replaceWithText ("unrelated"));
    // Made with the system call because the target has to stay relative, with its ".." unfolded; a
    // juce::File would put a full path there.
    ASSERT_EQ (symlink ("shortcut/../real", (scratch / "link").getFullPathName().toRawUTF8()), 0);

    const auto result = writeWholeFile (scratch / "link", bytes ("new contents"));

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ ((scratch / "deep").getChildFile ("real").loadFileAsString(), "new contents");
    EXPECT_EQ ((scratch / "real").loadFileAsString(), "unrelated");
    EXPECT_TRUE ((scratch / "link").isSymbolicLink());
}

TEST (WholeFileWrite, ReadOnlyFolderKeepsTheOldFile)
{
    ScratchFolder scratch;
    (scratch / "settings").replaceWithText ("old");
    // Not recursive, so the file inside stays writable. For an ordinary user, a write that opened
    // the old file in place would succeed and fail this test.
    scratch.folder.setReadOnly (true);

    // Root writes into a read-only folder, but not onto a read-only mount of it, made in a
    // mount namespace of this test's process only.
    const auto path = scratch.folder.getFullPathName().toStdString();
    // Mode bits do not hold root back, so root needs the mount below to be refused.
    const auto asRoot = geteuid() == 0;

    if (asRoot)
    {
        // The order matters. A new namespace comes first, then every mount in it is made private
        // so that nothing spreads back to the system. The folder is bound onto itself to become a
        // mount point, and only a second call can make it read-only, since the kernel ignores
        // MS_RDONLY on the first bind.
        if (unshare (CLONE_NEWNS) != 0 || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount (path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount (nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "cannot mount the folder read-only in a private mount namespace here";
    }

    EXPECT_TRUE (writeWholeFile (scratch / "settings", bytes ("new")).failed());
    EXPECT_EQ ((scratch / "settings").loadFileAsString(), "old");

    // The folder cannot be deleted while it is a mount point, so this has to come before the
    // scratch folder's destructor.
    if (asRoot)
        umount (path.c_str());
}

// A disk that fills up in the middle of the write: a small tmpfs, mounted in a mount
// namespace of this test's process only.
TEST (WholeFileWrite, FullDiskKeepsTheOldFile)
{
    ScratchFolder scratch;
    const auto disk = scratch / "disk";
    disk.createDirectory();
    const auto diskPath = disk.getFullPathName().toStdString();

    // Mounts are made private before the tmpfs is added, so the small disk is not seen outside
    // this process.
    if (unshare (CLONE_NEWNS) != 0 || mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount ("tmpfs", diskPath.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs in a private mount namespace here";

    const auto file = disk.getChildFile ("Krellform.settings");
    // Written while there is still room, so that there are old contents to lose.
    file.replaceWithText ("old");
    // 64 KiB of zeros, 65536 bytes, against the 16384 the tmpfs holds: the write has to run out of
    // space part of the way through.
    juce::MemoryBlock large (64 * 1024, true);

    const auto result = writeWholeFile (file, large);

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
    EXPECT_EQ (file.loadFileAsString(), "old");
    // Just the settings file: whatever part of the new contents reached the disk must be gone
    // again.
    EXPECT_EQ (disk.getNumberOfChildFiles (juce::File::findFiles), 1);
    // A mount point cannot be removed, so the disk goes before the scratch folder does.
    umount (diskPath.c_str());
}

// A file its user made private, or shared, keeps that mode through a replacement,
// written directly or through a link.
TEST (WholeFileWrite, KeepsTheFilesPermissions)
{
    // 0444 is the hard one: an ordinary user may not open such a file for writing, yet replacing
    // it must work and leave it read-only.
    for (const auto mode : { 0600, 0640, 0755, 0444 })
    {
        for (const auto throughLink : { false, true })
        {
            // Printed in octal, so a failure shows 640 and not 416.
            SCOPED_TRACE (testing::Message() << std::oct << mode << (throughLink ? " through a link" : ""));
            ScratchFolder scratch;
            const auto real = scratch / "settings";
            real.replaceWithText ("old");
            // Set afterwards with chmod, which the umask does not touch, so the file has exactly
            // this mode whatever the environment.
            chmod (real.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode));
            if (throughLink)
                real.createSymbolicLink (scratch / "link", false);

            ASSERT_TRUE (writeWholeFile (throughLink ? scratch / "link" : real, bytes ("new")).wasOk());

            struct stat written
            {};
            ASSERT_EQ (stat (real.getFullPathName().toRawUTF8(), &written), 0);
            // st_mode also holds the file type: a regular file with mode 0640 reads 0100640. The
            // mask keeps the permission, set-id and sticky bits.
            EXPECT_EQ (written.st_mode & 07777, static_cast<mode_t> (mode));
            EXPECT_EQ (real.loadFileAsString(), "new");
        }
    }
}

TEST (StandaloneSettings, WhatIsWrittenIsReadBack)
{
    ScratchFolder scratch;
    StandaloneSettings settings;
    // This and monoInput are the opposite of the defaults that the first-run test expects, so a
    // value that was never written or read cannot pass unnoticed.
    settings.inputMuted = false;
    settings.monoInput = true;
    settings.windowPosition = juce::Point<int> (12, 34);
    settings.stateFolder = scratch.folder;
    // Has to be a whole state, because readSettings drops a block that is not one and reports a
    // problem.
    settings.processorState = savedState (0.25f);
    settings.audioDevice = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\" audioDeviceRate=\"96000\"/>");

    // Into a folder not made yet, as on a first run.
    const auto file = (scratch / "Krellform").getChildFile ("Krellform.settings");
    // writeSettings has to make the missing parent folder itself.
    ASSERT_TRUE (writeSettings (file, settings).wasOk());
    const auto loaded = readSettings (file);

    EXPECT_TRUE (loaded.problem.isEmpty()) << loaded.problem;
    EXPECT_FALSE (loaded.settings.inputMuted);
    EXPECT_TRUE (loaded.settings.monoInput);
    EXPECT_EQ (loaded.settings.windowPosition, settings.windowPosition);
    EXPECT_EQ (loaded.settings.stateFolder, scratch.folder);
    EXPECT_EQ (loaded.settings.processorState, settings.processorState);
    ASSERT_NE (loaded.settings.audioDevice, nullptr);
    EXPECT_EQ (loaded.settings.audioDevice->getStringAttribute ("audioDeviceRate"), "96000");
}

// A missing file is no fault: there is no message, and the input starts muted with no device or
// sound chosen.
TEST (StandaloneSettings, FirstRunGivesDefaultsQuietly)
{
    ScratchFolder scratch;
    const auto loaded = readSettings (scratch / "none");

    EXPECT_TRUE (loaded.problem.isEmpty());
    EXPECT_TRUE (loaded.settings.inputMuted);
    EXPECT_FALSE (loaded.settings.monoInput);
    EXPECT_EQ (loaded.settings.audioDevice, nullptr);
    EXPECT_EQ (loaded.settings.processorState.getSize(), 0u);
}

// A damaged file gives the defaults and a message naming it, and is kept aside under a
// name that replaces no earlier one.
TEST (StandaloneSettings, DamagedFileGivesDefaultsAndIsKept)
{
    // The texts fail at different depths. Some are not XML, one stops inside the root tag, one
    // stops in the state after a complete device element, and one is well formed but has another
    // program's root.
    const char* damaged[] = {
        "",
        "not XML at all",
        "<KRELLFORM_STANDALONE inputMuted=\"0\"",
        "<KRELLFORM_STANDALONE inputMuted=\"0\"><DEVICESETUP deviceType=\"JACK\"/><STATE>VC2!",
        "<OTHER_PROGRAM inputMuted=\"0\"/>",
        "\x01\x02 binary",
    };

    ScratchFolder scratch;
    const auto file = scratch / "Krellform.settings";
    juce::StringArray keptTexts;

    for (const auto* text : damaged)
    {
        SCOPED_TRACE (text);
        // The previous round moved the file away, so each text starts as a new file under the same
        // name.
        file.replaceWithText (text);
        const auto loaded = readSettings (file);

        EXPECT_TRUE (loaded.problem.contains (file.getFullPathName())) << loaded.problem;
        EXPECT_TRUE (loaded.settings.inputMuted);
        // Holds even for the text whose device element is complete: nothing is salvaged from a
        // file that does not parse as a whole.
        EXPECT_EQ (loaded.settings.audioDevice, nullptr);
        EXPECT_FALSE (file.exists());
        keptTexts.add (text);
    }

    juce::StringArray foundTexts;
    // The pattern takes in whatever is added after "damaged" to keep the names apart.
    for (const auto& kept : scratch.folder.findChildFiles (juce::File::findFiles, false, "Krellform.settings.damaged*"))
        foundTexts.add (kept.loadFileAsString());
    keptTexts.sort (false);
    foundTexts.sort (false);
    // Compares contents and count, so a kept file that was overwritten by a later one would be
    // missed here. The names themselves are left open.
    EXPECT_EQ (foundTexts, keptTexts);
}

// Only the sound is lost when its block is damaged; the device set-up stays.
TEST (StandaloneSettings, DamagedSoundKeepsTheRest)
{
    ScratchFolder scratch;
    const auto file = scratch / "Krellform.settings";
    const auto valid = savedState (0.5f);
    // Half a state in MemoryBlock's own text form. It decodes without error, so only a check of
    // the state itself can turn it down.
    const auto truncated = juce::MemoryBlock (valid.getData(), valid.getSize() / 2).toBase64Encoding();

    for (const auto& state : { juce::String ("%%% not base64"), truncated, juce::String ("AAAA") })
    {
        SCOPED_TRACE (state);
        // Everything around the state is well formed, so a lost device or switch could not be
        // blamed on the XML.
        file.replaceWithText ("<KRELLFORM_STANDALONE monoInput=\"1\"><DEVICESETUP deviceType=\"ALSA\"/><STATE>" + state
                              + "</STATE></KRELLFORM_STANDALONE>");
        const auto loaded = readSettings (file);

        EXPECT_TRUE (loaded.problem.contains (file.getFullPathName())) << loaded.problem;
        EXPECT_EQ (loaded.settings.processorState.getSize(), 0u);
        EXPECT_TRUE (loaded.settings.monoInput);
        EXPECT_NE (loaded.settings.audioDevice, nullptr);
        // Unlike a file that does not parse, this one stays where it is and is not set aside.
        EXPECT_TRUE (file.existsAsFile());
    }
}

// A newer version's attributes and elements survive a save by this one; what this one
// knows is written once, and what it no longer has is gone.
TEST (StandaloneSettings, SaveKeepsWhatItDoesNotKnow)
{
    ScratchFolder scratch;
    const auto file = scratch / "Krellform.settings";
    // zoom and LATER stand for what a newer version might add; the other names are ones this
    // version reads and writes.
    file.replaceWithText ("<KRELLFORM_STANDALONE inputMuted=\"0\" windowX=\"5\" windowY=\"6\" zoom=\"2\">"
                          "<DEVICESETUP deviceType=\"ALSA\"/><LATER kind=\"new\"><DEEP/></LATER>"
                          "</KRELLFORM_STANDALONE>");
    auto settings = std::move (readSettings (file).settings);
    // An empty position has to remove windowX and windowY from the file, not leave the old 5 and 6
    // behind.
    settings.windowPosition.reset();
    settings.audioDevice = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\"/>");

    ASSERT_TRUE (writeSettings (file, settings).wasOk());
    // Parsed directly, because the settings type has no fields in which zoom or LATER could be
    // checked.
    const auto written = juce::parseXML (file);

    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("zoom"), "2");
    EXPECT_FALSE (written->hasAttribute ("windowX"));
    EXPECT_EQ (written->getStringAttribute ("inputMuted"), "0");
    ASSERT_NE (written->getChildByName ("LATER"), nullptr);
    EXPECT_EQ (written->getChildByName ("LATER")->getStringAttribute ("kind"), "new");
    EXPECT_NE (written->getChildByName ("LATER")->getChildByName ("DEEP"), nullptr);
    // LATER and one DEVICESETUP. If the new device had been added beside the old one there would
    // be three.
    EXPECT_EQ (written->getNumChildElements(), 2);
    EXPECT_EQ (written->getChildByName ("DEVICESETUP")->getStringAttribute ("deviceType"), "JACK");
}

// A settings file that is a link (to a file kept with the user's other configuration)
// stays a link: the damaged file it points to is set aside beside itself, and the next
// save writes through the link again.
TEST (StandaloneSettings, DamagedFileBehindALinkIsKeptBesideItself)
{
    ScratchFolder scratch;
    (scratch / "dotfiles").createDirectory();
    const auto real = (scratch / "dotfiles").getChildFile ("Krellform.settings");
    real.replaceWithText ("<KRELLFORM_STANDALONE inputMuted=\"0\"");
    const auto link = scratch / "Krellform.settings";
    real.createSymbolicLink (link, false);

    const auto loaded = readSettings (link);

    // The message gives the place where the damaged file is now, in the real file's folder and not
    // in the link's.
    EXPECT_TRUE (loaded.problem.contains (real.getSiblingFile ("Krellform.settings.damaged").getFullPathName()))
        << loaded.problem;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.getSiblingFile ("Krellform.settings.damaged").loadFileAsString(), "<KRELLFORM_STANDALONE inputMuted=\"0\"");

    // Setting the file aside has left the link dangling, so this save must create the real file
    // again through it.
    ASSERT_TRUE (writeSettings (link, loaded.settings).wasOk());
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (readSettings (real).problem.isEmpty());
}

// The state file the window saves is the bare block krellform-render takes; anything
// that holds no whole state is refused with the file's name.
TEST (LiveStateFile, ReadsWholeStatesAndRefusesTheRest)
{
    ScratchFolder scratch;
    const auto state = savedState (0.75f);
    const auto file = scratch / "sound.state";
    // Written as the bare bytes, with no XML or text form around them, and read back the same way.
    ASSERT_TRUE (writeWholeFile (file, state).wasOk());

    juce::MemoryBlock read;
    ASSERT_TRUE (readLiveState (file, read).wasOk());
    EXPECT_EQ (read, state);

    struct Case
    {
        const char* name;
        juce::MemoryBlock contents;
    };
    // The last case lacks only its final 8 bytes, so a check of the beginning alone would let it
    // through.
    const Case refused[] = {
        { "empty", {} },
        { "text", bytes ("drive=1") },
        { "truncated block", juce::MemoryBlock (state.getData(), state.getSize() - 8) },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        file.replaceWithData (c.contents.getData(), c.contents.getSize());
        // The same path is rewritten for every case, so a refusal can come only from the contents.
        const auto result = readLiveState (file, read);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
    }

    EXPECT_TRUE (readLiveState (scratch / "missing", read).getErrorMessage().contains ("not found"));
}

// A state file is read whole, so what is not a regular file of a state's size is refused
// before it is read, and nothing waits: --state on a FIFO nobody writes into comes back
// at once, before the window would open.
TEST (LiveStateFile, RefusesSpecialAndHugeFilesAtOnce)
{
    ScratchFolder scratch;
    (scratch / "folder").createDirectory();
    // With no writer, a blocking open for reading would wait for ever.
    mkfifo ((scratch / "fifo").getFullPathName().toRawUTF8(), 0600);
    (scratch / "sparse").create();
    // Gives the file a length of 8 GiB without storing any data, so the test needs no real space.
    // The shift is done in off_t because 8 << 30 does not fit in a 32-bit int.
    ASSERT_EQ (truncate ((scratch / "sparse").getFullPathName().toRawUTF8(), off_t { 8 } << 30), 0);

    struct Case
    {
        juce::File file;
        const char* reason;
    };
    // Each entry would hurt if it were simply read: the FIFO blocks, /dev/zero never ends, and the
    // sparse file would ask for 8 GiB of memory.
    const Case refused[] = {
        { scratch / "folder", "it is a directory" },
        { scratch / "fifo", "it must be a regular file, not a pipe, device or socket" },
        { juce::File ("/dev/zero"), "it must be a regular file, not a pipe, device or socket" },
        { scratch / "sparse", "it is larger than the 16 MiB a state file may hold" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        juce::MemoryBlock read;
        const auto result = readLiveState (c.file, read);
        // The whole message is compared, so a refusal for the wrong reason fails as well.
        EXPECT_EQ (result.getErrorMessage(), "cannot read state file " + c.file.getFullPathName() + ": " + c.reason);
    }
}

// --state and --settings name what the system makes of the path: ".." after a link
// leads out of the folder the link points into, and "~" is part of a name.
TEST (StandaloneCommandLine, PathsMeanWhatTheSystemMakesOfThem)
{
    ScratchFolder scratch;
    (scratch / "real/sub").createDirectory();
    // A relative target is resolved from the folder that holds the link, so this leads to real/sub
    // inside the scratch folder.
    ASSERT_EQ (symlink ("real/sub", (scratch / "link").getFullPathName().toRawUTF8()), 0);
    const auto here = juce::File::getCurrentWorkingDirectory().getFullPathName();

    // link leads to real/sub and ".." from there to real, so the state file is real/a.state;
    // folding the text would give a.state at the top. The file itself need not exist, only the
    // folders on the way.
    const auto parsed = parseStandaloneCommandLine (
        { "--state", (scratch / "link").getFullPathName() + "/../a.state", "--settings", "~x.settings" });
    EXPECT_EQ (parsed.error, "");
    EXPECT_EQ (parsed.options.stateFile, scratch / "real/a.state");
    // Built from a full path, since juce::File would take a leading "~" as a home folder.
    EXPECT_EQ (parsed.options.settingsFile, juce::File (here + "/~x.settings"));

    // With no folder "none" there is nothing for ".." to lead out of, so this is an error,
    // although folding the text would give a usable path.
    const auto missing = (scratch / "none").getFullPathName() + "/../a.state";
    EXPECT_EQ (parseStandaloneCommandLine ({ "--state", missing }).error,
               "cannot follow " + missing + ": No such file or directory");
}

TEST (StandaloneCommandLine, ParsesOptionsAndNamesWhatIsWrong)
{
    const auto here = juce::File::getCurrentWorkingDirectory();

    struct Case
    {
        // Entries fill these in order, and those left out keep their defaults: no help and no
        // quality. An empty optional expects that the option was not given.
        juce::StringArray arguments;
        juce::String error;
        std::optional<juce::File> state, settings;
        bool help = false;
        std::optional<Quality> quality = {};
    };

    // Covers relative and full paths, options in either order, and options whose value is missing
    // or wrong. "--stat" shows that shortened names are not accepted.
    const Case cases[] = {
        { {}, {}, {}, {} },
        { { "--state", "a.state" }, {}, here.getChildFile ("a.state"), {} },
        { { "--settings", "/tmp/s", "--state", "/x" }, {}, juce::File ("/x"), juce::File ("/tmp/s") },
        { { "-h" }, {}, {}, {}, true },
        { { "--state" }, "--state expects a file name", {}, {} },
        { { "--settings", "" }, "--settings expects a file name", {}, {} },
        { { "--stat", "x" }, "unknown argument '--stat'", {}, {} },
        { { "--quality", "high", "--state", "/x" }, {}, juce::File ("/x"), {}, false, Quality::high },
        { { "--quality", "legacy" }, {}, {}, {}, false, Quality::legacy },
        { { "--quality", "best" }, "--quality expects legacy or high", {}, {} },
        { { "--quality" }, "--quality expects legacy or high", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto parsed = parseStandaloneCommandLine (c.arguments);
        EXPECT_EQ (parsed.error, c.error);
        // After an error only the message counts; what the options then hold is not part of the
        // contract.
        if (c.error.isEmpty())
        {
            EXPECT_EQ (parsed.options.stateFile, c.state);
            EXPECT_EQ (parsed.options.settingsFile, c.settings);
            EXPECT_EQ (parsed.options.showHelp, c.help);
            EXPECT_EQ (parsed.options.quality, c.quality);
        }
    }
}
