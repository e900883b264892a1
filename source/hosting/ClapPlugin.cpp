/*
 * Loads a CLAP module and plays the host to its first plug-in: it creates and activates it, feeds
 * it blocks and parameter changes, and saves and restores its state. The plug-in calls back
 * through the tables in hostExtension, which mostly check the calling thread, count calls or set
 * flags; runMainThreadWork acts on the flags later. A thread-local mark, set around audio calls,
 * lets one thread stand for both of CLAP's threads in turn. Calls go in the order activate,
 * startProcessing, process, stopProcessing, deactivate.
 */
#include "ClapPlugin.h"

#include "HostingError.h"
#include "KrellformIdentity.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
    std::string pathOf (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    // The plug-in whose audio-thread call this thread is making, if any: where one thread
    // does everything, it is the audio thread exactly while it is inside such a call.
    thread_local const void* audioCallOf = nullptr;

    // Marks this thread as the plug-in's audio thread for the length of a scope. The earlier mark
    // is put back rather than cleared, so a call nested inside another leaves the outer one still
    // marked.
    class AudioCall
    {
    public:
        explicit AudioCall (const void* plugin) noexcept
            : previous (audioCallOf)
        {
            audioCallOf = plugin;
        }
        ~AudioCall()
        {
            audioCallOf = previous;
        }

    private:
        const void* previous;

        JUCE_DECLARE_NON_COPYABLE (AudioCall)
    };

    // The changes of one block, read in place.
    struct InputEvents
    {
        const ClapPlugin::ParameterChange* changes;
        size_t numChanges;
        // The one event that get fills in anew each time: a returned header describes its change
        // only until the next get.
        clap_event_param_value event {};
        clap_input_events list {};

        InputEvents (const ClapPlugin::ParameterChange* changesToSend, size_t count) noexcept
            : changes (changesToSend), numChanges (count)
        {
            // The list points back at this object, so it has to stay where it was built for as
            // long as the plug-in may read the list.
            list.ctx = this;
            list.size = [] (const clap_input_events* events) noexcept {
                return static_cast<uint32_t> (static_cast<const InputEvents*> (events->ctx)->numChanges);
            };
            list.get = [] (const clap_input_events* events, uint32_t index) noexcept -> const clap_event_header* {
                auto& self = *static_cast<InputEvents*> (events->ctx);

                if (index >= self.numChanges)
                    return nullptr;

                // Changes are handed over in the caller's order, and CLAP expects events sorted by
                // their time, so the caller's array must already ascend by frame.
                const auto& change = self.changes[index];
                self.event = {};
                self.event.header = { sizeof (clap_event_param_value), change.frame, CLAP_CORE_EVENT_SPACE_ID,
                                      CLAP_EVENT_PARAM_VALUE, 0 };
                self.event.param_id = change.id;
                self.event.cookie = change.cookie;
                // In CLAP, -1 here matches any note, port, channel and key: the change is to the
                // parameter as a whole, not to one voice.
                self.event.note_id = -1;
                self.event.port_index = -1;
                self.event.channel = -1;
                self.event.key = -1;
                self.event.value = change.value;
                return &self.event.header;
            };
        }
    };

    // The plug-in's own events (its editor's gestures, its parameter changes): a host with
    // no automation lanes has nowhere to keep them.
    const clap_output_events discardedEvents { nullptr, [] (const clap_output_events*, const clap_event_header*) noexcept {
                                                  return true;
                                              } };

    // Looks at port 0 alone, the main one. The result is 0 without the extension, without a port
    // in that direction, or when its description cannot be had; process then announces no buffer
    // for that side.
    uint32_t mainPortChannels (const clap_plugin* plugin, const clap_plugin_audio_ports* ports, bool input) noexcept
    {
        clap_audio_port_info info {};

        if (ports == nullptr || ports->count (plugin, input) == 0 || !ports->get (plugin, 0, input, &info))
            return 0;

        return info.channel_count;
    }
}

// A constructor that throws never gets its destructor run, so each failure after dlopen closes the
// library by hand before it throws.
ClapPlugin::Module::Module (const juce::File& moduleFile)
{
    if (!moduleFile.existsAsFile())
        throw HostingError ("plug-in not found: " + pathOf (moduleFile));

    // RTLD_NOW makes a missing symbol fail here, where it can be reported, instead of at some
    // later call; RTLD_LOCAL keeps the module's symbols from serving other libraries loaded
    // afterwards.
    handle = dlopen (moduleFile.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        throw HostingError ("cannot load plug-in " + pathOf (moduleFile) + ": " + dlerror());

    entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));

    if (entry == nullptr || !clap_version_is_compatible (entry->clap_version))
    {
        dlclose (handle);
        throw HostingError ("cannot load plug-in " + pathOf (moduleFile) + ": not a CLAP module of a version this host knows");
    }

    // CLAP wants the entry initialised before its factory is asked for. After a refusal deinit is
    // not called, only the library closed.
    initialised = entry->init (moduleFile.getFullPathName().toRawUTF8());

    if (!initialised)
    {
        dlclose (handle);
        throw HostingError ("cannot load plug-in " + pathOf (moduleFile) + ": its CLAP entry refused to initialise");
    }
}

ClapPlugin::Module::~Module()
{
    // The function lives in the library itself, so it has to run before the library is closed.
    entry->deinit();
    dlclose (handle);
}

ClapPlugin& ClapPlugin::of (const clap_host* clapHost) noexcept
{
    return *static_cast<ClapPlugin*> (clapHost->host_data);
}

bool ClapPlugin::isMainThread() const noexcept
{
    // The thread's identity alone is not enough: on the thread that also runs process, the answer
    // is no until that call returns, then yes again.
    return std::this_thread::get_id() == mainThread && audioCallOf != this;
}

// Records a call from the wrong thread without stopping it; the callback carries on. The name is
// kept as a bare pointer, so it must be a string literal or live as long.
void ClapPlugin::expectMainThread (const char* function) noexcept
{
    if (isMainThread())
        return;

    // The exchange succeeds only while no name is stored, so the first offender stays and later
    // ones just add to the count. A failed exchange overwrites this variable, hence a fresh one
    // per call.
    const char* none = nullptr;
    calls.firstWrongThreadCall.compare_exchange_strong (none, function);
    ++calls.wrongThreadCalls;
}

// The tables are static because a plug-in may keep the pointers it gets. All instances share them,
// and a callback finds its own instance through the host it is passed.
const void* ClapPlugin::hostExtension (const clap_host*, const char* id) noexcept
{
    static const clap_host_thread_check threadCheck {
        [] (const clap_host* h) noexcept {
            ++of (h).calls.threadChecks;
            return of (h).isMainThread();
        },
        [] (const clap_host* h) noexcept {
            ++of (h).calls.threadChecks;
            return audioCallOf == &of (h);
        }
    };
    static const clap_host_log log { [] (const clap_host*, clap_log_severity, const char*) noexcept {} };
    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags) noexcept {
            of (h).expectMainThread ("clap_host_params.rescan");
            ++of (h).calls.parameterRescans;
        },
        [] (const clap_host* h, clap_id, clap_param_clear_flags) noexcept {
            of (h).expectMainThread ("clap_host_params.clear");
        },
        // Any thread but the audio thread, which is in a block or flush that delivers the
        // changes anyway.
        [] (const clap_host* h) noexcept {
            if (audioCallOf == &of (h))
            {
                const char* none = nullptr;
                of (h).calls.firstWrongThreadCall.compare_exchange_strong (none, "clap_host_params.request_flush");
                ++of (h).calls.wrongThreadCalls;
            }

            of (h).calls.flushRequested = true;
        }
    };
    // The editor's window is the caller's: it keeps its visibility, and its size unless
    // the caller takes the size the editor asks for (onResizeRequest).
    static const clap_host_gui gui {
        [] (const clap_host* h) noexcept { of (h).expectMainThread ("clap_host_gui.resize_hints_changed"); },
        [] (const clap_host* h, uint32_t width, uint32_t height) noexcept {
            auto& self = of (h);
            self.expectMainThread ("clap_host_gui.request_resize");
            // A request from the wrong thread is refused as well as recorded, so onResizeRequest
            // runs on the main thread only; with no handler set the answer is no.
            return self.isMainThread() && self.onResizeRequest != nullptr && self.onResizeRequest (width, height);
        },
        [] (const clap_host*) noexcept { return false; },
        [] (const clap_host*) noexcept { return false; },
        [] (const clap_host* h, bool) noexcept { of (h).expectMainThread ("clap_host_gui.closed"); }
    };
    static const clap_host_state state { [] (const clap_host* h) noexcept {
        of (h).expectMainThread ("clap_host_state.mark_dirty");
    } };
    static const clap_host_latency latency { [] (const clap_host* h) noexcept {
        of (h).expectMainThread ("clap_host_latency.changed");
        ++of (h).calls.latencyChanges;
    } };
    static const clap_host_audio_ports audioPorts {
        [] (const clap_host*, uint32_t) noexcept { return false; },
        [] (const clap_host* h, uint32_t) noexcept {
            of (h).expectMainThread ("clap_host_audio_ports.rescan");
            // After construction the ports are read again only in activate, so new ones are taken
            // up through a restart.
            of (h).calls.restartRequested = true;
        }
    };
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t, clap_id* timerId) noexcept {
            auto& self = of (h);
            self.expectMainThread ("clap_host_timer_support.register_timer");
            const auto taken = [&] (clap_id candidate) {
                return std::find (self.timers.begin(), self.timers.end(), candidate) != self.timers.end();
            };
            // The lowest number not in use: with timers 0 and 2 running, the next is 1. The
            // requested period is not kept, as timers run once per runMainThreadWork.
            clap_id next = 0;

            while (taken (next))
                ++next;

            self.timers.push_back (next);
            *timerId = next;
            return true;
        },
        [] (const clap_host* h, clap_id timerId) noexcept {
            auto& self = of (h);
            self.expectMainThread ("clap_host_timer_support.unregister_timer");
            const auto found = std::find (self.timers.begin(), self.timers.end(), timerId);

            if (found == self.timers.end())
                return false;

            self.timers.erase (found);
            return true;
        }
    };

    const std::pair<const char*, const void*> extensions[] {
        { CLAP_EXT_THREAD_CHECK, &threadCheck },
        { CLAP_EXT_LOG, &log },
        { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
        { CLAP_EXT_GUI, &gui }
    };

    // Compared by text, since the plug-in's copy of an identifier has its own address.
    for (const auto& [name, extension] : extensions)
        if (std::strcmp (name, id) == 0)
            return extension;

    return nullptr;
}

// The plug-in is given the address of the host member, which in turn holds this object's address,
// so the object must not move while the plug-in lives.
ClapPlugin::ClapPlugin (const juce::File& moduleFile)
    : file (moduleFile),
      host { CLAP_VERSION_INIT,
             this,
             KRELLFORM_PRODUCT_NAME " hosting",
             KRELLFORM_COMPANY_DISPLAY_NAME,
             "",
             KRELLFORM_VERSION_TEXT,
             &ClapPlugin::hostExtension,
             [] (const clap_host* h) noexcept { of (h).calls.restartRequested = true; },
             [] (const clap_host*) noexcept {},
             [] (const clap_host* h) noexcept { of (h).calls.callbackRequested = true; } },
      module (moduleFile),
      pluginEvents (&discardedEvents)
{
    // Throwing from the constructor skips the destructor, so a plug-in already created is
    // destroyed here, while its module is still loaded; the module member then closes itself as
    // the exception leaves.
    const auto fail = [&] (const std::string& why) {
        if (plugin != nullptr)
            plugin->destroy (plugin);

        throw HostingError ("cannot load plug-in " + pathOf (moduleFile) + ": " + why);
    };

    const auto* factory = static_cast<const clap_plugin_factory*> (module.entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr || factory->get_plugin_count (factory) == 0)
        fail ("its CLAP module holds no plug-ins");

    descriptor = factory->get_plugin_descriptor (factory, 0);

    if (descriptor == nullptr || descriptor->id == nullptr)
        fail ("its first plug-in has no description");

    plugin = factory->create_plugin (factory, &host, descriptor->id);

    if (plugin == nullptr)
        fail ("its plug-in " + std::string (descriptor->id) + " was not created");

    if (!plugin->init (plugin))
        fail ("its plug-in " + std::string (descriptor->id) + " did not initialise");

    // CLAP allows this only once init has been called. An extension the plug-in lacks comes back
    // null, which the methods using it here test for.
    const auto extension = [&] (const char* id) { return plugin->get_extension (plugin, id); };
    paramsExtension = static_cast<const clap_plugin_params*> (extension (CLAP_EXT_PARAMS));
    stateExtension = static_cast<const clap_plugin_state*> (extension (CLAP_EXT_STATE));
    audioPortsExtension = static_cast<const clap_plugin_audio_ports*> (extension (CLAP_EXT_AUDIO_PORTS));
    latencyExtension = static_cast<const clap_plugin_latency*> (extension (CLAP_EXT_LATENCY));
    timerExtension = static_cast<const clap_plugin_timer_support*> (extension (CLAP_EXT_TIMER_SUPPORT));
    guiExtension = static_cast<const clap_plugin_gui*> (extension (CLAP_EXT_GUI));
    readPorts();
}

// Winds down in CLAP's order: stop, deactivate, destroy. The module is a member and so is closed
// after this body, when none of the plug-in's code is needed any more.
ClapPlugin::~ClapPlugin()
{
    if (processing)
        stopProcessing();

    deactivate();
    plugin->destroy (plugin);
}

uint32_t ClapPlugin::getLatency() const noexcept
{
    // CLAP answers this only for an activated plug-in. During the plug-in's own activate call the
    // flag is still false, so asking from there gives 0.
    return latencyExtension != nullptr && active ? latencyExtension->get (plugin) : 0;
}

void ClapPlugin::readPorts() noexcept
{
    inputChannels = mainPortChannels (plugin, audioPortsExtension, true);
    outputChannels = mainPortChannels (plugin, audioPortsExtension, false);
}

// Also serves to restart: a running plug-in is stopped and deactivated first, and its ports are
// read while it is inactive. Processing does not resume by itself; startProcessing has to follow.
// When the plug-in refuses, it stays inactive.
bool ClapPlugin::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    deactivate();
    // Cleared before the plug-in activates, so a restart it asks for during activation is still
    // pending afterwards.
    calls.restartRequested = false;
    readPorts();
    active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);

    if (active)
    {
        // Kept only on success, for runMainThreadWork to repeat on a restart.
        activeSampleRate = sampleRate;
        activeMinFrames = minFrames;
        activeMaxFrames = maxFrames;
    }

    return active;
}

void ClapPlugin::deactivate()
{
    if (!active)
        return;

    if (processing)
    {
        // Stopped from the main thread: no block can be running while it deactivates.
        AudioCall call (this);
        processing = false;
        plugin->stop_processing (plugin);
    }

    plugin->deactivate (plugin);
    active = false;
}

bool ClapPlugin::startProcessing()
{
    AudioCall call (this);
    // An inactive plug-in is not called at all, and the result is false.
    processing = active && plugin->start_processing (plugin);
    return processing;
}

void ClapPlugin::stopProcessing()
{
    AudioCall call (this);

    if (processing)
        plugin->stop_processing (plugin);

    processing = false;
}

// Needs a started plug-in and a frame count within the activated range. The channel arrays must
// match the main ports: with one channel in and two out, inputs holds one pointer and outputs two.
clap_process_status ClapPlugin::process (const float* const* inputs, float* const* outputs, uint32_t numFrames,
                                         const ParameterChange* changes, size_t numChanges)
{
    AudioCall call (this);
    InputEvents events (changes, numChanges);

    const auto numInputs = mainInputChannels(), numOutputs = mainOutputChannels();
    // CLAP has a single buffer type for both directions, without const, hence the cast.
    clap_audio_buffer input { const_cast<float**> (inputs), nullptr, numInputs, 0, 0 };
    clap_audio_buffer output { const_cast<float**> (outputs), nullptr, numOutputs, 0, 0 };

    // Starts out zeroed, which leaves the transport null: CLAP's way of saying that the host has
    // no timeline. The steady time of -1 likewise means none is available.
    clap_process blockToProcess {};
    blockToProcess.steady_time = -1;
    blockToProcess.frames_count = numFrames;
    blockToProcess.audio_inputs = &input;
    blockToProcess.audio_outputs = &output;
    blockToProcess.audio_inputs_count = numInputs > 0 ? 1 : 0;
    blockToProcess.audio_outputs_count = numOutputs > 0 ? 1 : 0;
    blockToProcess.in_events = &events.list;
    blockToProcess.out_events = pluginEvents;
    // This block carries whatever the plug-in asked to flush.
    calls.flushRequested = false;
    // The request was cleared before this call, so one made during the block remains for later.
    return plugin->process (plugin, &blockToProcess);
}

void ClapPlugin::flushParameters (const ParameterChange* changes, size_t numChanges)
{
    if (paramsExtension == nullptr)
        return;

    // CLAP puts flush on the audio thread while the plug-in is active and on the main thread
    // otherwise, so the mark is set only in the first case. It must not overlap a running process
    // call.
    std::optional<AudioCall> call;

    if (active)
        call.emplace (this);

    InputEvents events (changes, numChanges);
    calls.flushRequested = false;
    paramsExtension->flush (plugin, &events.list, pluginEvents);
}

void ClapPlugin::flushIfRequested()
{
    // With a count of 0 the null array is never read; the call just gives the plug-in its chance
    // to exchange events.
    if (calls.flushRequested)
        flushParameters (nullptr, 0);
}

// A plug-in without the state extension gives an empty block, whereas one that fails to save
// raises an error and whatever it had written is dropped.
juce::MemoryBlock ClapPlugin::saveState()
{
    juce::MemoryBlock saved;

    if (stateExtension == nullptr)
        return saved;

    const clap_ostream stream { &saved, [] (const clap_ostream* out, const void* data, uint64_t size) noexcept -> int64_t {
                                   static_cast<juce::MemoryBlock*> (out->ctx)->append (data, static_cast<size_t> (size));
                                   return static_cast<int64_t> (size);
                               } };

    if (!stateExtension->save (plugin, &stream))
        throw HostingError ("the plug-in " + pathOf (file) + " did not save its state");

    return saved;
}

// Hands the state over in pieces of at most largestRead bytes, so a plug-in has to cope with short
// reads. For 10 bytes and a limit of 4, a plug-in asking for 8 each time gets 4, 4, 2 and then 0.
bool ClapPlugin::loadState (const juce::MemoryBlock& state, size_t largestRead)
{
    if (stateExtension == nullptr)
        return false;

    struct Reader
    {
        const juce::MemoryBlock& data;
        size_t largestRead;
        // The limit is at least 1, because a read of 0 bytes tells the plug-in that the stream has
        // ended.
        size_t position = 0;
    } reader { state, std::max<size_t> (largestRead, 1) };

    const clap_istream stream { &reader, [] (const clap_istream* in, void* buffer, uint64_t size) noexcept -> int64_t {
                                   auto& r = *static_cast<Reader*> (in->ctx);
                                   const auto count = std::min ({ static_cast<size_t> (size), r.largestRead,
                                                                  r.data.getSize() - r.position });
                                   std::memcpy (buffer, static_cast<const char*> (r.data.getData()) + r.position, count);
                                   r.position += count;
                                   return static_cast<int64_t> (count);
                               } };

    return stateExtension->load (plugin, &stream);
}

void ClapPlugin::runMainThreadWork()
{
    // Goes through a copy, as a plug-in may register or unregister timers from inside on_timer,
    // which would invalidate the loop over the list itself.
    if (timerExtension != nullptr)
        for (const auto timer : std::vector<clap_id> (timers))
            timerExtension->on_timer (plugin, timer);

    // Taken and cleared in one step before the call, so a request from another thread or from
    // on_main_thread itself is kept for the next round.
    if (calls.callbackRequested.exchange (false))
        plugin->on_main_thread (plugin);

    // While active, pending changes travel with the next block instead.
    if (!active)
        flushIfRequested();

    // A restart is how the plug-in reports a new latency: it tells the host during the
    // next activation.
    if (active && calls.restartRequested)
        activate (activeSampleRate, activeMinFrames, activeMaxFrames);
}
