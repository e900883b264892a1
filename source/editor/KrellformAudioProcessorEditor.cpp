#include "KrellformAudioProcessorEditor.h"

#include "ArtworkSlots.h"
#include "ParameterTable.h"

#include <BinaryData.h>

namespace
{
    // What tells one bar slider from another; the rest of their set-up is shared.
    struct BarSettings
    {
        double start, end, interval;
        double skew;
        bool symmetricSkew;
        double value;
        double doubleClickValue;
    };

    void configureBar (juce::Slider& slider, const BarSettings& settings, const juce::String& suffix,
                       juce::Component& editor, juce::Slider::Listener& listener, juce::LookAndFeel& lookAndFeel)
    {
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setRange (settings.start, settings.end, settings.interval);
        slider.setSkewFactor (settings.skew, settings.symmetricSkew);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);

        // Without a text box the value shows only in this bubble, kept inside the editor.
        if (suffix.isNotEmpty())
        {
            slider.setPopupDisplayEnabled (true, true, &editor, 2000);
            slider.setTextValueSuffix (suffix);
        }

        // The value goes in before the listener, so opening the editor writes nothing.
        slider.setValue (settings.value, juce::dontSendNotification);
        slider.addListener (&listener);
        slider.setDoubleClickReturnValue (true, settings.doubleClickValue);
        slider.setLookAndFeel (&lookAndFeel);
        editor.addAndMakeVisible (slider);
    }

    const ParameterInfo& infoOf (const juce::AudioProcessorParameter& parameter)
    {
        return parameterTable[parameter.getParameterIndex()];
    }
}

KrellformAudioProcessorEditor::KrellformAudioProcessorEditor (KrellformAudioProcessor& processorToControl)
    : AudioProcessorEditor (processorToControl),
      audioProcessor (processorToControl)
{
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::Krellform_png, BinaryData::Krellform_pngSize);

    // Sized from the decoded artwork; this lays the controls out before they are configured.
    setSize (backgroundImage.getWidth() * ArtworkSlots::windowScale, backgroundImage.getHeight() * ArtworkSlots::windowScale);

    configureFloatSlider (mixSlider, audioProcessor.mixParam, "%");
    configureFloatSlider (gainInSlider, audioProcessor.gainInParam, " dB");
    configureFloatSlider (gainOutSlider, audioProcessor.gainOutParam, " dB");
    configureFloatSlider (driveSlider, audioProcessor.driveParam, " dB");
    configureFloatSlider (drive2Slider, audioProcessor.drive2Param, " dB");
    configureIntSlider (toneSlider, audioProcessor.toneParam, 0.25, " Hz");
    configureIntSlider (tonePostSlider, audioProcessor.tonePostParam, 0.25, " Hz");
    configureFloatSlider (symmetrySlider, audioProcessor.symmetryParam, "%");

    // The cells draw nothing themselves (paint shows their state under the artwork's holes),
    // but still take clicks and show tips. Their states stay off until the first poll.
    const std::tuple<juce::ToggleButton&, int, const char*> modeCells[] {
        { legacyFilterButton, 0, filterModeNames[0] },
        { filter6dBButton, 1, filterModeNames[1] },
        { filter12dBButton, 2, filterModeNames[2] },
    };

    for (auto& [button, mode, tooltip] : modeCells)
    {
        button.setRadioGroupId (1);
        // Turning a cell on turns the lit one off, and that one reports a click as well:
        // only the cell turned on stands for the user's click.
        button.onClick = [this, &cell = button, selectedMode = mode] {
            if (cell.getToggleState())
                selectFilterMode (selectedMode);
        };
        button.setAlpha (0.0f);
        button.setTooltip (tooltip);
        addAndMakeVisible (button);
    }

    startTimer (100);
}

KrellformAudioProcessorEditor::~KrellformAudioProcessorEditor()
{
}

void KrellformAudioProcessorEditor::resized()
{
    // Over the slots of the artwork, whatever the window's size.
    juce::Component* const bars[] { &mixSlider, &gainInSlider, &gainOutSlider, &driveSlider,
                                    &drive2Slider, &toneSlider, &tonePostSlider, &symmetrySlider };
    juce::Component* const cells[] { &legacyFilterButton, &filter6dBButton, &filter12dBButton };
    static_assert (std::size (bars) == ArtworkSlots::numBars && std::size (cells) == ArtworkSlots::numModeCells);

    for (int i = 0; i < ArtworkSlots::numBars; ++i)
        bars[i]->setBounds (ArtworkSlots::inWindow (ArtworkSlots::bars[i]));

    for (int i = 0; i < ArtworkSlots::numModeCells; ++i)
        cells[i]->setBounds (ArtworkSlots::inWindow (ArtworkSlots::modeCells[i]));
}

void KrellformAudioProcessorEditor::configureFloatSlider (juce::Slider& slider, juce::AudioParameterFloat* parameter,
                                                          juce::String suffix)
{
    const auto& info = infoOf (*parameter);

    // Bars step in hundredths, which is also what their bubbles show.
    configureBar (slider,
                  { info.start, info.end, 0.01, info.skew, info.symmetricSkew, parameter->get(), info.defaultValue },
                  suffix, *this, *this, editorLookAndFeel);
}

void KrellformAudioProcessorEditor::configureIntSlider (juce::Slider& slider, juce::AudioParameterInt* parameter,
                                                        double skewFactor, juce::String suffix)
{
    const auto& info = infoOf (*parameter);

    configureBar (slider,
                  { info.start, info.end, 1.0, skewFactor, false, (double) parameter->get(), info.defaultValue },
                  suffix, *this, *this, editorLookAndFeel);
}

juce::AudioProcessorEditor* KrellformAudioProcessor::createEditor()
{
    return new KrellformAudioProcessorEditor (*this);
}

bool KrellformAudioProcessor::hasEditor() const
{
    return true;
}
