// The built CLAP module's editor in a window of the hosting library's CLAP host, driven
// with real X input: each change reaches the host as a begin, values and an end of one
// parameter, in order, in the events of a block when the host is processing and in a
// flush when it is not, and closing the editor mid-drag still ends the gesture.

#include "ArtworkSlots.h"
#include "ClapEditorWindow.h"
#include "ClapTestSupport.h"
#include "EditorControls.h"
#include "PrivateSettingsFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace
{
    using namespace std::chrono_literals;

    // One event as the host received it; the value only for values.
    struct Received
    {
        uint16_t type;
        clap_id id;
        double value;
    };

    // The plug-in's output events, from whichever thread delivers them.
    class ReceivedEvents
    {
    public:
        ReceivedEvents()
        {
            list.ctx = this;
            list.try_push = [] (const clap_output_events* self, const clap_event_header* header) noexcept {
                return static_cast<ReceivedEvents*> (self->ctx)->add (*header);
            };
        }

        const clap_output_events& outputEvents() const noexcept
        {
            return list;
        }

        std::vector<Received> all() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return events;
        }

        // Whatever arrived is kept, so that a fault shows where a well-formed event did not.
        bool add (const clap_event_header& header) noexcept
        {
            Received event { header.type, CLAP_INVALID_ID, 0.0 };

            if (header.space_id == CLAP_CORE_EVENT_SPACE_ID && header.type == CLAP_EVENT_PARAM_VALUE
                && header.size == sizeof (clap_event_param_value))
            {
                const auto& value = reinterpret_cast<const clap_event_param_value&> (header);
                event.id = value.param_id;
                event.value = value.value;
            }
            else if (header.space_id == CLAP_CORE_EVENT_SPACE_ID
                     && (header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END)
                     && header.size == sizeof (clap_event_param_gesture))
            {
                event.id = reinterpret_cast<const clap_event_param_gesture&> (header).param_id;
            }

            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (event);
            return true;
        }

    private:
        clap_output_events list {};
        mutable std::mutex mutex;
        std::vector<Received> events;
    };

    // The events as one line, each run of values as one "value" (a drag sends as many as
    // the pointer moves): "begin Drive, value Drive, end Drive".
    std::string summaryOf (const std::vector<Received>& events, const std::vector<clap_param_info>& infos)
    {
        const auto nameOf = [&] (clap_id id) -> std::string {
            for (const auto& info : infos)
                if (info.id == id)
                    return info.name;
            return "unknown(" + std::to_string (id) + ")";
        };
        const auto kindOf = [] (uint16_t type) -> std::string {
            switch (type)
            {
                case CLAP_EVENT_PARAM_GESTURE_BEGIN:
                    return "begin";
                case CLAP_EVENT_PARAM_GESTURE_END:
                    return "end";
                case CLAP_EVENT_PARAM_VALUE:
                    return "value";
                default:
                    return "event" + std::to_string (type);
            }
        };

        std::string summary, last;

        for (const auto& event : events)
        {
            const auto item = kindOf (event.type) + " " + nameOf (event.id);

            if (item == last && event.type == CLAP_EVENT_PARAM_VALUE)
                continue;

            summary += (summary.empty() ? "" : ", ") + item;
            last = item;
        }

        return summary;
    }

    // How the host takes the plug-in's events: in the blocks it processes on an audio
    // thread, by a flush on that thread between blocks it does not process, or by a flush
    // on the main thread with the plug-in inactive.
    enum class Delivery
    {
        processing,
        activeNotProcessing,
        inactive
    };

    // The host's audio thread for the first two, none for the last.
    class AudioThread
    {
    public:
        AudioThread (ClapPlugin& pluginToRun, Delivery delivery)
            : plugin (pluginToRun)
        {
            if (delivery == Delivery::inactive)
                return;

            if (!plugin.activate (48000.0, 1, 256))
                throw std::runtime_error ("the plug-in did not activate");

            thread = std::thread ([this, delivery] {
                float left[64] {}, right[64] {};
                const float* inputs[] { left, right };
                float* outputs[] { left, right };
                const auto processing = delivery == Delivery::processing && plugin.startProcessing();

                while (!stop)
                {
                    if (processing)
                        plugin.process (inputs, outputs, 64);
                    else
                        plugin.flushIfRequested();

                    std::this_thread::sleep_for (1ms);
                }

                if (processing)
                    plugin.stopProcessing();
            });
        }

        ~AudioThread()
        {
            stopAndDeactivate();
        }

        // As a host closing a session does, before it closes the editor.
        void stopAndDeactivate()
        {
            stop = true;

            if (thread.joinable())
                thread.join();

            plugin.deactivate();
        }

    private:
        ClapPlugin& plugin;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // The host's idle loop, which also runs the plug-in's editor (its timer), until the
    // condition holds or ten seconds pass.
    bool runUntil (ClapPlugin& plugin, const std::function<bool()>& condition)
    {
        for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;)
        {
            plugin.runMainThreadWork();

            if (condition())
                return true;

            std::this_thread::sleep_for (2ms);
        }

        return false;
    }

    void runFor (ClapPlugin& plugin, std::chrono::milliseconds duration)
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        runUntil (plugin, [&] { return std::chrono::steady_clock::now() >= until; });
    }

    juce::Rectangle<int> barOf (int parameterIndex)
    {
        for (int slot = 0; slot < ArtworkSlots::numBars; ++slot)
            if (EditorControls::barParameters[slot] == parameterIndex)
                return ArtworkSlots::inWindow (ArtworkSlots::bars[slot]);

        throw std::logic_error ("no bar shows that parameter");
    }

    juce::Point<int> alongBar (int parameterIndex, int fromLeft)
    {
        const auto bar = barOf (parameterIndex);
        return { bar.getX() + fromLeft, bar.getCentreY() };
    }

    // What the user does, with the host's loop running in between as a desktop's would.
    struct Input
    {
        ClapPlugin& plugin;
        ClapEditorWindow& window;
        ReceivedEvents& received;
        AudioThread& audio;

        void pause()
        {
            runFor (plugin, 60ms);
        }

        // A drag of the drive bar that is not let go, until the host has its begin and values.
        void holdDriveDragged()
        {
            pressAndMove (ParameterIndex::drive, { 20, 70 });
            const auto infos = parameterInfosOf (plugin);
            ASSERT_TRUE (runUntil (plugin, [&] { return summaryOf (received.all(), infos) == "begin Drive, value Drive"; }))
                << summaryOf (received.all(), infos);
        }

        void pressAndMove (int parameterIndex, std::initializer_list<int> offsets)
        {
            auto offset = offsets.begin();
            window.moveTo (alongBar (parameterIndex, *offset));
            pause();
            window.button (true);
            pause();

            while (++offset != offsets.end())
            {
                window.moveTo (alongBar (parameterIndex, *offset));
                pause();
            }
        }
    };

    struct GestureCase
    {
        const char* name;
        const char* parameterName;
        void (*perform) (Input&);
        // Where the parameter stands afterwards, in its own units.
        double minimum, maximum;
    };

    void PrintTo (const GestureCase& gestureCase, std::ostream* out)
    {
        *out << gestureCase.name;
    }

    const GestureCase gestureCases[] {
        { "drag", "Drive",
          [] (Input& input) {
              input.pressAndMove (ParameterIndex::drive, { 4, 54, 134, barOf (ParameterIndex::drive).getWidth() - 6 });
              input.window.button (false);
          },
          40.0, 50.0 },
        { "click", "Filter Mode",
          [] (Input& input) {
              input.window.moveTo (ArtworkSlots::inWindow (ArtworkSlots::modeCells[2]).getCentre());
              input.pause();
              input.window.button (true);
              input.pause();
              input.window.button (false);
          },
          2.0, 2.0 },
        // A click on the face gives the editor the keyboard, Tab the first bar (mix), and
        // the right arrow moves it a hundredth of its length.
        { "key", "Mix",
          [] (Input& input) {
              input.window.moveTo ({ 3, 3 });
              input.pause();
              input.window.button (true);
              input.window.button (false);
              input.pause();
              input.window.press (ClapEditorWindow::Key::tab);
              input.pause();
              input.window.press (ClapEditorWindow::Key::right);
          },
          51.0, 51.0 },
        // The editor goes while the button is still held; the release comes too late for it.
        { "closedMidDrag", "Drive",
          [] (Input& input) {
              input.holdDriveDragged();
              input.window.close();
              input.window.button (false);
          },
          1.0, 30.0 },
        // The end comes after the host stopped: only a flush on the main thread carries it.
        { "closedMidDragOnceStopped", "Drive",
          [] (Input& input) {
              input.holdDriveDragged();
              input.audio.stopAndDeactivate();
              input.window.close();
              input.window.button (false);
          },
          1.0, 30.0 },
        // Hosts that close their window by hiding the editor: the release still ends it.
        { "hiddenMidDrag", "Drive",
          [] (Input& input) {
              input.holdDriveDragged();
              input.plugin.gui()->hide (input.plugin.getPlugin());
              input.pause();
              input.window.button (false);
          },
          1.0, 30.0 },
    };

    struct DeliveryCase
    {
        Delivery delivery;
        const char* name;
    };

    const DeliveryCase deliveries[] {
        { Delivery::processing, "InBlocks" },
        { Delivery::activeNotProcessing, "FlushedOnTheAudioThread" },
        { Delivery::inactive, "FlushedOnTheMainThread" },
    };

    void PrintTo (const DeliveryCase& deliveryCase, std::ostream* out)
    {
        *out << deliveryCase.name;
    }

    class ClapEditorGestures : public testing::TestWithParam<std::tuple<GestureCase, DeliveryCase>>
    {
    };
}

TEST_P (ClapEditorGestures, ArriveAsBeginValuesAndEndOfTheirParameter)
{
    const auto& [gestureCase, deliveryCase] = GetParam();
    const PrivateSettingsFolder settings;
    auto plugin = makeBuiltClap();
    ASSERT_NE (plugin->gui(), nullptr);
    const auto infos = parameterInfosOf (*plugin);
    ReceivedEvents received;
    plugin->sendPluginEventsTo (received.outputEvents());

    {
        ClapEditorWindow window (*plugin);
        AudioThread audio (*plugin, deliveryCase.delivery);
        ASSERT_TRUE (runUntil (*plugin, [&] { return window.editorShows(); }));
        runFor (*plugin, 300ms);
        ASSERT_EQ (summaryOf (received.all(), infos), "") << "the editor sent events before any input";

        Input input { *plugin, window, received, audio };
        gestureCase.perform (input);

        const auto expected = "begin " + std::string (gestureCase.parameterName) + ", value " + gestureCase.parameterName
                              + ", end " + gestureCase.parameterName;
        EXPECT_TRUE (runUntil (*plugin, [&] { return summaryOf (received.all(), infos) == expected; }))
            << "the host received \"" << summaryOf (received.all(), infos) << "\", not \"" << expected << "\"";
        // Nothing after the end.
        runFor (*plugin, 200ms);
        EXPECT_EQ (summaryOf (received.all(), infos), expected);
    }

    const auto events = received.all();
    ASSERT_GE (events.size(), 3u);
    const auto last = events.end() - 2;
    EXPECT_EQ (last->type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_GE (last->value, gestureCase.minimum);
    EXPECT_LE (last->value, gestureCase.maximum);
    EXPECT_EQ (last->value, valueOf (*plugin, last->id)) << "the last value sent is where the parameter stands";
    EXPECT_EQ (plugin->getHostCalls().wrongThreadCalls.load(), 0) << plugin->getHostCalls().firstWrongThreadCall.load();
}

INSTANTIATE_TEST_SUITE_P (Inputs, ClapEditorGestures, testing::Combine (testing::ValuesIn (gestureCases), testing::ValuesIn (deliveries)),
                          [] (const testing::TestParamInfo<ClapEditorGestures::ParamType>& testCase) {
                              return std::string (std::get<1> (testCase.param).name) + "_" + std::get<0> (testCase.param).name;
                          });
