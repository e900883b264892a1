#include "KrellformAudioProcessorEditor.h"

// A moved slider writes its parameter at once; the assignment sends nothing when the
// value is unchanged and begins no change gesture.
void KrellformAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto& p = audioProcessor;

    if (slider == &mixSlider) *p.mixParam = (float) slider->getValue();
    if (slider == &gainInSlider) *p.gainInParam = (float) slider->getValue();
    if (slider == &gainOutSlider) *p.gainOutParam = (float) slider->getValue();
    if (slider == &driveSlider) *p.driveParam = (float) slider->getValue();
    if (slider == &drive2Slider) *p.drive2Param = (float) slider->getValue();
    if (slider == &toneSlider) *p.toneParam = (int) slider->getValue();
    if (slider == &tonePostSlider) *p.tonePostParam = (int) slider->getValue();
    if (slider == &symmetrySlider) *p.symmetryParam = (float) slider->getValue();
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
