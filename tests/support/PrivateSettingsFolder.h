#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// An empty settings folder of the caller's own, for as long as it lives: the user's own
// preferences (the editor's zoom) and desktop scale (GDK_SCALE) stay out, and untouched.
struct PrivateSettingsFolder
{
    const juce::File folder = juce::File::createTempFile ("settings");

    PrivateSettingsFolder()
    {
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("GDK_SCALE");
    }

    ~PrivateSettingsFolder()
    {
        folder.deleteRecursively();
    }

    PrivateSettingsFolder (const PrivateSettingsFolder&) = delete;
    PrivateSettingsFolder& operator= (const PrivateSettingsFolder&) = delete;
};
