#pragma once

#include "ProbeReport.h"

#include <pluginterfaces/base/ibstream.h>

// The byte stream a VST3 host hands to getState and setState, kept in memory. It lives
// on the caller's stack, so the reference count is only for the plug-in's bookkeeping.
class MemoryStream : public Steinberg::IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (Bytes initialContent)
        : content (std::move (initialContent))
    {
    }
    virtual ~MemoryStream() = default;

    const Bytes& getContent() const noexcept
    {
        return content;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedId, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override
    {
        return ++referenceCount;
    }
    Steinberg::uint32 PLUGIN_API release() override
    {
        return --referenceCount;
    }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    // Appends: the plug-in writes a fresh stream from its start.
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 offset, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override;

private:
    Bytes content;
    size_t readPosition = 0;
    Steinberg::uint32 referenceCount = 1;
};
