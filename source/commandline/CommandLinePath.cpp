#include "CommandLinePath.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#endif

std::optional<juce::File> fileFromCommandLine (const juce::String& argument, juce::String& problem)
{
#if JUCE_WINDOWS
    // Windows itself folds ".." in the text of a path, as the framework does.
    juce::ignoreUnused (problem);
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
#else
    auto path = argument.toStdString();

    if (path.empty() || path.front() != '/')
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString();
        path = (folder == "/" ? "" : folder) + "/" + path;
    }

    // The framework would fold "." and ".." in the text, whatever links lie before them:
    // the folders up to the last of them are resolved by the system instead. A path that
    // ends in "/" must be a folder, which the system says too.
    auto resolvedUpTo = std::string::npos;

    for (size_t start = 0; start < path.size();)
    {
        const auto end = std::min (path.find ('/', start), path.size());
        const auto part = path.substr (start, end - start);

        if (part == "." || part == "..")
            resolvedUpTo = end;
        else if (end + 1 == path.size())
            resolvedUpTo = path.size();

        start = end + 1;
    }

    if (resolvedUpTo == std::string::npos)
        return juce::File (juce::String::fromUTF8 (path.c_str()));

    char resolved[PATH_MAX];

    if (realpath (path.substr (0, resolvedUpTo).c_str(), resolved) == nullptr)
    {
        problem = "cannot follow " + juce::String::fromUTF8 (path.c_str()) + ": " + juce::String (std::strerror (errno));
        return std::nullopt;
    }

    std::string rest = resolvedUpTo < path.size() ? path.substr (resolvedUpTo + 1) : "";
    std::string joined = resolved;

    if (!rest.empty())
        joined += (joined.back() == '/' ? "" : "/") + rest;

    return juce::File (juce::String::fromUTF8 (joined.c_str()));
#endif
}
