// One plug-in file loaded, instantiated, prepared and let go, in a process of its own as a
// host's scanner does it, with the framework already running as it is in a host; prints
// the microseconds that took. Run by the hostScan cases.
//   krellform_host_scan_child FILE [LV2-URI]

#include "HostedPlugin.h"
#include "HostingError.h"

#include <chrono>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: " << argv[0] << " FILE [LV2-URI]" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI messageManager;
    HostingOptions live;
    live.offline = false;
    live.lv2Uri = argc == 3 ? argv[2] : "";

    try
    {
        const auto started = std::chrono::steady_clock::now();
        {
            HostedPlugin plugin (juce::File (juce::String (argv[1])), 48000.0, 512, live);
            plugin.prepare (2, 48000.0, 512);
            plugin.release();
        }
        const auto took = std::chrono::steady_clock::now() - started;
        std::cout << std::chrono::duration_cast<std::chrono::microseconds> (took).count() << std::endl;
        return 0;
    }
    catch (const HostingError& error)
    {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
