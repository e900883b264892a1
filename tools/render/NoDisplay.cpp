#include "NoDisplay.h"

#include <cstdlib>

// The framework's X11 code, in this tool and in each plug-in built with it, connects to
// DISPLAY (or to :0 when it is unset) as its message thread starts. A name without a
// colon is one Xlib cannot parse, so the attempt ends there, before any socket is made.
void stayAwayFromDisplays()
{
    setenv ("DISPLAY", "none", 1);
}
