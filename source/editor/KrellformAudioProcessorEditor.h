#pragma once

#include "ChangeGestures.h"
#include "KrellformAudioProcessor.h"
#include "KrellformLookAndFeel.h"

// The plug-in's fixed-size window: the artwork at twice its size, with eight bar sliders
// and three filter-mode cells laid exactly over the slots painted in it.
class KrellformAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Slider::Listener,
                                      private juce::Timer
{
public:
    explicit KrellformAudioProcessorEditor (KrellformAudioProcessor& processorToControl);
    ~KrellformAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void selectFilterMode (int mode);
    void timerCallback() override;

    void configureFloatSlider (juce::Slider& slider, juce::AudioParameterFloat* parameter, juce::String suffix);
    void configureIntSlider (juce::Slider& slider, juce::AudioParameterInt* parameter, double skewFactor, juce::String suffix);
    juce::RangedAudioParameter& parameterOf (const juce::Slider& slider) const;

    // Declared in construction order: the look-and-feel outlives the sliders that use it,
    // and the open gestures are ended only once no control can begin another.
    KrellformAudioProcessor& audioProcessor;
    ChangeGestures gestures { audioProcessor.getParameters() };
    KrellformLookAndFeel editorLookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 100 };
    juce::Image backgroundImage;
    juce::Slider mixSlider;
    juce::Slider gainInSlider;
    juce::Slider gainOutSlider;
    juce::Slider driveSlider;
    juce::Slider drive2Slider;
    juce::Slider toneSlider;
    juce::Slider tonePostSlider;
    juce::Slider symmetrySlider;
    juce::ToggleButton legacyFilterButton;
    juce::ToggleButton filter6dBButton;
    juce::ToggleButton filter12dBButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformAudioProcessorEditor)
};
