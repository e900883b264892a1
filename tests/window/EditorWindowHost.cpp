// A minimal host for the window test: loads a built VST3, VST2 or CLAP plug-in, keeps the first
// two processing silence on an audio thread and shows the editor in a top-level window titled
// "Krellform window test". It prints "window <X window id>", then answers commands from stdin
// (a CLAP plug-in's only resize, set-size and quit):
//   report  prints "parameter <name> <normalised value>" per parameter, then "end"
//   events  prints what the plug-in sent since the last "events", in order, one
//           "event begin|value|end <name>" line each (gestures and values), then "end"
//   automate  from now on moves the first parameter before every block, as a host's
//           automation does (for measuring the editor's work meanwhile)
//   resize <width> <height>  resizes the editor as a user dragging the host's window does,
//           then prints "size <width> <height>", the size the editor ended with
//   set-size <width> <height>  (CLAP) the same as a host does that sets the size without
//           asking the editor first
//   quit    closes the window, prints what the plug-in sent meanwhile as "events" does,
//           and exits
// With --layout instead, it prints the window rectangles of the editor's controls as
// shell assignments (bar_<index>, cell_<mode>: "x y width height"), for the pointer.
// With --scale <factor> before the plug-in, the host asks the editor for that scale, as a
// host does on a screen of higher resolution (the VST3 content scale, CLAP's set_scale).

#include "ArtworkSlots.h"
#include "ClapEditorView.h"
#include "HostingError.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& path, juce::String& error)
    {
        std::unique_ptr<juce::AudioPluginFormat> format;

        if (path.endsWithIgnoreCase (".vst3"))
            format = std::make_unique<juce::VST3PluginFormat>();
        else
            format = std::make_unique<juce::VSTPluginFormat>();

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, path);

        if (types.isEmpty())
        {
            error = "no " + format->getName() + " plug-in found in " + path;
            return {};
        }

        return format->createInstanceFromDescription (*types[0], 48000.0, 512, error);
    }

    class EditorWindow : public juce::DocumentWindow
    {
    public:
        explicit EditorWindow (juce::Component& editor)
            : DocumentWindow ("Krellform window test", juce::Colours::black, closeButton, false)
        {
            // Only on the desktop once it has its final size: a native window created at the
            // default size races the window manager, which may answer with the old size.
            setUsingNativeTitleBar (true);
            setContentNonOwned (&editor, true);
            setResizable (false, false);
            setTopLeftPosition (40, 40);
            addToDesktop();
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    };

    // A host's audio callback, in miniature.
    class SilenceProcessing
    {
    public:
        explicit SilenceProcessing (juce::AudioProcessor& processor)
            : thread ([this, &processor] {
                  juce::AudioBuffer<float> buffer (2, 512);
                  juce::MidiBuffer midi;
                  auto* automated = processor.getParameters()[0];

                  for (int block = 0; !stop; ++block)
                  {
                      if (automating)
                          automated->setValue (0.5f + 0.5f * std::sin ((float) block * 0.05f));

                      buffer.clear();
                      processor.processBlock (buffer, midi);
                      std::this_thread::sleep_for (std::chrono::milliseconds (10));
                  }
              })
        {
        }

        std::atomic<bool> automating { false };

        ~SilenceProcessing()
        {
            stop = true;
            thread.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // What the plug-in tells its host about its parameters, as the host receives it.
    class ParameterEvents : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ParameterEvents (juce::AudioProcessor& processor)
            : parameters (processor.getParameters())
        {
            for (auto* parameter : parameters)
                parameter->addListener (this);
        }

        ~ParameterEvents() override
        {
            for (auto* parameter : parameters)
                parameter->removeListener (this);
        }

        void printAndForget()
        {
            const juce::ScopedLock lock (eventsLock);

            for (const auto& event : events)
                std::cout << "event " << event << "\n";

            std::cout << "end" << std::endl;
            events.clear();
        }

    private:
        void parameterValueChanged (int index, float) override
        {
            add ("value", index);
        }
        void parameterGestureChanged (int index, bool starting) override
        {
            add (starting ? "begin" : "end", index);
        }

        void add (const char* kind, int index)
        {
            const juce::ScopedLock lock (eventsLock);
            events.add (juce::String (kind) + " " + parameters[index]->getName (100).removeCharacters (" "));
        }

        const juce::Array<juce::AudioProcessorParameter*> parameters;
        juce::CriticalSection eventsLock;
        juce::StringArray events;
    };

    void report (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            std::cout << "parameter " << parameter->getName (100).removeCharacters (" ") << " "
                      << parameter->getValue() << "\n";

        std::cout << "end" << std::endl;
    }

    // Carries out a resize on the message thread and prints the size it came to.
    void resize (juce::Component& editor, const std::function<void (int, int)>& offer, const std::string& command)
    {
        std::istringstream words (command);
        std::string word;
        int width = 0, height = 0;
        words >> word >> width >> height;
        juce::MessageManager::callAsync ([&editor, offer, width, height] {
            offer (width, height);
            std::cout << "size " << editor.getWidth() << " " << editor.getHeight() << std::endl;
        });
    }

    // Commands arrive on stdin; they are carried out on the message thread, until "quit" or
    // the end of the input stops the dispatch loop.
    void answerCommands (const std::function<void (const std::string&)>& carryOut)
    {
        std::thread commands ([&carryOut] {
            std::string line;

            while (std::getline (std::cin, line) && line != "quit")
                carryOut (line);

            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

        juce::MessageManager::getInstance()->runDispatchLoop();
        commands.join();
    }

    // The CLAP module's editor, through the hosting library's CLAP host.
    int showClapEditor (const juce::File& module, std::optional<float> hostScale)
    {
        try
        {
            ClapPlugin plugin (module);
            ClapEditorView view (plugin, hostScale);
            EditorWindow window (view);
            view.attach();
            std::cout << "window " << (juce::pointer_sized_uint) window.getPeer()->getNativeHandle() << std::endl;

            answerCommands ([&view] (const std::string& line) {
                for (const auto askFirst : { true, false })
                    if (line.rfind (askFirst ? "resize " : "set-size ", 0) == 0)
                        resize (
                            view, [&view, askFirst] (int width, int height) { view.offerSize (width, height, askFirst); }, line);
            });

            window.clearContentComponent();
            std::cout << "end" << std::endl;
            return 0;
        }
        catch (const HostingError& error)
        {
            std::cerr << error.what() << "\n";
            return 1;
        }
    }

    void printLayout()
    {
        const auto print = [] (const char* kind, int index, const ArtworkSlots::Slot& slot) {
            const auto r = ArtworkSlots::inWindow (slot);
            std::cout << kind << '_' << index << "=\"" << r.getX() << ' ' << r.getY() << ' '
                      << r.getWidth() << ' ' << r.getHeight() << "\"\n";
        };

        for (int i = 0; i < ArtworkSlots::numBars; ++i)
            print ("bar", i, ArtworkSlots::bars[i]);

        for (int i = 0; i < ArtworkSlots::numModeCells; ++i)
            print ("cell", i, ArtworkSlots::modeCells[i]);
    }
}

int main (int argc, char* argv[])
{
    if (argc == 2 && std::string (argv[1]) == "--layout")
    {
        printLayout();
        return 0;
    }

    const auto hostScale = argc == 4 && std::string (argv[1]) == "--scale" ? std::optional<float> (std::stof (argv[2])) : std::nullopt;

    if (argc != 2 && !hostScale)
    {
        std::cerr << "usage: " << argv[0] << " [--scale <factor>] <Krellform.vst3 | Krellform.so> | --layout\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;

    juce::String error;
    const auto* pluginPath = argv[argc - 1];

    if (juce::String (pluginPath).endsWithIgnoreCase (".clap"))
        return showClapEditor (juce::File (juce::String::fromUTF8 (pluginPath)), hostScale);

    auto plugin = loadPlugin (juce::String::fromUTF8 (pluginPath), error);

    if (plugin == nullptr)
    {
        std::cerr << "cannot load " << pluginPath << ": " << error << "\n";
        return 1;
    }

    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    {
        ParameterEvents events (*plugin);
        SilenceProcessing audio (*plugin);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());

        if (editor == nullptr)
        {
            std::cerr << "the plug-in has no editor\n";
            return 1;
        }

        if (hostScale)
            editor->setScaleFactor (*hostScale);

        EditorWindow window (*editor);
        std::cout << "window " << (juce::pointer_sized_uint) window.getPeer()->getNativeHandle() << std::endl;

        auto& shown = *editor;
        answerCommands ([&plugin, &events, &audio, &shown] (const std::string& line) {
            if (line == "report")
                juce::MessageManager::callAsync ([&plugin] { report (*plugin); });
            else if (line == "events")
                juce::MessageManager::callAsync ([&events] { events.printAndForget(); });
            else if (line == "automate")
                audio.automating = true;
            else if (line.rfind ("resize ", 0) == 0)
                resize (
                    shown, [&shown] (int width, int height) { shown.setSize (width, height); }, line);
        });

        window.clearContentComponent();
        editor.reset();
        events.printAndForget();
    }

    plugin->releaseResources();
    return 0;
}
