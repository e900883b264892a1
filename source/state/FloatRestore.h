#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Assigns a float value read from a saved state the way AudioParameterFloat::operator=
// does (nothing when the parameter already holds it, otherwise one setValueNotifyingHost),
// with two differences. Values outside the range are limited to it, and non-finite
// ones count as 0 first. And the normalised value sent is the one whose stored value
// lands nearest to the value read: on the skewed ranges convertTo0to1's answer often
// maps back one or more float steps away, so every reopen-and-save would drift.
void assignRestoredValue (juce::AudioParameterFloat& parameter, double value);
