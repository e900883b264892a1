#pragma once

#include "KrellformAudioProcessor.h"
#include "ParameterSet.h"
#include "PrivateSettingsFolder.h"

#include <gtest/gtest.h>

// A processor with its editor open, off screen, and the message loop under the test's control.
class EditorTest : public ::testing::Test
{
protected:
    // The user's own zoom and desktop scale stay out of the tests.
    PrivateSettingsFolder settings;
    juce::ScopedJuceInitialiser_GUI gui;
    KrellformAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void openEditor()
    {
        editor.reset (processor.createEditor());
    }

    // The eight bars from top to bottom, then the three mode cells.
    std::vector<juce::Slider*> sliders() const
    {
        return childrenOfType<juce::Slider>();
    }
    std::vector<juce::ToggleButton*> modeCells() const
    {
        return childrenOfType<juce::ToggleButton>();
    }
    // Every control, bars first.
    std::vector<juce::Component*> controls() const
    {
        std::vector<juce::Component*> found;
        for (auto* bar : sliders())
            found.push_back (bar);
        for (auto* cell : modeCells())
            found.push_back (cell);
        return found;
    }

    // Runs the message loop (timers included) until the condition holds; false after 5 s.
    template <typename Condition>
    static bool dispatchUntil (Condition condition)
    {
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 5000;

        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > giveUpAt)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    // The editor polls every 100 ms; this waits until the cell of the current mode is lit.
    bool waitForPoll() const
    {
        return dispatchUntil ([this] { return modeCells()[(size_t) intParameterOf (processor, ParameterIndex::filterMode).get()]->getToggleState(); });
    }

    // Sets a parameter the way a host does, without notifying anyone.
    static void setUnderneath (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.setValue (parameter.convertTo0to1 (value));
    }

    juce::Image snapshot() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

private:
    template <typename Type>
    std::vector<Type*> childrenOfType() const
    {
        std::vector<Type*> found;

        // The controls lie on the editor's face, its one child.
        for (auto* face : editor->getChildren())
            for (auto* child : face->getChildren())
                if (auto* typed = dynamic_cast<Type*> (child))
                    found.push_back (typed);

        return found;
    }
};
