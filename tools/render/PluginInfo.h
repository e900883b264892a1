#pragma once

#include "HostedPlugin.h"
#include "ParameterUnits.h"

#include <ostream>

// The hosted plug-in's identity and its parameter table, with the IDs --set takes and
// the values the parameters hold now.
void printPluginInfo (HostedPlugin& plugin, const ParameterRanges& ranges, std::ostream& out);
