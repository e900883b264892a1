#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define KRELLFORM_REALTIME_SANITIZER 1
#endif
#endif

#if KRELLFORM_REALTIME_SANITIZER
#define KRELLFORM_NONBLOCKING [[clang::nonblocking]]
#else
#define KRELLFORM_NONBLOCKING
#endif

// Counts what the calling thread does while a guard is alive: heap allocations (global
// operator new and malloc) and mutex locks. The counters are interposed in this test
// binary only; under the realtime sanitizer they are left out and the sanitizer watches
// everything called from processOnAudioThread instead.
namespace AudioThreadGuard
{
    struct Counts
    {
        long allocations = 0;
        long locks = 0;
    };

    class Scope
    {
    public:
        Scope();
        ~Scope();
        Counts counts() const;
    };

    // The audio thread's entry point, marked real-time for the sanitizer.
    void processOnAudioThread (juce::AudioProcessor& processor,
                               juce::AudioBuffer<float>& buffer,
                               juce::MidiBuffer& midi) KRELLFORM_NONBLOCKING;
}
