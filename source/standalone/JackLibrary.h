#pragma once

#include <juce_core/juce_core.h>

// libjack, loaded when the application starts as the framework loads it, so that the
// application also starts where JACK is not installed; and the few of its functions the
// application calls itself. Quietened: libjack prints a few lines at every attempt to
// reach a server that is not running, which the application says once in its own words.
namespace JackLibrary
{
    struct Functions;

    // Null where JACK is not installed (and on systems without it).
    const Functions* load();
}

#if JUCE_LINUX || JUCE_BSD
#include <jack/jack.h>

struct JackLibrary::Functions
{
    decltype (&jack_client_open) clientOpen;
    decltype (&jack_client_close) clientClose;
    decltype (&jack_activate) activate;
    decltype (&jack_on_shutdown) onShutdown;
    decltype (&jack_set_port_connect_callback) setPortConnectCallback;
    decltype (&jack_get_ports) getPorts;
    decltype (&jack_port_by_name) portByName;
    decltype (&jack_port_flags) portFlags;
    decltype (&jack_port_get_all_connections) portGetAllConnections;
    decltype (&jack_connect) connect;
    decltype (&jack_disconnect) disconnect;
    decltype (&jack_free) free;
};
#endif
