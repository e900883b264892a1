#pragma once

#include <juce_core/juce_core.h>

#include <clap/clap.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

// One plug-in of a CLAP module, created through the module's entry and factory as a CLAP
// host does, with the host's side of the calls the plug-in makes back. The thread that
// creates it is the main thread; process() may run on another, and the host answers the
// plug-in's thread-check questions accordingly. Each instance loads the module itself,
// so that the module's entry is initialised and released with it.
class ClapPlugin
{
public:
    // Throws HostingError naming the file when it is no CLAP module, or its first plug-in
    // does not create or initialise.
    explicit ClapPlugin (const juce::File& moduleFile);
    ~ClapPlugin();

    const clap_plugin_descriptor& getDescriptor() const noexcept
    {
        return *descriptor;
    }
    const clap_plugin* getPlugin() const noexcept
    {
        return plugin;
    }
    const juce::File& getFile() const noexcept
    {
        return file;
    }

    // The plug-in's extensions, null for those it does not have.
    const clap_plugin_params* params() const noexcept
    {
        return paramsExtension;
    }
    const clap_plugin_audio_ports* audioPorts() const noexcept
    {
        return audioPortsExtension;
    }
    const clap_plugin_gui* gui() const noexcept
    {
        return guiExtension;
    }
    uint32_t getLatency() const noexcept;

    // The channels of the plug-in's first input and output ports, 0 without them, as the
    // plug-in listed them on the main thread when it was created or last activated.
    uint32_t mainInputChannels() const noexcept
    {
        return inputChannels;
    }
    uint32_t mainOutputChannels() const noexcept
    {
        return outputChannels;
    }

    // Main thread.
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept
    {
        return active;
    }

    // A parameter change for process() or flushParameters(), in the parameter's own units.
    struct ParameterChange
    {
        uint32_t frame;
        clap_id id;
        void* cookie;
        double value;
    };

    // Audio thread (any thread that is not the main one, or the main thread between blocks
    // where one thread does everything). Neither allocates: the events are read in place.
    bool startProcessing();
    void stopProcessing();
    bool isProcessing() const noexcept
    {
        return processing;
    }
    clap_process_status process (const float* const* inputs, float* const* outputs, uint32_t numFrames,
                                 const ParameterChange* changes = nullptr, size_t numChanges = 0);

    // Hands parameter changes over outside process(): on the audio thread while active,
    // on the main thread otherwise, as the plug-in expects either.
    void flushParameters (const ParameterChange* changes, size_t numChanges);
    // A flush the plug-in asked for, where no block will come to carry its events: on the
    // audio thread while active and not processing. runMainThreadWork() does it while
    // inactive.
    void flushIfRequested();

    // Where process() and the flushes put the plug-in's own events (its editor's gestures
    // and values); nowhere until this is called. Main thread, while no block runs.
    void sendPluginEventsTo (const clap_output_events& events) noexcept
    {
        pluginEvents = &events;
    }

    // Main thread. The load's stream hands over at most largestRead bytes per read, as a
    // host reading from a file or socket may; false when the plug-in refuses the state.
    juce::MemoryBlock saveState();
    bool loadState (const juce::MemoryBlock& state, size_t largestRead = std::numeric_limits<size_t>::max());

    // Main thread: the work the plug-in has asked the host for since the last call (its
    // timers, a main-thread callback, a restart, a flush while inactive), as a host's idle
    // loop does it.
    void runMainThreadWork();

    // What the caller's window does when the plug-in's editor asks on the main thread for
    // another size (true when it takes it); without it, or on another thread, the host refuses.
    std::function<bool (uint32_t width, uint32_t height)> onResizeRequest;

    // What the plug-in asked of the host, for the hosting code and its tests.
    struct HostCalls
    {
        std::atomic<int> threadChecks { 0 };
        std::atomic<int> latencyChanges { 0 };
        std::atomic<int> parameterRescans { 0 };
        std::atomic<int> wrongThreadCalls { 0 };
        // The first host function called from a thread it may not be called on.
        std::atomic<const char*> firstWrongThreadCall { nullptr };
        std::atomic<bool> restartRequested { false };
        std::atomic<bool> callbackRequested { false };
        std::atomic<bool> flushRequested { false };
    };
    const HostCalls& getHostCalls() const noexcept
    {
        return calls;
    }

private:
    static ClapPlugin& of (const clap_host* host) noexcept;
    static const void* hostExtension (const clap_host* host, const char* id) noexcept;

    bool isMainThread() const noexcept;
    // Records a call to a host function the plug-in may only make on the main thread.
    void expectMainThread (const char* function) noexcept;
    void readPorts() noexcept;

    struct Module
    {
        explicit Module (const juce::File& moduleFile);
        ~Module();

        void* handle = nullptr;
        const clap_plugin_entry* entry = nullptr;
        bool initialised = false;

        JUCE_DECLARE_NON_COPYABLE (Module)
    };

    juce::File file;
    std::thread::id mainThread = std::this_thread::get_id();
    HostCalls calls;
    clap_host host {};
    Module module;
    const clap_plugin_descriptor* descriptor = nullptr;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* paramsExtension = nullptr;
    const clap_plugin_state* stateExtension = nullptr;
    const clap_plugin_audio_ports* audioPortsExtension = nullptr;
    const clap_plugin_latency* latencyExtension = nullptr;
    const clap_plugin_timer_support* timerExtension = nullptr;
    const clap_plugin_gui* guiExtension = nullptr;
    const clap_output_events* pluginEvents;
    std::vector<clap_id> timers;
    uint32_t inputChannels = 0, outputChannels = 0;
    bool active = false, processing = false;
    double activeSampleRate = 0.0;
    uint32_t activeMinFrames = 0, activeMaxFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPlugin)
};
