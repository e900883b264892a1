#pragma once

#include <string>

// What a host's scan does with a plug-in binary: opens it with the operating system's
// loader, calls its entry point, makes one instance, prepares it for 48 kHz and 512-frame
// blocks, destroys it and closes the binary. False when any step fails.
bool scanVst2Library (const std::string& path);
bool scanVst3Module (const std::string& path);
bool scanLv2Library (const std::string& path);
