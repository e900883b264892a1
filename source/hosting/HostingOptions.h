#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// How a plug-in file is hosted, beyond the file itself.
struct HostingOptions
{
    // Which plug-in of an LV2 bundle that holds several, by URI; the first when empty.
    juce::String lv2Uri;

    // Rendered at whatever speed the computer manages, not played live: hosts tell
    // plug-ins which, before preparing them.
    bool offline = true;

    // The LV2 host's scratch folder, told before it is made and after it is removed, so
    // that a process ended by a signal can remove it too.
    std::function<void (const juce::File&)> scratchFolderMade, scratchFolderRemoved;
};
