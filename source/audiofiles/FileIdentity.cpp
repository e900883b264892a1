#include "FileIdentity.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // As the system gives up on a chain of links: a loop ends here.
    constexpr int longestLinkChain = 40;
}

juce::File resolveLinks (const juce::File& file)
{
    auto path = file.getFullPathName().toStdString();

    for (int step = 0; step < longestLinkChain; ++step)
    {
        char target[PATH_MAX];
        const auto length = readlink (path.c_str(), target, sizeof (target));

        if (length <= 0 || static_cast<size_t> (length) == sizeof (target))
            break;

        const std::string linked (target, static_cast<size_t> (length));
        path = linked.front() == '/' ? linked : path.substr (0, path.rfind ('/') + 1) + linked;
    }

    // A link's text may hold ".." after another link, which only the system resolves
    // rightly: the folder is taken as it does, the name as the last link gives it.
    const auto slash = path.rfind ('/');
    char folder[PATH_MAX];

    if (slash == std::string::npos || realpath (slash == 0 ? "/" : path.substr (0, slash).c_str(), folder) == nullptr)
        return juce::File (juce::String::fromUTF8 (path.c_str()));

    const std::string folderPath = folder;
    const auto joined = (folderPath == "/" ? "" : folderPath) + path.substr (slash);
    return juce::File (juce::String::fromUTF8 (joined.c_str()));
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
