// A CLAP module of the tests' own, for what Krellform.clap does not do (yet) but the
// hosting library's CLAP host must answer: a plug-in whose latency follows a parameter,
// reported the way CLAP asks (a restart request, then latency.changed while the host
// activates it again), and one that breaks the threading rules on purpose, so that the
// host's checks are seen to catch it. It passes its input through.

#include <clap/clap.h>

#include <cstring>

namespace
{
    // These IDs are not the list positions: index 0 is ID 1 and index 1 is ID 2, so mixing up the
    // two in a host shows.
    enum ParameterId : clap_id
    {
        latencyId = 1,
        // Non-zero: the plug-in calls a main-thread host function from its audio thread.
        misbehaveId = 2
    };

    // One plug-in instance: the function table the host sees, and the state its callbacks share.
    // createFixture allocates it and the table's destroy deletes it.
    struct Fixture
    {
        clap_plugin plugin {};
        const clap_host* host = nullptr;
        // The parameter values as last received. Both start at 0, the default that params reports.
        double latency = 0.0, misbehave = 0.0;
        // What the latency extension answers. It lags behind the parameter until the next
        // activate, since CLAP lets latency change only during activation.
        uint32_t reportedLatency = 0;
        // Set by take when the latency parameter moves, and cleared by activate once the new
        // figure is announced.
        bool latencyChangePending = false;
    };

    // Works for any table made by createFixture, which stores the owning Fixture in plugin_data.
    Fixture& fixtureOf (const clap_plugin* plugin)
    {
        return *static_cast<Fixture*> (plugin->plugin_data);
    }

    // The caller must name the type that belongs to the ID, as the host returns an untyped pointer
    // and the cast checks nothing.
    template <typename Extension>
    const Extension* hostExtension (const Fixture& fixture, const char* id)
    {
        return static_cast<const Extension*> (fixture.host->get_extension (fixture.host, id));
    }

    // Applies parameter events from both routes, process and the params flush, so a change has the
    // same effect whether or not audio runs.
    void take (Fixture& fixture, const clap_input_events* events)
    {
        for (uint32_t index = 0; index < events->size (events); ++index)
        {
            const auto* header = events->get (events, index);

            // The space is tested along with the type because type numbers have a meaning only
            // within their event space.
            if (header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE)
                continue;

            // Valid after the check above: a CLAP parameter event begins with its header, so the
            // header's address is the event's.
            const auto& change = *reinterpret_cast<const clap_event_param_value*> (header);

            if (change.param_id == misbehaveId)
                fixture.misbehave = change.value;

            // A repeated value asks for no restart. Going from 0 to 64 requests one, and a second
            // 64 is ignored.
            if (change.param_id == latencyId && change.value != fixture.latency)
            {
                fixture.latency = change.value;
                fixture.latencyChangePending = true;
                // CLAP allows this request from any thread, so it may come from process.
                // reportedLatency keeps its old value meanwhile.
                fixture.host->request_restart (fixture.host);
            }
        }
    }

    // Lambdas without captures convert to the plain function pointers of CLAP's C tables.
    const clap_plugin_audio_ports audioPorts {
        [] (const clap_plugin*, bool) -> uint32_t { return 1; },
        [] (const clap_plugin*, uint32_t index, bool input, clap_audio_port_info* info) {
            // One port in each direction, so index 0 is the only one that exists.
            if (index != 0)
                return false;

            *info = {};
            info->id = input ? 0 : 1;
            std::strcpy (info->name, "main");
            info->flags = CLAP_AUDIO_PORT_IS_MAIN;
            info->channel_count = 2;
            info->port_type = CLAP_PORT_STEREO;
            // Declares no in-place pairing, so the host gives separate input and output buffers,
            // as the memcpy in process needs.
            info->in_place_pair = CLAP_INVALID_ID;
            return true;
        }
    };

    const clap_plugin_latency latency { [] (const clap_plugin* plugin) { return fixtureOf (plugin).reportedLatency; } };

    const clap_plugin_params params {
        [] (const clap_plugin*) -> uint32_t { return 2; },
        [] (const clap_plugin*, uint32_t index, clap_param_info* info) {
            if (index > 1)
                return false;

            *info = {};
            // Clearing the struct first has left the minimum and default at 0, so the ranges are 0
            // to 1000 and 0 to 1.
            info->id = index == 0 ? latencyId : misbehaveId;
            info->flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
            std::strcpy (info->name, index == 0 ? "Latency" : "Misbehave");
            info->max_value = index == 0 ? 1000.0 : 1.0;
            return true;
        },
        [] (const clap_plugin* plugin, clap_id id, double* value) {
            if (id != latencyId && id != misbehaveId)
                return false;

            *value = id == latencyId ? fixtureOf (plugin).latency : fixtureOf (plugin).misbehave;
            return true;
        },
        [] (const clap_plugin*, clap_id, double, char*, uint32_t) { return false; },
        [] (const clap_plugin*, clap_id, const char*, double*) { return false; },
        [] (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events*) { take (fixtureOf (plugin), in); }
    };

    // The factory lists this descriptor and matches requested IDs against it, and each instance
    // points to it.
    const clap_plugin_descriptor descriptor { CLAP_VERSION_INIT, "test.krellform.host-rules-fixture", "Host rules fixture", "", "", "",
                                              "", "1", "", nullptr };

    const clap_plugin* createFixture (const clap_host* host)
    {
        auto* fixture = new Fixture;
        fixture->host = host;
        auto& plugin = fixture->plugin;
        plugin.desc = &descriptor;
        plugin.plugin_data = fixture;
        plugin.init = [] (const clap_plugin*) { return true; };
        plugin.destroy = [] (const clap_plugin* p) { delete &fixtureOf (p); };
        // With latency 64 pending, reportedLatency becomes 64 here and the host is told once,
        // however many changes came before.
        plugin.activate = [] (const clap_plugin* p, double, uint32_t, uint32_t) {
            auto& fixture = fixtureOf (p);

            if (fixture.latencyChangePending)
            {
                // Stored before the host is told, because the host may ask for the latency from
                // inside changed.
                fixture.reportedLatency = static_cast<uint32_t> (fixture.latency);
                fixture.latencyChangePending = false;
                hostExtension<clap_host_latency> (fixture, CLAP_EXT_LATENCY)->changed (fixture.host);
            }

            return true;
        };
        plugin.deactivate = [] (const clap_plugin*) {};
        plugin.start_processing = [] (const clap_plugin*) { return true; };
        plugin.stop_processing = [] (const clap_plugin*) {};
        plugin.reset = [] (const clap_plugin*) {};
        plugin.process = [] (const clap_plugin* p, const clap_process* process) -> clap_process_status {
            auto& fixture = fixtureOf (p);
            // Events are taken before the check below, so a misbehave change acts in the very
            // block that carries it, whatever its frame.
            take (fixture, process->in_events);

            // CLAP reserves rescan for the main thread. The value persists, so the call repeats in
            // each block until the parameter returns to 0.
            if (fixture.misbehave != 0.0)
                hostExtension<clap_host_params> (fixture, CLAP_EXT_PARAMS)->rescan (fixture.host, CLAP_PARAM_RESCAN_VALUES);

            // Two channels, matching the port's channel_count. The size is in bytes: 256 frames
            // copy 1024 per channel.
            for (uint32_t channel = 0; channel < 2; ++channel)
                std::memcpy (process->audio_outputs[0].data32[channel], process->audio_inputs[0].data32[channel],
                             process->frames_count * sizeof (float));

            return CLAP_PROCESS_CONTINUE;
        };
        // Answers with tables that live as long as the module; an ID it does not know gets null,
        // CLAP's sign for unsupported.
        plugin.get_extension = [] (const clap_plugin*, const char* id) -> const void* {
            if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
                return &audioPorts;
            if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
                return &latency;
            if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
                return &params;
            return nullptr;
        };
        plugin.on_main_thread = [] (const clap_plugin*) {};
        return &plugin;
    }

    const clap_plugin_factory factory {
        [] (const clap_plugin_factory*) -> uint32_t { return 1; },
        [] (const clap_plugin_factory*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
        [] (const clap_plugin_factory*, const clap_host* host, const char* id) {
            // An unknown ID creates nothing and returns null.
            return std::strcmp (id, descriptor.id) == 0 ? createFixture (host) : nullptr;
        }
    };
}

// Hosts look this symbol up by its exact name, hence the C linkage and the export. Its init and
// deinit have nothing to set up or release.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry {
    CLAP_VERSION_INIT, [] (const char*) { return true; }, [] {},
    [] (const char* id) -> const void* { return std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr; }
};
