/*
 * Looks libjack's functions up at run time, through dlopen and dlsym, and keeps them in one table
 * of pointers. The first load() does the work and later calls return the same result, which is
 * null when the library or one of the functions is missing. On systems other than Linux and BSD
 * there is nothing to look up and load() returns null.
 */
#include "JackLibrary.h"

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>

namespace
{
    template <typename Function>
    bool find (void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function> (dlsym (library, name));
        return function != nullptr;
    }

    const JackLibrary::Functions* loadOnce()
    {
        // Never closed: the framework loads the same library and keeps it.
        auto* library = dlopen ("libjack.so.0", RTLD_LAZY);

        if (library == nullptr)
            return nullptr;

        // Both setters are optional: one that is not found is skipped and does not fail the load.
        for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* set = reinterpret_cast<void (*) (void (*) (const char*))> (dlsym (library, setter)))
                set ([] (const char*) {});

        static JackLibrary::Functions functions;
        auto& f = functions;
        const auto complete = find (library, "jack_client_open", f.clientOpen) && find (library, "jack_client_close", f.clientClose)
                              && find (library, "jack_activate", f.activate) && find (library, "jack_on_shutdown", f.onShutdown)
                              && find (library, "jack_set_port_connect_callback", f.setPortConnectCallback)
                              && find (library, "jack_get_ports", f.getPorts) && find (library, "jack_port_by_name", f.portByName)
                              && find (library, "jack_port_flags", f.portFlags)
                              && find (library, "jack_port_get_all_connections", f.portGetAllConnections)
                              && find (library, "jack_connect", f.connect) && find (library, "jack_disconnect", f.disconnect)
                              && find (library, "jack_free", f.free);
        // The chain above stops at the first missing name and leaves the later pointers null, so
        // an incomplete table is never handed out.
        return complete ? &functions : nullptr;
    }
}

const JackLibrary::Functions* JackLibrary::load()
{
    // A null result is kept too: libjack installed later is found at the next start.
    static const auto* functions = loadOnce();
    return functions;
}
#else
const JackLibrary::Functions* JackLibrary::load()
{
    return nullptr;
}
#endif
