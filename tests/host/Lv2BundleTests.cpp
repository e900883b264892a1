#include "ParameterTable.h"
#include "StateEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

namespace
{
    // What LV2 hosts and their saved sessions know the plug-in by. Its parameters are
    // known by this URI followed by ':' and the parameter's ID; the framework's host
    // puts "des:" in front of such parameter URIs for its own parameter IDs.
    constexpr auto pluginUri = "urn:tarnwicksound:krellform";

    class Lv2Bundle : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // The framework's host keeps the first bundle it reads under a URI, and would
            // read the installed copies in ~/.lv2 and /usr/lib/lv2 before the one under
            // test: it reads the folders of LV2_PATH instead (patches/juce/08-lv2-host-search-path.patch),
            // here none.
            setenv ("LV2_PATH", "", 1);
        }

        void SetUp() override
        {
            const auto bundleFolder = juce::File (KRELLFORM_LV2_BUNDLE).getParentDirectory();
            format.searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), false, false);
        }

        juce::OwnedArray<juce::PluginDescription> findKrellform()
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, pluginUri);
            return found;
        }

        std::unique_ptr<juce::AudioPluginInstance> createKrellform()
        {
            const auto found = findKrellform();

            if (found.isEmpty())
                return {};

            juce::String error;
            auto instance = format.createInstanceFromDescription (*found.getFirst(), 48000.0, 256, error);
            EXPECT_TRUE (error.isEmpty()) << error;

            if (instance != nullptr)
                instance->prepareToPlay (48000.0, 256);

            return instance;
        }

        // Parameter changes travel between host and plug-in as events of a processed block,
        // in both directions: nothing reaches the other side before the next one.
        static void processOneBlock (juce::AudioPluginInstance& instance)
        {
            juce::AudioBuffer<float> audio (2, 256);
            audio.clear();
            juce::MidiBuffer midi;
            instance.processBlock (audio, midi);
        }

        static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
        {
            for (auto* parameter : instance.getParameters())
                if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                    if (withId->getParameterID() == id)
                        return parameter;

            return nullptr;
        }

        juce::ScopedJuceInitialiser_GUI framework;
        juce::LV2PluginFormat format;
    };
}

TEST_F (Lv2Bundle, IsFoundByItsUriWithTheProductIdentity)
{
    const auto found = findKrellform();
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found.getFirst();
    EXPECT_EQ (description.fileOrIdentifier, "urn:tarnwicksound:krellform");
    EXPECT_EQ (description.name, "Krellform");
    EXPECT_EQ (description.manufacturerName, "tarnwicksound");
    EXPECT_EQ (description.category, "Distortion Plugin");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (description.isInstrument);
}

// LV2 has no parameter order (hosts list them as they like); the URIs are the identity.
TEST_F (Lv2Bundle, ShowsEveryParameterUnderItsUri)
{
    auto instance = createKrellform();
    ASSERT_NE (instance, nullptr);

    // The first state version's nine as sessions hold them, then every row added since.
    std::vector<std::pair<juce::String, juce::String>> parameters {
        { "des:urn:tarnwicksound:krellform:mix", "Mix" },
        { "des:urn:tarnwicksound:krellform:gainin", "Gain in" },
        { "des:urn:tarnwicksound:krellform:gainout", "Gain out" },
        { "des:urn:tarnwicksound:krellform:drive", "Drive" },
        { "des:urn:tarnwicksound:krellform:drive2", "Drive 2" },
        { "des:urn:tarnwicksound:krellform:tone", "Tone" },
        { "des:urn:tarnwicksound:krellform:tonepost", "Tone Post" },
        { "des:urn:tarnwicksound:krellform:symmetry", "Symmetry" },
        { "des:urn:tarnwicksound:krellform:filtermode", "Filter Mode" },
    };

    for (auto index = parameters.size(); index < std::size (parameterTable); ++index)
        parameters.push_back ({ juce::String ("des:") + pluginUri + ":" + parameterTable[index].id, parameterTable[index].name });

    for (const auto& [id, name] : parameters)
    {
        auto* parameter = findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->getName (64), name);
    }

    // The parameters and the host's own bypass, which it makes of the bundle's "enabled" port.
    EXPECT_EQ (instance->getParameters().size(), numParameters + 1);
}

// An LV2 host formats values itself, as plain numbers from the bundle's linear ranges
// (whole ones for the integers): nothing of the plug-in's own texts travels in this
// format, so this is what its users read.
TEST_F (Lv2Bundle, HostFormatsTheValuesItself)
{
    auto instance = createKrellform();
    ASSERT_NE (instance, nullptr);

    const struct
    {
        const char* id;
        float normalised;
        const char* text;
    } cases[] {
        { "des:urn:tarnwicksound:krellform:mix", 0.5f, "50" },
        { "des:urn:tarnwicksound:krellform:gainin", 0.625f, "12.5" },
        { "des:urn:tarnwicksound:krellform:tone", 0.022f, "440" },
        { "des:urn:tarnwicksound:krellform:filtermode", 0.5f, "1" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = findParameter (*instance, c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_EQ (parameter->getText (c.normalised, 8), c.text) << c.id;
        EXPECT_EQ (parameter->getLabel(), "") << c.id;
    }
}

// The bundle says which parameters take whole numbers; the floats stay continuous.
TEST_F (Lv2Bundle, DescribesTheIntegersAsWholeNumbers)
{
    auto instance = createKrellform();
    ASSERT_NE (instance, nullptr);

    const struct
    {
        const char* id;
        bool discrete;
        int steps;
    } cases[] {
        { "des:urn:tarnwicksound:krellform:mix", false, juce::AudioProcessor::getDefaultNumParameterSteps() },
        { "des:urn:tarnwicksound:krellform:drive2", false, juce::AudioProcessor::getDefaultNumParameterSteps() },
        { "des:urn:tarnwicksound:krellform:tone", true, 20001 },
        { "des:urn:tarnwicksound:krellform:tonepost", true, 20000 },
        { "des:urn:tarnwicksound:krellform:filtermode", true, 3 },
    };

    for (const auto& c : cases)
    {
        auto* parameter = findParameter (*instance, c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_EQ (parameter->isDiscrete(), c.discrete) << c.id;
        EXPECT_EQ (parameter->getNumSteps(), c.steps) << c.id;
    }
}

// An LV2 host knows the values only from the plug-in's messages: the plug-in tells it
// every one in its first block, and again after a state restore, changed or not.
TEST_F (Lv2Bundle, ReportsEveryValueWhenCreatedAndAfterARestore)
{
    auto instance = createKrellform();
    ASSERT_NE (instance, nullptr);

    struct Reports : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override
        {
            ++heard[index];
        }
        void parameterGestureChanged (int, bool) override
        {
        }

        std::map<int, int> heard;
    } reports;

    const auto expectEveryValueReportedOnce = [&] (const char* when) {
        for (auto* parameter : instance->getParameters())
        {
            const auto id = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter)->getParameterID();

            if (id.startsWith ("des:"))
            {
                EXPECT_EQ (reports.heard[parameter->getParameterIndex()], 1) << id << " " << when;
            }
        }
    };

    for (auto* parameter : instance->getParameters())
        parameter->addListener (&reports);

    processOneBlock (*instance);
    expectEveryValueReportedOnce ("when created");

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    reports.heard.clear();
    instance->setStateInformation (state.getData(), (int) state.getSize());
    processOneBlock (*instance);
    expectEveryValueReportedOnce ("after a restore of the same values");

    reports.heard.clear();
    processOneBlock (*instance);
    EXPECT_TRUE (reports.heard.empty()) << "values are reported again without a reason";

    for (auto* parameter : instance->getParameters())
        parameter->removeListener (&reports);
}

TEST_F (Lv2Bundle, StateRoundTripsThroughTheStateInterface)
{
    auto saved = createKrellform();
    ASSERT_NE (saved, nullptr);

    auto* savedMix = findParameter (*saved, "des:urn:tarnwicksound:krellform:mix");
    auto* savedFilterMode = findParameter (*saved, "des:urn:tarnwicksound:krellform:filtermode");
    ASSERT_TRUE (savedMix != nullptr && savedFilterMode != nullptr);
    savedMix->setValueNotifyingHost (0.25f);
    savedFilterMode->setValueNotifyingHost (1.0f);
    processOneBlock (*saved);

    juce::MemoryBlock state;
    saved->getStateInformation (state);

    // The session keeps the processor's own block (290 bytes in the first state version)
    // under the plug-in's key.
    const auto blockSize = StateEnvelope::around (StateEnvelope::defaultText).size();
    EXPECT_TRUE (state.toString().contains ("<urn:tarnwicksound:krellform:StateString> \"" + juce::String (blockSize) + "."))
        << state.toString();

    auto restored = createKrellform();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // The plug-in reports the restored values to the host in its next block, not before.
    processOneBlock (*restored);

    juce::MemoryBlock restoredState;
    restored->getStateInformation (restoredState);
    EXPECT_EQ (restoredState.toString(), state.toString());
    EXPECT_FLOAT_EQ (findParameter (*restored, "des:urn:tarnwicksound:krellform:mix")->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (findParameter (*restored, "des:urn:tarnwicksound:krellform:filtermode")->getValue(), 1.0f);
}

// A NaN from the host leaves the plug-in's value as it was, so its state holds only numbers.
// (The framework's host limits an infinity to the range before it sends anything, and the
// whole-number parameters travel as atom:Int, which holds no NaN.)
TEST_F (Lv2Bundle, IgnoresAValueThatIsNotANumber)
{
    auto instance = createKrellform();
    ASSERT_NE (instance, nullptr);

    for (const auto* id : { "des:urn:tarnwicksound:krellform:mix", "des:urn:tarnwicksound:krellform:drive",
                            "des:urn:tarnwicksound:krellform:symmetry" })
    {
        auto* parameter = findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (0.25f);
        processOneBlock (*instance);

        juce::MemoryBlock kept;
        instance->getStateInformation (kept);

        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        processOneBlock (*instance);

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        EXPECT_EQ (state.toString(), kept.toString()) << id;
    }
}
