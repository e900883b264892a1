#include "WholeFileWrite.h"

#include <filesystem>

juce::File linkTarget (const juce::File& file)
{
#if JUCE_WINDOWS
    // Windows itself folds ".." in the text of a path, as the framework does.
    auto real = file;

    for (int hops = 0; hops < 40 && real.isSymbolicLink(); ++hops)
        real = real.getLinkedTarget();

    return real;
#else
    // Followed as the system follows them: the framework would fold a ".." in a link's
    // text before the links ahead of it, and land beside the wrong folder.
    std::filesystem::path real = file.getFullPathName().toStdString();
    std::error_code error;

    // A loop of links ends here rather than hanging; the write then fails on it.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink (real, error); ++hops)
    {
        const auto target = std::filesystem::read_symlink (real, error);

        if (error)
            break;

        real = target.is_absolute() ? target : real.parent_path() / target;
    }

    const auto name = real.filename();
    const auto resolved = name == "." || name == ".." ? std::filesystem::weakly_canonical (real, error)
                                                      : std::filesystem::weakly_canonical (real.parent_path(), error) / name;
    return error ? file : juce::File (juce::String::fromUTF8 (resolved.c_str()));
#endif
}

bool isSpecialFile (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    return !error && std::filesystem::exists (status) && !std::filesystem::is_regular_file (status)
           && !std::filesystem::is_directory (status);
}

juce::Result writeWholeFile (const juce::File& file, const juce::MemoryBlock& contents)
{
    const auto real = linkTarget (file);
    const auto failed = [&] (const juce::String& reason) { return juce::Result::fail ("cannot write " + file.getFullPathName() + ": " + reason); };

    if (real.isDirectory())
        return failed ("it is a folder");

    if (isSpecialFile (real))
        return failed ("it is not a regular file");

    if (!real.getParentDirectory().isDirectory())
        return failed ("its folder does not exist");

    juce::TemporaryFile staged (real, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream stream (staged.getFile());

        if (!stream.openedOk())
            return failed (stream.getStatus().getErrorMessage());

        if (!stream.write (contents.getData(), contents.getSize()))
            return failed (stream.getStatus().getErrorMessage());

        stream.flush();

        if (stream.getStatus().failed())
            return failed (stream.getStatus().getErrorMessage());
    }

    if (staged.getFile().getSize() != static_cast<juce::int64> (contents.getSize()))
        return failed ("the disk is full");

    // The new contents take the old file's permissions: a file its user made private stays so.
    std::error_code noSuchFile;
    const auto old = std::filesystem::status (real.getFullPathName().toStdString(), noSuchFile);

    if (!noSuchFile && std::filesystem::exists (old))
    {
        std::error_code error;
        std::filesystem::permissions (staged.getFile().getFullPathName().toStdString(), old.permissions(), error);

        if (error)
            return failed ("its permissions cannot be kept: " + juce::String (error.message()));
    }

    if (!staged.overwriteTargetFileWithTemporary())
        return failed ("it cannot be replaced");

    return juce::Result::ok();
}
