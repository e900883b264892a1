#include "KrellformAudioProcessorEditor.h"

juce::RangedAudioParameter& KrellformAudioProcessorEditor::parameterOf (const juce::Slider& slider) const
{
    auto& p = audioProcessor;
    const std::pair<const juce::Slider*, juce::RangedAudioParameter*> bars[] {
        { &mixSlider, p.mixParam },
        { &gainInSlider, p.gainInParam },
        { &gainOutSlider, p.gainOutParam },
        { &driveSlider, p.driveParam },
        { &drive2Slider, p.drive2Param },
        { &toneSlider, p.toneParam },
        { &tonePostSlider, p.tonePostParam },
        { &symmetrySlider, p.symmetryParam },
    };

    for (const auto& [bar, parameter] : bars)
        if (bar == &slider)
            return *parameter;

    jassertfalse;
    return *p.mixParam;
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
void KrellformAudioProcessorEditor::selectFilterMode (int mode)
{
    auto& parameter = *audioProcessor.filterModeParam;
    gestures.begin (parameter);
    parameter = mode;
    gestures.end (parameter);
}

// Changes made elsewhere (automation, a restored state, another editor) reach the controls
// only here. Nothing is sent back, so polling never writes a parameter.
void KrellformAudioProcessorEditor::timerCallback()
{
    auto& p = audioProcessor;

    mixSlider.setValue (p.mixParam->get(), juce::dontSendNotification);
    gainInSlider.setValue (p.gainInParam->get(), juce::dontSendNotification);
    gainOutSlider.setValue (p.gainOutParam->get(), juce::dontSendNotification);
    driveSlider.setValue (p.driveParam->get(), juce::dontSendNotification);
    drive2Slider.setValue (p.drive2Param->get(), juce::dontSendNotification);
    toneSlider.setValue (p.toneParam->get(), juce::dontSendNotification);
    tonePostSlider.setValue (p.tonePostParam->get(), juce::dontSendNotification);
    symmetrySlider.setValue (p.symmetryParam->get(), juce::dontSendNotification);

    const auto mode = p.filterModeParam->get();
    legacyFilterButton.setToggleState (mode == 0, juce::dontSendNotification);
    filter6dBButton.setToggleState (mode == 1, juce::dontSendNotification);
    filter12dBButton.setToggleState (mode == 2, juce::dontSendNotification);
}
