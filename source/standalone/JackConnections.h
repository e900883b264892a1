#pragma once

#include "JackLibrary.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _jack_client;

// What Krellform's JACK ports are connected to, kept while the server runs, so that
// they are connected the same way when it returns: a client of its own, without ports,
// hears of every change on JACK's thread and only notes it; the connections are read and
// made on the message thread.
class JackConnections
{
public:
    JackConnections();
    ~JackConnections();

    // While the application plays on JACK: reads the connections again after a change.
    void keepTrack();
    // The server has gone: its client goes too, before another server can start.
    void serverStopped();
    // Once the device is open again after the server returned: the kept connections
    // are made and the ones the device made in their place undone.
    void restore();

private:
    using Connection = std::pair<std::string, std::string>; // one of ours, and the other end

    bool watch();
    void close();
    // None while the ports are not there.
    std::optional<std::vector<Connection>> current() const;

    const JackLibrary::Functions* jack;
    _jack_client* watcher = nullptr;
    std::atomic<bool> changed { true };
    std::atomic<bool> serverGone { false };
    std::vector<Connection> kept;
    bool anyKept = false;
};
