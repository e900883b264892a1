#include "KrellformAudioProcessor.h"
#include "KrellformIdentity.h"
#include "LiveAudioDevice.h"
#include "LiveProcessing.h"
#include "LiveStateFile.h"
#include "QuitRequests.h"
#include "StandaloneCommandLine.h"
#include "StandaloneSettings.h"
#include "StandaloneWindow.h"
#include "WholeFileWrite.h"

#include <iostream>

namespace
{
    // Printed for whoever started the program from a terminal or a script, and shown to
    // whoever sees only the window: once the window is up, which would otherwise cover a
    // message told while it starts where there is no window manager.
    void tell (const juce::String& title, const juce::String& message)
    {
        std::cerr << "krellform: " << message << std::endl;
        juce::MessageManager::callAsync ([title, message] {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
        });
    }
}

class StandaloneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override
    {
        return KRELLFORM_PRODUCT_NAME;
    }

    const juce::String getApplicationVersion() override
    {
        return KRELLFORM_VERSION_TEXT;
    }

    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }

    void initialise (const juce::String&) override
    {
        const auto parsed = parseStandaloneCommandLine (getCommandLineParameterArray());

        if (parsed.error.isNotEmpty() || parsed.options.showHelp || parsed.options.showVersion)
        {
            if (parsed.error.isNotEmpty())
                std::cerr << "krellform: " << parsed.error << "\n"
                          << standaloneUsage;
            else
                std::cout << (parsed.options.showHelp ? juce::String (standaloneUsage)
                                                      : "krellform " + getApplicationVersion() + "\n");

            setApplicationReturnValue (parsed.error.isNotEmpty() ? 2 : 0);
            quit();
            return;
        }

        juce::MemoryBlock givenState;

        if (parsed.options.stateFile)
        {
            const auto read = readLiveState (*parsed.options.stateFile, givenState);

            // Most often a mistyped name: starting anyway would put another sound in
            // place of the kept one at the close. Nothing has been touched yet.
            if (read.failed())
            {
                std::cerr << "krellform: " << read.getErrorMessage() << ": not started, the kept sound is unchanged"
                          << std::endl;
                setApplicationReturnValue (2);
                quit();
                return;
            }
        }

        settingsFile = parsed.options.settingsFile.value_or (defaultSettingsFile());
        auto loaded = readSettings (settingsFile);
        settings = std::move (loaded.settings);

        if (loaded.problem.isNotEmpty())
            tell ("Settings", loaded.problem);

        const auto& state = parsed.options.stateFile ? givenState : settings.processorState;

        if (state.getSize() > 0)
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        if (parsed.options.quality)
            processor.setQuality (*parsed.options.quality);

        live.inputMuted = settings.inputMuted;
        live.monoInput = settings.monoInput;
        startAudio();

        window = std::make_unique<StandaloneWindow> (
            processor, live, deviceManager,
            StandaloneWindow::Actions { [this] { askToSaveState(); }, [this] { askToLoadState(); },
                                        [this] { systemRequestedQuit(); }, [this] { return processor.getQuality(); },
                                        [this] (Quality quality) { processor.setQuality (quality); } });

        window->showProblem (audio.problem());

        if (settings.windowPosition)
            window->placeFrameAt (*settings.windowPosition);
        else
            window->centreWithSize (window->getWidth(), window->getHeight());

        window->setVisible (true);
    }

    void shutdown() override
    {
        if (window == nullptr)
            return;

        settings.windowPosition = window->framePosition();
        window = nullptr;

        deviceManager.removeAudioCallback (&live);
        settings.audioDevice = deviceManager.createStateXml();
        deviceManager.closeAudioDevice();

        settings.inputMuted = live.inputMuted;
        settings.monoInput = live.monoInput;
        settings.processorState.reset();
        processor.getStateInformation (settings.processorState);

        const auto written = writeSettings (settingsFile, settings);

        if (written.failed())
        {
            std::cerr << "krellform: " << written.getErrorMessage() << std::endl;
            setApplicationReturnValue (1);
        }
    }

    void systemRequestedQuit() override
    {
        quit();
    }

    void anotherInstanceStarted (const juce::String&) override
    {
    }

private:
    void startAudio()
    {
        audio.open (settings.audioDevice.get());
        deviceManager.addAudioCallback (&live);
    }

    // In the window for as long as it lasts, and once on standard error; so is the
    // device that plays, for whoever wonders which one it is.
    void showAudioProblem (const juce::String& problem)
    {
        if (problem.isNotEmpty())
            std::cerr << "krellform: " << problem << std::endl;
        else if (auto* device = deviceManager.getCurrentAudioDevice())
            std::cerr << "krellform: playing through " << device->getTypeName() << "'s device \"" << device->getName()
                      << "\" at " << juce::roundToInt (device->getCurrentSampleRate()) << " Hz in blocks of "
                      << device->getCurrentBufferSizeSamples() << " frames" << std::endl;

        if (window != nullptr)
            window->showProblem (problem);
    }

    juce::File stateFolder() const
    {
        return settings.stateFolder.isDirectory() ? settings.stateFolder
                                                  : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    void askToSaveState()
    {
        const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting;

        chooseStateFile ("Save the sound", stateFolder().getChildFile ("Krellform.state"), "*.state", flags,
                         [this] (const juce::File& file) {
                             juce::MemoryBlock state;
                             processor.getStateInformation (state);
                             const auto written = writeWholeFile (file, state);

                             if (written.failed())
                                 tell ("Save state", written.getErrorMessage());
                         });
    }

    void askToLoadState()
    {
        const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

        chooseStateFile ("Load a sound", stateFolder(), "*", flags, [this] (const juce::File& file) {
            juce::MemoryBlock state;
            const auto read = readLiveState (file, state);

            // A bad file leaves the sound as it was.
            if (read.failed())
                tell ("Load state", read.getErrorMessage());
            else
                processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        });
    }

    // The file chosen, if any, also becomes the folder the next choice starts in.
    void chooseStateFile (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                          std::function<void (const juce::File&)> useFile)
    {
        chooser = std::make_unique<juce::FileChooser> (title, start, patterns);
        chooser->launchAsync (flags, [this, useFile = std::move (useFile)] (const juce::FileChooser& chosen) {
            const auto file = chosen.getResult();

            if (file == juce::File())
                return;

            settings.stateFolder = file.getParentDirectory();
            useFile (file);
        });
    }

    KrellformAudioProcessor processor;
    LiveProcessing live { processor };
    juce::AudioDeviceManager deviceManager;
    LiveAudioDevice audio { deviceManager, [this] (const juce::String& problem) { showAudioProblem (problem); } };
    juce::File settingsFile;
    StandaloneSettings settings;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<StandaloneWindow> window;
    QuitRequests quitRequests;
};

START_JUCE_APPLICATION (StandaloneApplication)
