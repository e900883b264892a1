#pragma once

#include "ArtworkSlots.h"
#include "BarSlider.h"
#include "ChangeGestures.h"
#include "EditorMenu.h"
#include "EditorPreferences.h"
#include "KrellformLookAndFeel.h"
#include "ModeCell.h"
#include "ParameterTable.h"
#include "PixelZoom.h"
#include "QualityMenu.h"
#include "ZoomConstrainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The plug-in's window: the artwork at twice its size, with eight bar sliders and three
// filter-mode cells laid exactly over the slots painted in it, all of it enlarged a whole
// number of times (1x to 4x) as the user, the screen or a host's resizing asks.
class KrellformAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Slider::Listener,
                                      private juce::Timer,
                                      private juce::FocusChangeListener
{
public:
    // Without quality access (an editor shown apart from its processor's settings) the menu
    // offers the zoom alone.
    explicit KrellformAudioProcessorEditor (juce::AudioProcessor& processorToControl,
                                            std::optional<QualityAccess> qualityAccess = {});
    ~KrellformAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // A host's or desktop's scale becomes the nearest whole zoom, unless the user chose one.
    void setScaleFactor (float newScale) override;
    // A host that resizes the window chooses the zoom: the editor takes whole multiples of
    // its 1x size only (its constrainer says which), and shows the one it is given.
    void resized() override;

    int getZoom() const noexcept
    {
        return zoom;
    }
    // The user's choice, remembered for every format and the application; empty forgets it,
    // and the editor follows the screen again.
    void chooseZoom (std::optional<int> choice);

    // The editor's settings, as its context menu and the application's View menu show them.
    std::vector<EditorMenuSection> menuSections();

private:
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void selectFilterMode (FilterMode mode);
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    void paintFace (juce::Graphics& g);
    void paintFocus (juce::Graphics& g);
    void showZoom (int zoom);
    void repaintWhileTheHostFollows();
    int zoomFromTheScreen() const;
    juce::Rectangle<int> screenArea() const;
    EditorMenuSection zoomSection();

    juce::RangedAudioParameter& parameterOf (const juce::Slider& slider) const;
    juce::AudioParameterInt& filterModeParameter() const;

    // Declared in construction order: the look-and-feel outlives the sliders that use it,
    // and the open gestures are ended only once no control can begin another.
    juce::AudioProcessor& audioProcessor;
    ChangeGestures gestures { audioProcessor.getParameters() };
    KrellformLookAndFeel editorLookAndFeel;
    // Everything the user sees, laid out at 1x and enlarged by the zoom; the editor itself
    // is the enlarged size, which is what hosts and the framework's wrappers see of it.
    PixelZoom face;
    juce::TooltipWindow tooltipWindow { &face, 100 };
    juce::Image backgroundImage;
    // Bar i lies over bar slot i of the artwork (EditorControls.h names its parameter).
    std::array<BarSlider, ArtworkSlots::numBars> bars;
    std::array<ModeCell, numFilterModes> modeCells;
    EditorPreferences preferences;
    std::optional<QualityAccess> quality;
    // What a host last asked for; 1 (the framework's own default) says nothing.
    double hostScale = 1.0;
    int zoom = 1;
    // Timer ticks left in which a new size is drawn whole again (EditorZoom.cpp).
    int repaintsAfterResize = 0;
    ZoomConstrainer zoomSizes { ArtworkSlots::inWindow ({ 0, 0, ArtworkSlots::artworkWidth, ArtworkSlots::artworkHeight }),
                                [this] { return screenArea(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformAudioProcessorEditor)
};
