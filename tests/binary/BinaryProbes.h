#pragma once

#include "ProbeReport.h"

#include <string>

// Each probe loads one built deliverable as a host of that format does and checks
// everything a host uses to find, identify, match and restore the plug-in.
void probeVst2Library (ProbeReport& report, const std::string& path);
void probeVst3Module (ProbeReport& report, const std::string& path);
