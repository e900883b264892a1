#pragma once

#include "SignalSource.h"

#include <memory>

// Six seconds of stereo music at 48 kHz: plucked arpeggios over a bass line through the
// chords Am, F, C and G, peaking at -6 dBFS, so that every stage of the effect is heard.
std::unique_ptr<SignalSource> makeDemonstrationSignal();
