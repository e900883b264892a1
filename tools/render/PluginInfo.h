#pragma once

#include "HostedPlugin.h"

#include <ostream>

// The hosted plug-in's identity and its parameter table, with the IDs --set takes.
void printPluginInfo (HostedPlugin& plugin, std::ostream& out);
