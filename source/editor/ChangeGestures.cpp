#include "ChangeGestures.h"

ChangeGestures::ChangeGestures (const juce::Array<juce::AudioProcessorParameter*>& parametersToTrack)
    : parameters (parametersToTrack),
      depths ((size_t) parametersToTrack.size(), 0)
{
}

ChangeGestures::~ChangeGestures()
{
    for (size_t index = 0; index < depths.size(); ++index)
        if (depths[index] > 0)
            parameters[(int) index]->endChangeGesture();
}

void ChangeGestures::begin (juce::AudioProcessorParameter& parameter)
{
    if (depths[(size_t) parameter.getParameterIndex()]++ == 0)
        parameter.beginChangeGesture();
}

void ChangeGestures::end (juce::AudioProcessorParameter& parameter)
{
    auto& depth = depths[(size_t) parameter.getParameterIndex()];

    // A host never gets an end without its begin.
    if (depth == 0)
        return;

    if (--depth == 0)
        parameter.endChangeGesture();
}
