// JUCE includes this after png.h; everything is declared there.
#pragma once
