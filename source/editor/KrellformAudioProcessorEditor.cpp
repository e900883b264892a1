#include "KrellformAudioProcessorEditor.h"

#include "ArtworkSlots.h"
#include "EditorControls.h"
#include "ParameterSet.h"
#include "ZoomSteps.h"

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

    void configureBar (juce::Slider& slider, const BarSettings& settings, const juce::String& name, const juce::String& suffix,
                       juce::Component& face, juce::Slider::Listener& listener, juce::LookAndFeel& lookAndFeel)
    {
        // What a screen reader says of it: "Drive, 12.00 dB".
        slider.setTitle (name);
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setRange (settings.start, settings.end, settings.interval);
        slider.setSkewFactor (settings.skew, settings.symmetricSkew);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);

        // Without a text box the value shows only in this bubble, kept inside the editor.
        if (suffix.isNotEmpty())
        {
            slider.setPopupDisplayEnabled (true, true, &face, 2000);
            slider.setTextValueSuffix (suffix);
        }

        // The value goes in before the listener, so opening the editor writes nothing.
        slider.setValue (settings.value, juce::dontSendNotification);
        slider.addListener (&listener);
        slider.setDoubleClickReturnValue (true, settings.doubleClickValue);
        slider.setLookAndFeel (&lookAndFeel);
        face.addAndMakeVisible (slider);
        // Tab takes the bars top to bottom, then the cells.
        slider.setExplicitFocusOrder (face.getNumChildComponents());
    }

    // The bubble's unit: a percent sign right after the number, the others after a space;
    // the mode has cells, not a bar.
    juce::String suffixOf (ChainUnit unit)
    {
        const juce::String symbol = unitSymbolOf (unit);
        return unit == ChainUnit::percent || symbol.isEmpty() ? symbol : " " + symbol;
    }

    // Float bars step in hundredths, which is also what their bubbles show, along the
    // parameter's own skew; the frequency bars spread their low end, where the ear is.
    BarSettings barSettingsOf (const ParameterInfo& info, double value)
    {
        if (info.parameterClass == ParameterClass::floatingPoint)
            return { info.start, info.end, 0.01, info.skew, info.symmetricSkew, value, info.defaultValue };

        return { info.start, info.end, 1.0, 0.25, false, value, info.defaultValue };
    }
}

KrellformAudioProcessorEditor::KrellformAudioProcessorEditor (juce::AudioProcessor& processorToControl,
                                                              std::optional<QualityAccess> qualityAccess)
    : AudioProcessorEditor (processorToControl),
      audioProcessor (processorToControl),
      quality (std::move (qualityAccess))
{
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::Krellform_png, BinaryData::Krellform_pngSize);
    setTitle ("Krellform");
    // A click on the editor gives the keyboard to it, not to a control (which would show
    // its outline); Tab then goes round the face's controls only, never into the host's.
    setWantsKeyboardFocus (true);
    face.setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    face.setMouseClickGrabsKeyboardFocus (false);

    // The face is sized from the decoded artwork; this lays the controls out before they
    // are configured.
    face.drawBeneathChildren = [this] (juce::Graphics& g) { paintFace (g); };
    face.drawOverChildren = [this] (juce::Graphics& g) { paintFocus (g); };
    face.setBounds (0, 0, backgroundImage.getWidth() * ArtworkSlots::windowScale, backgroundImage.getHeight() * ArtworkSlots::windowScale);
    face.addMouseListener (this, true);
    addAndMakeVisible (face);
    setSize (face.getWidth(), face.getHeight());
    setResizable (true, false);
    setConstrainer (&zoomSizes);

    for (int slot = 0; slot < ArtworkSlots::numBars; ++slot)
    {
        const auto index = EditorControls::barParameters[slot];
        const auto& info = parameterTable[index];
        configureBar (bars[(size_t) slot], barSettingsOf (info, valueOf (audioProcessor, index)), info.name,
                      suffixOf (info.unit), face, *this, editorLookAndFeel);
    }

    // The cells draw nothing themselves (paint shows their state under the artwork's holes),
    // but still take clicks and show tips. Their states stay off until the first poll.
    for (int cellIndex = 0; cellIndex < numFilterModes; ++cellIndex)
    {
        auto& cell = modeCells[(size_t) cellIndex];
        const auto [mode, name] = filterModes[cellIndex];
        cell.setRadioGroupId (1);
        // Turning a cell on turns the lit one off, and that one reports a click as well:
        // only the cell turned on stands for the user's click.
        cell.onClick = [this, &cell, selectedMode = mode] {
            if (cell.getToggleState())
                selectFilterMode (selectedMode);
        };
        cell.setAlpha (0.0f);
        cell.setTooltip (name);
        cell.setTitle (name);
        cell.setMouseClickGrabsKeyboardFocus (false);
        face.addAndMakeVisible (cell);
        cell.setExplicitFocusOrder (face.getNumChildComponents());
    }

    // Over the slots of the artwork, at 1x whatever the zoom.
    for (int i = 0; i < ArtworkSlots::numBars; ++i)
        bars[(size_t) i].setBounds (ArtworkSlots::inWindow (ArtworkSlots::bars[i]));

    for (int i = 0; i < ArtworkSlots::numModeCells; ++i)
        modeCells[(size_t) i].setBounds (ArtworkSlots::inWindow (ArtworkSlots::modeCells[i]));

    preferences = readPreferences (defaultPreferencesFile());
    showZoom (preferences.zoom.value_or (zoomFromTheScreen()));
    juce::Desktop::getInstance().addFocusChangeListener (this);
    startTimer (100);
}

KrellformAudioProcessorEditor::~KrellformAudioProcessorEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}
