/*
 * Pins what hosts and saved projects rely on in the processor's parameters: order, IDs, ranges,
 * the shape of the controls, and the text shown and typed. The expected values are written out
 * here instead of being read from the parameter table, so an edit to the table that would change
 * them fails. Every test builds its own processor, so values set in one do not reach another.
 * Parameters work in normalised values from 0 to 1, which is why most checks go through
 * convertFrom0to1 or convertTo0to1.
 */
#include "KrellformAudioProcessor.h"
#include "ParameterSet.h"

#include <gtest/gtest.h>

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        // Also chooses the last check of a row. A float must give 0.123457 back within a
        // millionth, which steps of 0.01 on a range of 100 would miss by about 0.00004. An integer
        // must offer end minus start plus one values: 3 for the filter mode's 0 to 2.
        bool isFloat;
        float start, end, defaultValue;
        float centre; // the value in the middle of a host's control: where the skew puts it
    };

    // Hosts and saved projects know the parameters by index and ID: this order is fixed.
    const ExpectedParameter expectedParameters[] = {
        { "mix", "Mix", true, 0.0f, 100.0f, 50.0f, 50.0f },
        { "gainin", "Gain in", true, -50.0f, 50.0f, 0.0f, 0.0f },
        { "gainout", "Gain out", true, -50.0f, 50.0f, 0.0f, 0.0f },
        { "drive", "Drive", true, 0.0f, 50.0f, 0.0f, 12.5f },
        { "drive2", "Drive 2", true, 0.0f, 50.0f, 0.0f, 12.5f },
        { "tone", "Tone", false, 0.0f, 20000.0f, 20.0f, 10000.0f },
        { "tonepost", "Tone Post", false, 1.0f, 20000.0f, 20000.0f, 10000.0f },
        { "symmetry", "Symmetry", true, 0.0f, 100.0f, 50.0f, 50.0f },
        { "filtermode", "Filter Mode", false, 0.0f, 2.0f, 0.0f, 1.0f },
    };
}

TEST (ParameterSet, IdsNamesRangesAndDefaultsInIndexOrder)
{
    KrellformAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // The first state version's nine, as hosts and projects know them; rows added since
    // follow them, checked against the table in ParameterTableTests.
    ASSERT_GE (parameters.size(), 9);

    for (int index = 0; index < 9; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        // The lines below use the pointer, so a parameter of another kind has to end the test
        // here.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), index);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The class is asked for directly, because ranges and defaults are floats for both kinds
        // and would not tell them apart.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr, expected.isFloat);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        // A new processor has to start at its defaults: the line above checks the default the
        // parameter declares, this one the value it holds now.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue);

        // With no skew the centre is the middle of the range. For the low-pass, 1 to 20000, that
        // is 10000.5, which the integer parameter snaps to the whole number 10000.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (0.5f), expected.centre);

        // A float keeps any value a host sends, unstepped; an integer offers whole steps.
        if (expected.isFloat)
            EXPECT_NEAR (parameter->convertTo0to1 (parameter->convertFrom0to1 (0.123457f)), 0.123457f, 1.0e-6f);
        else
            EXPECT_EQ (parameter->getNumSteps(), (int) (expected.end - expected.start) + 1);
    }
}

// The code reaches the parameters by these names; VST2 hosts by the index they stand for.
TEST (ParameterSet, IndexNamesStandForTheirRows)
{
    // The order of this list counts: the position of an entry is the index its constant must have.
    const std::pair<int, const char*> named[] {
        { ParameterIndex::mix, "mix" },
        { ParameterIndex::gainIn, "gainin" },
        { ParameterIndex::gainOut, "gainout" },
        { ParameterIndex::drive, "drive" },
        { ParameterIndex::drive2, "drive2" },
        { ParameterIndex::tone, "tone" },
        { ParameterIndex::tonePost, "tonepost" },
        { ParameterIndex::symmetry, "symmetry" },
        { ParameterIndex::filterMode, "filtermode" },
    };

    KrellformAudioProcessor p;

    for (int index = 0; index < (int) std::size (named); ++index)
    {
        EXPECT_EQ (named[index].first, index) << named[index].second;
        EXPECT_EQ (p.getParameters()[index]->getParameterIndex(), index);
        // The cast to a reference throws if the parameter is of another kind, which fails the test
        // without a null check.
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter&> (*p.getParameters()[index]).getParameterID(), named[index].second);
    }
}

TEST (ParameterSet, SkewedRangesPutZeroAndLowDecibelsAtTheCentre)
{
    KrellformAudioProcessor p;

    // The gains are skewed outwards from the centre, alike on both sides. 0.75 is half of the way
    // from the centre to the top, and half squared is a quarter, so it stands for 12.5 of the 50
    // dB; 0.25 mirrors it at -12.5.
    for (auto* gain : { &floatParameterOf (p, ParameterIndex::gainIn), &floatParameterOf (p, ParameterIndex::gainOut) })
    {
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (0.5f), 0.0f);
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (0.75f), 12.5f);
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (0.25f), -12.5f);
    }

    // The drives are skewed from their lower end instead: the middle of the control is half of the
    // whole way, and half squared times 50 gives 12.5.
    for (auto* drive : { &floatParameterOf (p, ParameterIndex::drive), &floatParameterOf (p, ParameterIndex::drive2) })
        EXPECT_FLOAT_EQ (drive->convertFrom0to1 (0.5f), 12.5f);
}

TEST (ParameterSet, IntegerRangesClampAtTheirEnds)
{
    KrellformAudioProcessor p;

    intParameterOf (p, ParameterIndex::tone) = 0;
    // 0 lies inside this range and has to be kept, unlike for the other tone parameter below.
    EXPECT_EQ (intParameterOf (p, ParameterIndex::tone).get(), 0);

    // The low-pass never switches off: its frequency stops at 1 Hz.
    intParameterOf (p, ParameterIndex::tonePost) = 0;
    EXPECT_EQ (intParameterOf (p, ParameterIndex::tonePost).get(), 1);

    // Values outside 0 to 2 stop at the nearer end and do not wrap round: -1 is stored as 0 and 3
    // as 2.
    const std::pair<int, int> modes[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 } };

    for (auto [assigned, stored] : modes)
    {
        intParameterOf (p, ParameterIndex::filterMode) = assigned;
        EXPECT_EQ (intParameterOf (p, ParameterIndex::filterMode).get(), stored) << assigned;
    }
}

TEST (ParameterSet, BusesAreStereoInputAndOutput)
{
    KrellformAudioProcessor p;
    // In getBusCount and getBus, true means input. The counts are asserted because getBus gives a
    // null pointer for a bus that does not exist, and the lines below use it unchecked.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
}

TEST (ParameterSet, HostsShowFloatsWithTwoDecimalsAndIntegersWhole)
{
    KrellformAudioProcessor p;

    const struct
    {
        juce::RangedAudioParameter* parameter;
        float value;
        // The most characters the host has room for. The finished text is cut to it and not
        // rounded again, so -12.50 in four characters is "-12.", with its point left hanging.
        int maximumLength;
        // Rounded to two decimals, not truncated: 99.999 reads "100.00" and 33.333 reads "33.33".
        const char* text;
    } cases[] {
        { &floatParameterOf (p, ParameterIndex::mix), 50.0f, 1024, "50.00" },
        { &floatParameterOf (p, ParameterIndex::gainIn), -12.5f, 1024, "-12.50" },
        { &floatParameterOf (p, ParameterIndex::gainOut), -50.0f, 8, "-50.00" },
        { &floatParameterOf (p, ParameterIndex::drive), 0.0f, 8, "0.00" },
        { &floatParameterOf (p, ParameterIndex::drive2), 33.333f, 8, "33.33" },
        { &floatParameterOf (p, ParameterIndex::symmetry), 99.999f, 8, "100.00" },
        // Cut to the host's room, as the display of a narrow host column.
        { &floatParameterOf (p, ParameterIndex::gainIn), -12.5f, 4, "-12." },
        { &floatParameterOf (p, ParameterIndex::mix), 100.0f, 3, "100" },
        { &intParameterOf (p, ParameterIndex::tone), 440.0f, 1024, "440" },
        { &intParameterOf (p, ParameterIndex::tonePost), 20000.0f, 8, "20000" },
        { &intParameterOf (p, ParameterIndex::filterMode), 2.0f, 8, "2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // getText takes the normalised value, so each number goes to the 0 to 1 scale and back
        // before it is written. On the skewed gains and drives this also shows that the trip
        // leaves the two decimals right.
        EXPECT_EQ (c.parameter->getText (c.parameter->convertTo0to1 (c.value), c.maximumLength), c.text);
        EXPECT_EQ (c.parameter->getLabel(), "");
    }
}

TEST (ParameterSet, TypedTextIsReadAsAPlainNumber)
{
    KrellformAudioProcessor p;

    const struct
    {
        juce::RangedAudioParameter* parameter;
        const char* text;
        // What the number at the front of the text stands for: "-3.25 dB" loses its unit and "1e1"
        // is 10. Text without a number gives 0, not the parameter's default, which for the mix
        // would be 50.
        float value;
    } cases[] {
        { &floatParameterOf (p, ParameterIndex::gainIn), "12.5", 12.5f },
        { &floatParameterOf (p, ParameterIndex::gainIn), "-3.25 dB", -3.25f },
        { &floatParameterOf (p, ParameterIndex::drive), "1e1", 10.0f },
        { &floatParameterOf (p, ParameterIndex::mix), "abc", 0.0f },
        { &floatParameterOf (p, ParameterIndex::mix), "", 0.0f },
        // Beyond the range: the parameter stops at its end.
        { &floatParameterOf (p, ParameterIndex::symmetry), "250", 100.0f },
        { &intParameterOf (p, ParameterIndex::tone), "440", 440.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // getValueForText answers on the 0 to 1 scale, so its result is turned back into the
        // parameter's own units before it is compared.
        EXPECT_FLOAT_EQ (c.parameter->convertFrom0to1 (c.parameter->getValueForText (c.text)), c.value);
    }
}
