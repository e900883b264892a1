#pragma once

// Counts what the calling thread does while a guard is alive: heap allocations (global
// operator new and malloc) and mutex locks. The counters are interposed in this test
// binary only; under the realtime sanitizer the sanitizer does the watching instead.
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
}
