#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

// Where a path really leads: symbolic links at its end followed, and the folder as the
// system resolves it, so that two names of one file (links, hard links, "..") compare
// equal and a file written through a link lands where the link points.
juce::File resolveLinks (const juce::File& file);

// The file a path names, by device and inode; for a file that does not exist yet, its
// folder's identity and its name, which is what it will be created as.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    juce::String nameInFolder;

    bool operator== (const FileIdentity& other) const;
};

std::optional<FileIdentity> identityOf (const juce::File& file);

// Whether writing to the path writes where this process's descriptor (its standard
// output or error) goes, unless that is a character device such as /dev/null, where
// mixed-in text harms nothing.
bool writesWhere (const juce::File& file, int descriptor);
