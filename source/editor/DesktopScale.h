#pragma once

#include <optional>

// The scale the desktop asks applications for, where no host tells the editor one.
namespace DesktopScale
{
    // What an X11 desktop says, each where it is set: GDK_SCALE in the environment, GNOME's
    // window scaling factor (an XSETTINGS value) and the font resolution, Xft.dpi.
    struct X11Settings
    {
        std::optional<double> gdkScale;
        std::optional<int> windowScalingFactor;
        std::optional<double> xftDpi;
    };

    // The environment first, as GTK takes it, then GNOME's factor, then the resolution
    // against the usual 96 dots per inch; 1 where none is set or a value makes no sense.
    double ofX11 (const X11Settings& settings);

    // The scale this desktop asks for beyond what the framework already applies to the
    // editor's window (it scales the application's own windows by GNOME's factor, and
    // Windows' windows by their monitor's resolution).
    double beyondTheFramework();
}
