#include "LiveAudioDevice.h"

#include "JackLibrary.h"

namespace
{
    const juce::String jackTypeName ("JACK");
    const juce::Identifier deviceTypeAttribute ("deviceType");

    // Sound is back within a second of the server, and a server that is not there costs
    // one failed connection to its socket.
    constexpr int pollMilliseconds = 500;

    // JACK picked under Audio... while no server ran names no device: the server's are
    // taken once it runs.
    void nameMissingDevices (juce::XmlElement& setup, const juce::XmlElement& server)
    {
        for (const auto* name : { "audioOutputDeviceName", "audioInputDeviceName" })
            if (setup.getStringAttribute (name).isEmpty())
                setup.setAttribute (name, server.getStringAttribute (name));
    }

    juce::String oneLine (const juce::String& text)
    {
        return text.replaceCharacters ("\r\n", "  ").replace ("  ", " ").trim();
    }
}

LiveAudioDevice::LiveAudioDevice (juce::AudioDeviceManager& devices, ProblemListener listener)
    : deviceManager (devices), tell (std::move (listener))
{
}

LiveAudioDevice::~LiveAudioDevice()
{
    stopTimer();
}

void LiveAudioDevice::open (const juce::XmlElement* savedSetup)
{
    // Before the framework's first look at the device types, which tries JACK's server.
    jackInstalled = JackLibrary::load() != nullptr;
    deviceManager.getAvailableDeviceTypes();

    const auto savedNamesDevice = savedSetup != nullptr && savedSetup->getStringAttribute (deviceTypeAttribute).isNotEmpty();
    const auto server = jackServerSetup();
    jackServerSeen = server != nullptr;

    const auto* setup = savedNamesDevice || server == nullptr ? savedSetup : server.get();
    std::unique_ptr<juce::XmlElement> named;

    if (setup != nullptr && server != nullptr && setup->getStringAttribute (deviceTypeAttribute) == jackTypeName)
    {
        named = std::make_unique<juce::XmlElement> (*setup);
        nameMissingDevices (*named, *server);
        setup = named.get();
    }

    openError = deviceManager.initialise (2, 2, setup, true);
    check();
    startTimer (pollMilliseconds);
}

void LiveAudioDevice::timerCallback()
{
    // While JACK plays, only its connections are noted; otherwise its server may have
    // come (back), and it is taken whenever it is the device chosen or there is none.
    const auto onJack = deviceManager.getCurrentAudioDeviceType() == jackTypeName;

    if (onJack && playing())
        connections.keepTrack();
    else if (jackLost())
        connections.serverStopped();

    if (jackInstalled && (!playing() || (jackChosen() && !onJack)))
    {
        const auto found = jackServerSetup();
        const auto serverCame = found != nullptr && (!jackServerSeen || jackLost());
        jackServerSeen = found != nullptr;

        if (serverCame)
        {
            // The chosen set-up again, ports and channels as before; or JACK's own.
            const auto chosen = jackChosen() ? deviceManager.createStateXml() : nullptr;

            if (chosen != nullptr)
                nameMissingDevices (*chosen, *found);

            deviceManager.closeAudioDevice();
            openError = deviceManager.initialise (2, 2, chosen != nullptr ? chosen.get() : found.get(), false);

            if (playing())
                connections.restore();
        }
    }

    check();
}

bool LiveAudioDevice::playing() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

// A JACK device stays in place, closed, after its server has gone.
bool LiveAudioDevice::jackLost() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->getTypeName() == jackTypeName && !device->isOpen();
}

bool LiveAudioDevice::jackChosen() const
{
    const auto chosen = deviceManager.createStateXml();
    return chosen != nullptr && chosen->getStringAttribute (deviceTypeAttribute) == jackTypeName;
}

juce::AudioIODeviceType* LiveAudioDevice::jack() const
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == jackTypeName)
            return type;

    return nullptr;
}

// Asks the server afresh; nothing when none runs.
std::unique_ptr<juce::XmlElement> LiveAudioDevice::jackServerSetup() const
{
    auto* type = jack();

    if (type == nullptr)
        return {};

    type->scanForDevices();
    const auto inputs = type->getDeviceNames (true);
    const auto outputs = type->getDeviceNames (false);

    if (outputs.isEmpty())
        return {};

    // The hardware's ports, where the server has other clients too.
    const auto pick = [] (const juce::StringArray& names) { return names.contains ("system") ? juce::String ("system") : names[0]; };

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute (deviceTypeAttribute, jackTypeName);
    setup->setAttribute ("audioOutputDeviceName", pick (outputs));
    setup->setAttribute ("audioInputDeviceName", pick (inputs));
    return setup;
}

juce::String LiveAudioDevice::describeProblem() const
{
    if (playing())
        return {};

    juce::StringArray tried;

    // JACK only where the framework offers it.
    if (jackLost())
        tried.add ("the JACK server stopped");
    else if (jack() != nullptr && !jackInstalled)
        tried.add ("JACK is not installed");
    else if (jack() != nullptr && !jackServerSeen)
        tried.add ("no JACK server is running");

    const auto type = deviceManager.getCurrentAudioDeviceType();

    if (!jackLost() && (type != jackTypeName || jackServerSeen))
    {
        const auto setup = deviceManager.getAudioDeviceSetup();
        const auto name = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName;

        // None of the types listed a device, so none was picked.
        if (type.isEmpty())
        {
            juce::StringArray others;

            for (auto* other : deviceManager.getAvailableDeviceTypes())
                if (other->getTypeName() != jackTypeName)
                    others.add (other->getTypeName());

            tried.add (others.joinIntoString (", ") + (others.size() > 1 ? " list no device" : " lists no device"));
        }
        else if (name.isEmpty())
            tried.add (type + " lists no device");
        else
            tried.add (type + "'s device \"" + name + "\" "
                       + (openError.isNotEmpty() ? "could not be opened: " + oneLine (openError) : "did not start"));
    }

    const juce::String advice = jackInstalled
                                    ? "Start JACK (Krellform connects as soon as it runs) or pick a device under Audio..."
                                    : "Pick a device under Audio...";
    return "no sound: " + tried.joinIntoString ("; ") + ". " + advice;
}

void LiveAudioDevice::check()
{
    auto problem = describeProblem();
    auto* device = deviceManager.getCurrentAudioDevice();

    // Sound that moves to another device (from a fallback to JACK once its server runs,
    // say) or another rate or block size is told again, as sound that comes back is.
    auto told = problem.isNotEmpty() ? problem
                                     : device->getTypeName() + "\n" + device->getName() + "\n"
                                           + juce::String (device->getCurrentSampleRate()) + "\n"
                                           + juce::String (device->getCurrentBufferSizeSamples());

    if (told == lastTold)
        return;

    lastTold = std::move (told);
    currentProblem = std::move (problem);
    tell (currentProblem);
}
