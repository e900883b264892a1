// The CLAP module's parameters: in their own ranges with the IDs saved projects know them
// by, the texts the other formats show, text and value round trips, and the host values
// it must not take.

#include "ClapTestSupport.h"
#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace
{
    struct ExpectedParameter
    {
        clap_id id;
        const char* name;
        double min, max, defaultValue;
        bool stepped;
    };

    // The IDs are hashes of the parameters' own IDs ("mix", ...): CLAP hosts save them
    // in their projects, so they never change. The first state version's nine as on
    // record; every row added since follows by the same rule.
    constexpr ExpectedParameter firstNine[] {
        { 108124u, "Mix", 0.0, 100.0, 50.0, false },
        { 3041621220u, "Gain in", -50.0, 50.0, 0.0, false },
        { 4095950703u, "Gain out", -50.0, 50.0, 0.0, false },
        { 95852938u, "Drive", 0.0, 50.0, 0.0, false },
        { 2971441128u, "Drive 2", 0.0, 50.0, 0.0, false },
        { 3565938u, "Tone", 0.0, 20000.0, 20.0, true },
        { 3277125906u, "Tone Post", 1.0, 20000.0, 20000.0, true },
        { 1797853884u, "Symmetry", 0.0, 100.0, 50.0, false },
        { 2742651163u, "Filter Mode", 0.0, 2.0, 0.0, true },
    };

    // The string's 32-bit hash: 31 times the hash so far plus each character.
    clap_id hashOf (const char* parameterId)
    {
        std::uint32_t hash = 0;

        for (; *parameterId != 0; ++parameterId)
            hash = 31 * hash + static_cast<unsigned char> (*parameterId);

        return hash;
    }

    const std::vector<ExpectedParameter> expectedParameters = [] {
        std::vector<ExpectedParameter> expected (std::begin (firstNine), std::end (firstNine));

        for (auto index = expected.size(); index < std::size (parameterTable); ++index)
        {
            const auto& row = parameterTable[index];
            expected.push_back ({ hashOf (row.id), row.name, row.start, row.end, row.defaultValue,
                                  row.parameterClass == ParameterClass::integer });
        }

        return expected;
    }();

    juce::String textOf (const ClapPlugin& plugin, clap_id id, double value)
    {
        char text[128] {};
        EXPECT_TRUE (plugin.params()->value_to_text (plugin.getPlugin(), id, value, text, sizeof (text)));
        return text;
    }

    // Values across each range: its ends, the default, and points between.
    std::vector<double> valuesAcross (const clap_param_info& info)
    {
        std::vector<double> values { info.min_value, info.max_value, info.default_value };

        for (const auto fraction : { 0.001, 0.1, 0.333, 0.5, 0.77, 0.999 })
        {
            const auto value = info.min_value + fraction * (info.max_value - info.min_value);
            values.push_back ((info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (value) : value);
        }

        return values;
    }
}

TEST (ClapParameters, AreInTheirOwnRangesWithStableIds)
{
    const auto plugin = makeBuiltClap();
    const auto infos = parameterInfosOf (*plugin);
    ASSERT_EQ (infos.size(), expectedParameters.size());

    for (size_t index = 0; index < infos.size(); ++index)
    {
        const auto& info = infos[index];
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (info.id, expected.id);
        EXPECT_EQ (hashOf (parameterTable[index].id), expected.id) << "the rule the later rows' IDs follow";
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_EQ (info.min_value, expected.min);
        EXPECT_EQ (info.max_value, expected.max);
        EXPECT_EQ (info.default_value, expected.defaultValue);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ (valueOf (*plugin, info.id), expected.defaultValue);
    }
}

// The texts are the processor's own, which the other formats show; a text read back
// gives a value that shows the same text, and a stepped parameter's value exactly.
TEST (ClapParameters, ShowTheProcessorsTextsAndReadThemBack)
{
    const auto plugin = makeBuiltClap();
    KrellformAudioProcessor processor;
    const auto infos = parameterInfosOf (*plugin);

    for (size_t index = 0; index < infos.size(); ++index)
    {
        const auto& info = infos[index];
        auto* own = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[(int) index]);
        ASSERT_NE (own, nullptr);

        for (const auto value : valuesAcross (info))
        {
            SCOPED_TRACE (juce::String (info.name) + " at " + juce::String (value, 6));
            const auto text = textOf (*plugin, info.id, value);
            EXPECT_EQ (text, own->getText (own->convertTo0to1 ((float) value), 128));

            double readBack = 0.0;
            ASSERT_TRUE (plugin->params()->text_to_value (plugin->getPlugin(), info.id, text.toRawUTF8(), &readBack));
            EXPECT_EQ (textOf (*plugin, info.id, readBack), text);

            if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            {
                EXPECT_EQ (readBack, value);
            }
        }
    }
}

TEST (ClapParameters, IgnoreHostValuesThatAreNoNumber)
{
    const auto plugin = makeBuiltClap();
    const double notNumbers[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity() };

    for (const auto& info : parameterInfosOf (*plugin))
    {
        const ClapPlugin::ParameterChange set { 0, info.id, info.cookie, info.max_value };
        plugin->flushParameters (&set, 1);

        for (const auto value : notNumbers)
        {
            const ClapPlugin::ParameterChange change { 0, info.id, info.cookie, value };
            plugin->flushParameters (&change, 1);
            EXPECT_EQ (valueOf (*plugin, info.id), info.max_value) << info.name << " took " << value;
        }
    }
}

TEST (ClapParameters, RefuseIdsThePluginDoesNotHave)
{
    const auto plugin = makeBuiltClap();
    const auto* params = plugin->params();
    constexpr clap_id unknown = 12345u;
    double value = 0.0;
    char text[64] {};

    EXPECT_FALSE (params->get_value (plugin->getPlugin(), unknown, &value));
    EXPECT_FALSE (params->value_to_text (plugin->getPlugin(), unknown, 1.0, text, sizeof (text)));
    EXPECT_FALSE (params->text_to_value (plugin->getPlugin(), unknown, "1", &value));
    EXPECT_EQ (parameterInfosOf (*plugin).size(), expectedParameters.size());
}
