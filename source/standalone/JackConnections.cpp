#include "JackConnections.h"

#if JUCE_LINUX || JUCE_BSD
#include <algorithm>

namespace
{
    // The framework's client name for the application, as its ports are named.
    const std::string ourPorts = std::string (JUCE_JACK_CLIENT_NAME) + ":";
}

JackConnections::JackConnections()
    : jack (JackLibrary::load())
{
}

JackConnections::~JackConnections()
{
    close();
}

void JackConnections::keepTrack()
{
    if (!watch() || !changed.exchange (false))
        return;

    // Read while the ports are there: a server going away takes them first.
    if (auto now = current())
    {
        kept = std::move (*now);
        anyKept = true;
    }
}

void JackConnections::serverStopped()
{
    close();
}

void JackConnections::restore()
{
    if (!anyKept || !watch())
        return;

    const auto made = current().value_or (std::vector<Connection>());

    // A port whose kept peers have all not come back with the server (a client not
    // started again) keeps what the device made, rather than being left unconnected.
    const auto keepsMade = [this] (const std::string& port) {
        auto hadPeers = false;

        for (const auto& [ours, other] : kept)
            if (ours == port)
            {
                if (jack->portByName (watcher, other.c_str()) != nullptr)
                    return false;

                hadPeers = true;
            }

        return hadPeers;
    };

    for (const auto& [ours, other] : kept)
        if (std::find (made.begin(), made.end(), Connection (ours, other)) == made.end())
        {
            const auto* port = jack->portByName (watcher, ours.c_str());
            const auto input = port != nullptr && (jack->portFlags (port) & JackPortIsInput) != 0;
            // A port that has not come back with the server is left for the user.
            jack->connect (watcher, input ? other.c_str() : ours.c_str(), input ? ours.c_str() : other.c_str());
        }

    for (const auto& [ours, other] : made)
        if (std::find (kept.begin(), kept.end(), Connection (ours, other)) == kept.end() && !keepsMade (ours))
        {
            jack->disconnect (watcher, ours.c_str(), other.c_str());
            jack->disconnect (watcher, other.c_str(), ours.c_str());
        }

    changed = true;
}

bool JackConnections::watch()
{
    if (serverGone.exchange (false))
        close();

    if (watcher != nullptr || jack == nullptr)
        return watcher != nullptr;

    jack_status_t status {};
    watcher = jack->clientOpen ((std::string (JUCE_JACK_CLIENT_NAME) + " connections").c_str(), JackNoStartServer, &status);

    if (watcher == nullptr)
        return false;

    jack->setPortConnectCallback (
        watcher, [] (jack_port_id_t, jack_port_id_t, int, void* self) { static_cast<JackConnections*> (self)->changed = true; },
        this);
    jack->onShutdown (
        watcher, [] (void* self) { static_cast<JackConnections*> (self)->serverGone = true; }, this);
    jack->activate (watcher);
    changed = true;
    return true;
}

void JackConnections::close()
{
    if (watcher != nullptr)
        jack->clientClose (watcher);

    watcher = nullptr;
}

std::optional<std::vector<JackConnections::Connection>> JackConnections::current() const
{
    const auto pattern = "^" + ourPorts;
    const auto** ports = jack->getPorts (watcher, pattern.c_str(), nullptr, 0);

    if (ports == nullptr)
        return std::nullopt;

    std::vector<Connection> connections;

    for (auto** port = ports; *port != nullptr; ++port)
    {
        const auto** others = jack->portGetAllConnections (watcher, jack->portByName (watcher, *port));

        for (auto** other = others; other != nullptr && *other != nullptr; ++other)
            connections.emplace_back (*port, *other);

        if (others != nullptr)
            jack->free (others);
    }

    jack->free (ports);
    return connections;
}
#else
JackConnections::JackConnections()
    : jack (JackLibrary::load())
{
}
JackConnections::~JackConnections() = default;
void JackConnections::keepTrack()
{
}
void JackConnections::serverStopped()
{
}
void JackConnections::restore()
{
}
#endif
