#include "FileIdentity.h"

#include <sys/stat.h>

namespace
{
    // As the system gives up on a chain of links: a loop ends here.
    constexpr int longestLinkChain = 40;
}

juce::File resolveLinks (const juce::File& file)
{
    auto resolved = file;

    for (int step = 0; step < longestLinkChain && resolved.isSymbolicLink(); ++step)
        resolved = resolved.getLinkedTarget();

    return resolved;
}

bool FileIdentity::operator== (const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && nameInFolder == other.nameInFolder;
}

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    const auto real = resolveLinks (file);
    struct stat info = {};

    if (stat (real.getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity { info.st_dev, info.st_ino, {} };

    if (stat (real.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity { info.st_dev, info.st_ino, real.getFileName() };

    return std::nullopt;
}

bool writesWhere (const juce::File& file, int descriptor)
{
    struct stat named = {}, open = {};

    return stat (file.getFullPathName().toRawUTF8(), &named) == 0 && fstat (descriptor, &open) == 0
           && named.st_dev == open.st_dev && named.st_ino == open.st_ino && !S_ISCHR (named.st_mode);
}
