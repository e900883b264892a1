// The X11 declarations are wanted here only, and must come before the framework's header,
// so this file is left out of any precompiled header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace DesktopScale
{
    namespace
    {
        constexpr double usualDpi = 96.0;

        // Turns away zero, negatives, infinities and NaN, as a scale ends up as a factor or a
        // divisor.
        bool sensible (double scale)
        {
            return std::isfinite (scale) && scale > 0.0;
        }

#if JUCE_LINUX || JUCE_BSD
        // Xft.dpi lives in the root window's resource string, where xrdb puts it.
        std::optional<double> xftDpiOf (::Display* display)
        {
            auto* x11 = juce::X11Symbols::getInstance();
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            // True asks only for an atom that already exists, so None means that no client has
            // ever named this property.
            const auto property = x11->xInternAtom (display, "RESOURCE_MANAGER", True);

            if (property == None)
                return {};

            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;

            // The length counts 32-bit units, so at most 256 KiB of the resource string is read.
            if (x11->xGetWindowProperty (display, x11->xDefaultRootWindow (display), property, 0, 1 << 16, False,
                                         XA_STRING, &type, &format, &items, &remaining, &data)
                    != Success
                || data == nullptr)
                return {};

            // Copies the bytes, so that Xlib's buffer can be freed straight after.
            const auto resources = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);
            x11->xFree (data);

            // A line such as "Xft.dpi: 120" gives 120. Text that is no number reads as 0 and the
            // search goes on.
            for (const auto& line : juce::StringArray::fromLines (resources))
                if (line.upToFirstOccurrenceOf (":", false, false).trim() == "Xft.dpi")
                    if (const auto dpi = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue(); dpi > 0.0)
                        return dpi;

            return {};
        }

        X11Settings readX11Settings()
        {
            X11Settings settings;

            // Text that is no number becomes 0 here, which ofX11() passes over as if unset.
            if (const auto gdkScale = juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}); gdkScale.isNotEmpty())
                settings.gdkScale = gdkScale.getDoubleValue();

            // Uses the framework's X connection only if there is one already; without it the
            // environment alone counts.
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

            if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
                return settings;

            if (auto* xSettings = windowSystem->getXSettings())
            {
                const auto factor = xSettings->getSetting (juce::XWindowSystem::getWindowScalingFactorSettingName());

                // integerValue holds the setting only when its type is integer.
                if (factor.isValid() && factor.type == juce::XWindowSystemUtilities::XSetting::Type::integer)
                    settings.windowScalingFactor = factor.integerValue;
            }

            settings.xftDpi = xftDpiOf (windowSystem->getDisplay());
            return settings;
        }

        // Divides the desktop's scale in beyondTheFramework(), so it falls back to 1 rather than
        // return zero or a value that isn't finite.
        double frameworkScale()
        {
            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                return sensible (display->scale) ? display->scale : 1.0;

            return 1.0;
        }
#endif
    }

    // The first usable value wins outright and they are never multiplied together. With GDK_SCALE
    // at 0 and a window factor of 2, the result is 2 whatever Xft.dpi says.
    double ofX11 (const X11Settings& settings)
    {
        if (settings.gdkScale && sensible (*settings.gdkScale))
            return *settings.gdkScale;

        if (settings.windowScalingFactor && *settings.windowScalingFactor > 0)
            return *settings.windowScalingFactor;

        // 144 dots per inch gives 1.5.
        if (settings.xftDpi && sensible (*settings.xftDpi))
            return *settings.xftDpi / usualDpi;

        return 1.0;
    }

    double beyondTheFramework()
    {
#if JUCE_LINUX || JUCE_BSD
        // Dividing keeps a scale from being applied twice: a desktop asking for 2 where the
        // framework already applies 2 leaves 1.
        return ofX11 (readX11Settings()) / frameworkScale();
#else
        return 1.0;
#endif
    }
}
