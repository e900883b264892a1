#pragma once

#include "ProbeReport.h"

#include <string>

// Runs one fixed stereo input through a deliverable, under a few fixed settings, and
// returns the output samples as raw 32-bit floats: the same bytes are expected from
// every build of the plug-in. The input is made with integer arithmetic only, so that
// it is bit for bit the same on every platform.
Bytes renderVst2Library (ProbeReport& report, const std::string& path);
Bytes renderVst3Module (ProbeReport& report, const std::string& path);
Bytes renderClapModule (ProbeReport& report, const std::string& path);

// Compares two renderings sample by sample and reports where and by how much they differ.
// Each setting allows the difference two C runtimes' maths give it; exactly allows none.
void compareRenderings (ProbeReport& report, const Bytes& expected, const Bytes& actual, bool exactly);
