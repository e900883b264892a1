#include "KrellformAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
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
    ASSERT_EQ (parameters.size(), 9);

    for (int index = 0; index < 9; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), index);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr, expected.isFloat);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue);

        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (0.5f), expected.centre);

        // A float keeps any value a host sends, unstepped; an integer offers whole steps.
        if (expected.isFloat)
            EXPECT_NEAR (parameter->convertTo0to1 (parameter->convertFrom0to1 (0.123457f)), 0.123457f, 1.0e-6f);
        else
            EXPECT_EQ (parameter->getNumSteps(), (int) (expected.end - expected.start) + 1);
    }
}

TEST (ParameterSet, PointersMatchTheIndexOrder)
{
    KrellformAudioProcessor p;
    const juce::AudioProcessorParameter* pointers[] = { p.mixParam, p.gainInParam, p.gainOutParam, p.driveParam, p.drive2Param,
                                                        p.toneParam, p.tonePostParam, p.symmetryParam, p.filterModeParam };

    for (int index = 0; index < 9; ++index)
        EXPECT_EQ (p.getParameters()[index], pointers[index]) << index;
}

TEST (ParameterSet, SkewedRangesPutZeroAndLowDecibelsAtTheCentre)
{
    KrellformAudioProcessor p;

    for (auto* gain : { p.gainInParam, p.gainOutParam })
    {
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (0.5f), 0.0f);
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (0.75f), 12.5f);
        EXPECT_FLOAT_EQ (gain->convertFrom0to1 (0.25f), -12.5f);
    }

    for (auto* drive : { p.driveParam, p.drive2Param })
        EXPECT_FLOAT_EQ (drive->convertFrom0to1 (0.5f), 12.5f);
}

TEST (ParameterSet, IntegerRangesClampAtTheirEnds)
{
    KrellformAudioProcessor p;

    *p.toneParam = 0;
    EXPECT_EQ (p.toneParam->get(), 0);

    // The low-pass never switches off: its frequency stops at 1 Hz.
    *p.tonePostParam = 0;
    EXPECT_EQ (p.tonePostParam->get(), 1);

    const std::pair<int, int> modes[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 } };

    for (auto [assigned, stored] : modes)
    {
        *p.filterModeParam = assigned;
        EXPECT_EQ (p.filterModeParam->get(), stored) << assigned;
    }
}

TEST (ParameterSet, BusesAreStereoInputAndOutput)
{
    KrellformAudioProcessor p;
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
        int maximumLength;
        const char* text;
    } cases[] {
        { p.mixParam, 50.0f, 1024, "50.00" },
        { p.gainInParam, -12.5f, 1024, "-12.50" },
        { p.gainOutParam, -50.0f, 8, "-50.00" },
        { p.driveParam, 0.0f, 8, "0.00" },
        { p.drive2Param, 33.333f, 8, "33.33" },
        { p.symmetryParam, 99.999f, 8, "100.00" },
        // Cut to the host's room, as the display of a narrow host column.
        { p.gainInParam, -12.5f, 4, "-12." },
        { p.mixParam, 100.0f, 3, "100" },
        { p.toneParam, 440.0f, 1024, "440" },
        { p.tonePostParam, 20000.0f, 8, "20000" },
        { p.filterModeParam, 2.0f, 8, "2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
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
        float value;
    } cases[] {
        { p.gainInParam, "12.5", 12.5f },
        { p.gainInParam, "-3.25 dB", -3.25f },
        { p.driveParam, "1e1", 10.0f },
        { p.mixParam, "abc", 0.0f },
        { p.mixParam, "", 0.0f },
        // Beyond the range: the parameter stops at its end.
        { p.symmetryParam, "250", 100.0f },
        { p.toneParam, "440", 440.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (c.parameter->convertFrom0to1 (c.parameter->getValueForText (c.text)), c.value);
    }
}
