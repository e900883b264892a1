#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// Saved settings that are not host parameters, such as the sound's quality or the editor's
// zoom: hosts neither see nor automate them, but projects keep them. Each is an attribute
// of the block's "settings" element, after the parameters, holding the text of one of its
// choices. It is written only while it differs from its default, so a block saved with
// every setting at its default keeps the bytes it always had; a block without it restores
// the default (valueWhenMissing's rule: every block saved before it lacks it), and so does
// a text this version does not know.
struct StateSettingInfo
{
    const char* attribute;
    const char* const* choices;
    int numChoices;
    int defaultChoice;
    int stateVersion; // the first to write it, always later than StateVersion::first
};

// The row of each setting in the table below.
namespace StateSettingIndex
{
    enum : int
    {
        // A new setting's index goes above this line.
        count
    };
}

inline constexpr std::array<StateSettingInfo, StateSettingIndex::count> stateSettingTable {};

constexpr int choiceWhenMissing (const StateSettingInfo& info)
{
    return info.stateVersion == StateVersion::first ? 0 : info.defaultChoice;
}

// The current choice of every setting, each at its default to begin with. Any thread may
// read and write them; the audio thread only ever reads one with a single atomic load.
class StateSettings
{
public:
    StateSettings() noexcept
    {
        for (size_t index = 0; index < choices.size(); ++index)
            choices[index].store (stateSettingTable[index].defaultChoice);
    }

    int choiceOf (int index) const noexcept
    {
        return choices[(size_t) index].load (std::memory_order_relaxed);
    }

    void setChoice (int index, int choice) noexcept
    {
        choices[(size_t) index].store (choice, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<int>, StateSettingIndex::count> choices;
};

// One setting in the "settings" element of a block.
namespace SettingInState
{
    void write (const StateSettingInfo& info, int choice, juce::XmlElement& settings);
    int read (const StateSettingInfo& info, const juce::XmlElement& settings);
}
