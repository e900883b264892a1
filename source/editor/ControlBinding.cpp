#include "KrellformAudioProcessorEditor.h"

#include "EditorControls.h"
#include "ParameterSet.h"

juce::RangedAudioParameter& KrellformAudioProcessorEditor::parameterOf (const juce::Slider& slider) const
{
    const auto slot = (int) (static_cast<const BarSlider*> (&slider) - bars.data());
    jassert (juce::isPositiveAndBelow (slot, ArtworkSlots::numBars));
    return *static_cast<juce::RangedAudioParameter*> (audioProcessor.getParameters()[EditorControls::barParameters[slot]]);
}

juce::AudioParameterInt& KrellformAudioProcessorEditor::filterModeParameter() const
{
    return intParameterOf (audioProcessor, EditorControls::modeCellsParameter);
}

// A moved slider writes its parameter at once; the assignment sends nothing when the
// value is unchanged.
void KrellformAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto& parameter = parameterOf (*slider);

    if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
        *floatParameter = (float) slider->getValue();
    else if (auto* intParameter = dynamic_cast<juce::AudioParameterInt*> (&parameter))
        *intParameter = (int) slider->getValue();
}

// Drags, wheel steps and double-click resets all come framed by these, so hosts can
// record them in touch or latch mode and undo each as one step.
void KrellformAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    gestures.begin (parameterOf (*slider));
}

void KrellformAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    gestures.end (parameterOf (*slider));
}

// One click is one gesture, whether or not it changes the mode.
void KrellformAudioProcessorEditor::selectFilterMode (FilterMode mode)
{
    auto& parameter = filterModeParameter();
    gestures.begin (parameter);
    parameter = parameterValueOf (mode);
    gestures.end (parameter);
}

// Changes made elsewhere (automation, a restored state, another editor) reach the controls
// only here. Nothing is sent back, so polling never writes a parameter.
void KrellformAudioProcessorEditor::timerCallback()
{
    for (int slot = 0; slot < ArtworkSlots::numBars; ++slot)
        bars[(size_t) slot].setValue (valueOf (audioProcessor, EditorControls::barParameters[slot]),
                                      juce::dontSendNotification);

    const auto mode = filterModeOf (filterModeParameter().get());

    for (int cellIndex = 0; cellIndex < numFilterModes; ++cellIndex)
        modeCells[(size_t) cellIndex].setToggleState (filterModes[cellIndex].mode == mode, juce::dontSendNotification);

    repaintWhileTheHostFollows();
}
