#pragma once

#include "ArtworkSlots.h"
#include "ChangeGestures.h"
#include "KrellformLookAndFeel.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The plug-in's fixed-size window: the artwork at twice its size, with eight bar sliders
// and three filter-mode cells laid exactly over the slots painted in it.
class KrellformAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Slider::Listener,
                                      private juce::Timer
{
public:
    explicit KrellformAudioProcessorEditor (juce::AudioProcessor& processorToControl);
    ~KrellformAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void selectFilterMode (FilterMode mode);
    void timerCallback() override;

    double valueOf (int parameterIndex) const;
    juce::RangedAudioParameter& parameterOf (const juce::Slider& slider) const;
    juce::AudioParameterInt& filterModeParameter() const;

    // Declared in construction order: the look-and-feel outlives the sliders that use it,
    // and the open gestures are ended only once no control can begin another.
    juce::AudioProcessor& audioProcessor;
    ChangeGestures gestures { audioProcessor.getParameters() };
    KrellformLookAndFeel editorLookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 100 };
    juce::Image backgroundImage;
    // Bar i is parameter i of the table; the mode, its last row, has the cells.
    std::array<juce::Slider, ArtworkSlots::numBars> bars;
    std::array<juce::ToggleButton, numFilterModes> modeCells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformAudioProcessorEditor)
};
