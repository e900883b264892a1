// Rows and settings added after the first state version, in tables of these tests' own:
// every block saved before them lacks their attributes, so such a block must restore
// their defaults, where the first version's rows restore 0 as they always have.

#include "ParameterSet.h"
#include "PlainProcessor.h"
#include "StateEnvelope.h"
#include "StateFormat.h"
#include "StateSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
    // One past the first version, which puts the rows and settings below under the later rule:
    // missing means default, not 0.
    constexpr int laterVersion = StateVersion::first + 1;

    // The table's rows, then a float and an integer of a later version.
    const std::vector<ParameterInfo> rowsWithScratch = [] {
        // The copy keeps the table's rows at their indices; the two new ones follow them at
        // numParameters and numParameters + 1.
        std::vector<ParameterInfo> rows (std::begin (parameterTable), std::end (parameterTable));
        // The default of 100 differs from 0, the bottom of the range, so the two meanings of a
        // missing attribute can be told apart; scratchint does the same with 7.
        rows.push_back ({ "scratch", "Scratch", ParameterClass::floatingPoint, 0.0f, 200.0f, 0.0f, 1.0f, false, 100.0f,
                          ChainUnit::percent, laterVersion });
        rows.push_back ({ "scratchint", "Scratch int", ParameterClass::integer, 0.0f, 10.0f, 1.0f, 1.0f, false, 7.0f,
                          ChainUnit::hertz, laterVersion });
        return rows;
    }();

    // Points into rowsWithScratch, so that vector must be built before this line and never resized
    // afterwards.
    const StateFormat::Rows scratchRows { rowsWithScratch.data(), (int) rowsWithScratch.size() };
    const auto scratchFloat = numParameters;
    const auto scratchInt = numParameters + 1;

    // Only the parameters and the state of the plug-in, made from the rows above.
    class ScratchProcessor : public PlainProcessor
    {
    public:
        ScratchProcessor()
        {
            // Parameters are added in row order, so parameter index and row index agree, as
            // scratchFloat and scratchInt expect. addParameter takes over the released pointer.
            for (const auto& row : rowsWithScratch)
                addParameter (makeParameter (row).release());
        }

        void getStateInformation (juce::MemoryBlock& destination) override
        {
            // Legacy is what a save leaves out, so no quality attribute gets among the rows under
            // test.
            StateFormat::save (*this, Quality::legacy, settings, destination, scratchRows);
        }

        void setStateInformation (const void* data, int sizeInBytes) override
        {
            StateFormat::restore (*this, settings, data, sizeInBytes, scratchRows);
        }

        std::string saved()
        {
            juce::MemoryBlock block;
            getStateInformation (block);
            return { static_cast<const char*> (block.getData()), block.getSize() };
        }

        void restore (const std::string& block)
        {
            setStateInformation (block.data(), (int) block.size());
        }

        float valueAt (int index) const
        {
            auto* parameter = getParameters()[index];

            if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
                return floatParameter->get();

            return (float) dynamic_cast<juce::AudioParameterInt&> (*parameter).get();
        }

        StateSettings settings;
    };
}

TEST (StateVersion, MissingAttributesRestoreZeroForTheFirstVersionAndTheDefaultAfterIt)
{
    // Missing and empty are different: without the attribute scratch restores its default 100,
    // while scratch="" is present, reads as the number 0 and restores 0.
    const struct
    {
        const char* name;
        std::string attributes;
        std::array<float, 9> firstNine;
        float scratch, scratchInt;
    } cases[] {
        { "only mix", "mix=\"25\"", { 25, 0, 0, 0, 0, 0, 1, 0, 0 }, 100, 7 },
        { "every first-version row",
          "mix=\"25\" gainin=\"-12.5\" gainout=\"12.5\" drive=\"12.5\" drive2=\"50\" tone=\"440\" tonepost=\"5000\" "
          "symmetry=\"75\" filtermode=\"2\"",
          { 25, -12.5f, 12.5f, 12.5f, 50, 440, 5000, 75, 2 },
          100,
          7 },
        { "the later rows present", "mix=\"25\" scratch=\"50\" scratchint=\"3\"", { 25, 0, 0, 0, 0, 0, 1, 0, 0 }, 50, 3 },
        { "the later rows empty", "scratch=\"\" scratchint=\"\"", { 0, 0, 0, 0, 0, 0, 1, 0, 0 }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        ScratchProcessor processor;
        // Neither value is one that a case expects, so a restore that skipped the later rows would
        // leave 150 and 1 behind and fail each time.
        floatParameterOf (processor, scratchFloat) = 150.0f;
        intParameterOf (processor, scratchInt) = 1;

        processor.restore (StateEnvelope::withSettings (c.attributes));

        for (int index = 0; index < numParameters; ++index)
            EXPECT_EQ (processor.valueAt (index),
                       index < (int) c.firstNine.size() ? c.firstNine[(size_t) index] : parameterTable[index].defaultValue)
                << c.name << ", " << parameterTable[index].id;

        EXPECT_EQ (processor.valueAt (scratchFloat), c.scratch) << c.name;
        EXPECT_EQ (processor.valueAt (scratchInt), c.scratchInt) << c.name;
    }
}

TEST (StateVersion, LaterRowsAreSavedAfterTheFirstVersionsAndReadBack)
{
    ScratchProcessor processor;
    const auto fresh = processor.saved();
    // The closing /> in the search text makes these the last two attributes, and the order
    // scratch, scratchint is that of the rows.
    const auto laterRows = fresh.find (" scratch=\"100.00000000000000000000\" scratchint=\"7\"/>");
    ASSERT_NE (laterRows, std::string::npos) << fresh;
    EXPECT_LT (fresh.find ("filtermode=\"0\""), laterRows) << fresh;

    floatParameterOf (processor, scratchFloat) = 12.5f;
    intParameterOf (processor, scratchInt) = 9;
    const auto changed = processor.saved();

    // A second processor, so the changed values can come only from the block.
    ScratchProcessor other;
    other.restore (changed);
    EXPECT_EQ (other.valueAt (scratchFloat), 12.5f);
    EXPECT_EQ (other.valueAt (scratchInt), 9.0f);
    EXPECT_EQ (other.saved(), changed);
}

TEST (StateVersion, SettingsAreWrittenOnlyAwayFromTheirDefaultAndReadBackByName)
{
    const char* const quality[] { "legacy", "high" };
    const char* const size[] { "small", "medium", "large" };
    // The last three numbers are the count of choices, the index of the default and the version:
    // here the default is the first choice, legacy.
    const StateSettingInfo twoChoices { "scratchquality", quality, 2, 0, laterVersion };
    // The default is index 2, large, which tells a fallback to the default from a fallback to the
    // first choice.
    const StateSettingInfo defaultLast { "scratchsize", size, 3, 2, laterVersion };

    const struct
    {
        const char* name;
        const StateSettingInfo& setting;
        // Choice 5 is past the two that exist: nothing is written, so reading it back would give
        // the default.
        int choice;
        const char* written; // nullptr for no attribute
    } saved[] {
        { "at its default", twoChoices, 0, nullptr },
        { "away from it", twoChoices, 1, "high" },
        { "a default that is not the first choice", defaultLast, 2, nullptr },
        { "the first choice when it is not the default", defaultLast, 0, "small" },
        { "a choice the setting does not have", twoChoices, 5, nullptr },
    };

    for (const auto& c : saved)
    {
        juce::XmlElement settings ("settings");
        SettingInState::write (c.setting, c.choice, settings);

        // hasAttribute is needed here because getStringAttribute gives an empty string both for a
        // missing attribute and for an empty one.
        if (c.written == nullptr)
            EXPECT_FALSE (settings.hasAttribute (c.setting.attribute)) << c.name;
        else
            EXPECT_EQ (settings.getStringAttribute (c.setting.attribute), c.written) << c.name;
    }

    // Names are matched by exact letter case, and whatever does not match falls back to the
    // default choice: HIGH gives 0, huge and empty text give 2.
    const struct
    {
        const char* name;
        const StateSettingInfo& setting;
        const char* text; // nullptr for no attribute
        int choice;
    } read[] {
        { "missing", twoChoices, nullptr, 0 },
        { "missing, default not first", defaultLast, nullptr, 2 },
        { "a choice by name", twoChoices, "high", 1 },
        { "the first choice", defaultLast, "small", 0 },
        { "a name in other letter case", twoChoices, "HIGH", 0 },
        { "a name this version does not know", defaultLast, "huge", 2 },
        { "empty", defaultLast, "", 2 },
    };

    for (const auto& c : read)
    {
        juce::XmlElement settings ("settings");

        // A null text leaves the attribute out altogether, which is a case apart from setting it
        // to empty text.
        if (c.text != nullptr)
            settings.setAttribute (c.setting.attribute, c.text);

        EXPECT_EQ (SettingInState::read (c.setting, settings), c.choice) << c.name;
    }
}
