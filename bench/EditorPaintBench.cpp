// What the editor costs a host's window at each zoom: the whole window painted (as when it
// is uncovered), and a bar moved with only its area painted again, as each poll does while
// a host automates a parameter. The window is a software image the size of the editor at
// the zoom, painted as a peer paints it. An idle editor paints nothing; its CPU, and the
// whole process's under automation, are measured by measure-editor-cpu.sh.

#include "KrellformAudioProcessor.h"
#include "KrellformAudioProcessorEditor.h"
#include "PrivateSettingsFolder.h"

#include <benchmark/benchmark.h>

namespace
{
    struct EditorAtZoom
    {
        explicit EditorAtZoom (int zoom)
        {
            editor.reset (dynamic_cast<KrellformAudioProcessorEditor*> (processor.createEditor()));
            editor->chooseZoom (zoom);
            window.setBounds (editor->getBoundsInParent());
            window.setVisible (true);
            window.addAndMakeVisible (*editor);
            windowImage = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
            paint (window.getLocalBounds());
        }

        // As the peer repaints a region of its window.
        void paint (juce::Rectangle<int> region)
        {
            juce::Graphics g (windowImage);
            g.reduceClipRegion (region);
            window.paintEntireComponent (g, true);
        }

        // The zoom is chosen where the user's own choice is neither read nor changed.
        PrivateSettingsFolder settings;
        juce::ScopedJuceInitialiser_GUI gui;
        KrellformAudioProcessor processor;
        std::unique_ptr<KrellformAudioProcessorEditor> editor;
        juce::Component window;
        juce::Image windowImage;
    };

    juce::Slider& driveBar (juce::Component& editor)
    {
        for (auto* face : editor.getChildren())
            for (auto* child : face->getChildren())
                if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getTitle() == "Drive")
                    return *slider;

        std::abort();
    }

    void wholeWindow (benchmark::State& state)
    {
        EditorAtZoom editor ((int) state.range (0));

        for (auto _ : state)
            editor.paint (editor.window.getLocalBounds());
    }

    void automatedBar (benchmark::State& state)
    {
        EditorAtZoom editor ((int) state.range (0));
        auto& bar = driveBar (*editor.editor);
        const auto region = editor.window.getLocalArea (&bar, bar.getLocalBounds());
        double value = 0.0;

        for (auto _ : state)
        {
            value = value < 49.0 ? value + 0.37 : 0.0;
            bar.setValue (value, juce::dontSendNotification);
            editor.paint (region);
        }
    }
}

BENCHMARK (wholeWindow)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK (automatedBar)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
