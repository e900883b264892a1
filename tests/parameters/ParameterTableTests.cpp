/*
 * Follows each row of parameterTable into what is built from it: the processor's parameters, the
 * text given to LV2 hosts and the filter modes. The first two tests take their expected values
 * from the table, so a new row is covered without an edit here. The filter mode tests write theirs
 * out, because the stored numbers and names must stay the same even if the table changes.
 */
#include "KrellformAudioProcessor.h"
#include "Lv2ParameterDetails.h"
#include "ParameterTable.h"
#include "ParameterText.h"

#include <gtest/gtest.h>

// The processor, the LV2 details and the mode enumeration are all built from the table;
// these show that what they built is the table, row for row. The literal IDs and ranges
// hosts rely on are pinned once, in ParameterSetTests.

TEST (ParameterTable, EveryRowBecomesItsParameterInOrder)
{
    KrellformAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Asserted before the loop, which uses one index for both lists and would otherwise run past
    // the shorter one.
    ASSERT_EQ (parameters.size(), numParameters);

    for (int index = 0; index < numParameters; ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (1024), row.name);

        const auto isFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;
        EXPECT_EQ (isFloat, row.parameterClass == ParameterClass::floatingPoint);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        // Interval and skew are compared exactly, as the range should hold the row's own numbers
        // and not ones worked out again.
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_EQ (range.symmetricSkew, row.symmetricSkew);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);

        // The floats' texts are the ones hosts have always seen.
        if (isFloat)
        {
            const auto normalised = parameter->convertTo0to1 (row.end);
            // Six characters is just enough for the longest of the nine original float ends,
            // "100.00".
            EXPECT_EQ (parameter->getText (normalised, 6), ParameterText::twoDecimals (row.end, 6));
            // Both sides are normalised by the same parameter, so they differ only if its text was
            // read by something other than plainNumber.
            EXPECT_EQ (parameter->getValueForText ("1.5"), parameter->convertTo0to1 (ParameterText::plainNumber ("1.5")));
        }
    }
}

TEST (ParameterTable, Lv2HostsAreToldEachRowsUnitOrItsModes)
{
    KrellformAudioProcessor processor;

    // The statement that marks each unit in the LV2 text. A mode number has no unit; its marker is
    // the list of named points.
    const std::pair<ChainUnit, const char*> units[] {
        { ChainUnit::percent, "units:unit units:pc" },
        { ChainUnit::decibels, "units:unit units:db" },
        { ChainUnit::hertz, "units:unit units:hz" },
        { ChainUnit::modeNumber, "lv2:scalePoint" },
    };

    for (int index = 0; index < numParameters; ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);
        const auto details = krellformLv2ParameterDetails (*processor.getParameters()[index]);

        // Every statement is looked for in every row, so a row fails for carrying another unit's
        // statement as well as for lacking its own. A row in hertz must have units:hz and none of
        // the other three.
        for (const auto& [unit, statement] : units)
            EXPECT_EQ (details.contains (statement), unit == row.unit) << statement;

        if (row.unit != ChainUnit::modeNumber)
            continue;

        // Label and value are searched for as one piece, tabs and line break included, so that a
        // name paired with the wrong number fails. "6dB/octave" has to be followed by the value 1.
        for (const auto& [mode, name] : filterModes)
            EXPECT_TRUE (details.contains ("rdfs:label \"" + juce::String (name) + "\" ;\n\t\trdf:value "
                                           + juce::String (parameterValueOf (mode)) + " ;"))
                << name;
    }
}

TEST (FilterMode, StoredNumbersAndNamesNeverChange)
{
    // Saved projects hold the number; the editor's tips and LV2 hosts show the name.
    const struct
    {
        FilterMode mode;
        int storedNumber;
        const char* name;
    } expected[] {
        { FilterMode::legacy, 0, "Legacy filter" },
        { FilterMode::butterworth6dB, 1, "6dB/octave" },
        { FilterMode::butterworth12dB, 2, "12dB/octave" },
    };

    // A mode added to the list stops the test here until its number and name are written above as
    // well.
    ASSERT_EQ (numFilterModes, (int) std::size (expected));

    for (int i = 0; i < numFilterModes; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (filterModes[i].mode, expected[i].mode);
        EXPECT_STREQ (filterModes[i].name, expected[i].name);
        // Checked in both directions: saving turns the mode into its number, and loading has to
        // turn that number back into the same mode.
        EXPECT_EQ (parameterValueOf (expected[i].mode), expected[i].storedNumber);
        EXPECT_EQ (filterModeOf (expected[i].storedNumber), expected[i].mode);
    }
}

TEST (FilterMode, NumbersNoModeHasAreTheLegacyFilter)
{
    // A number out of range falls back to the legacy filter and is not moved to the nearest mode:
    // 3 gives mode 0, whereas the parameter itself would stop at 2. The two extremes of int show
    // that any stored number can be passed in.
    for (const auto number : { -1, 3, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (filterModeOf (number), FilterMode::legacy) << number;
}
