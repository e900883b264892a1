#include "AudioThreadGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
    thread_local bool watching = false;
    thread_local AudioThreadGuard::Counts watched;

    void noteAllocation()
    {
        if (watching)
            ++watched.allocations;
    }

    void noteLock()
    {
        if (watching)
            ++watched.locks;
    }
}

namespace AudioThreadGuard
{
    Scope::Scope()
    {
        watched = {};
        watching = true;
    }

    Scope::~Scope()
    {
        watching = false;
    }

    Counts Scope::counts() const
    {
        return watched;
    }

    void processOnAudioThread (juce::AudioProcessor& processor,
                               juce::AudioBuffer<float>& buffer,
                               juce::MidiBuffer& midi) KRELLFORM_NONBLOCKING
    {
        processor.processBlock (buffer, midi);
    }
}

#if !KRELLFORM_REALTIME_SANITIZER

extern "C" {
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}

using MutexFunction = int (*) (pthread_mutex_t*);

// Looked up before main, so that looking them up is never counted as a lock.
static const auto nextMutexLock = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
static const auto nextMutexTryLock = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    noteLock();
    return nextMutexLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock();
    return nextMutexTryLock (mutex);
}
}

void* operator new (size_t size)
{
    noteAllocation();

    if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* pointer) noexcept
{
    __libc_free (pointer);
}
void operator delete[] (void* pointer) noexcept
{
    __libc_free (pointer);
}
void operator delete (void* pointer, size_t) noexcept
{
    __libc_free (pointer);
}
void operator delete[] (void* pointer, size_t) noexcept
{
    __libc_free (pointer);
}

#endif
