#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

tresult PLUGIN_API MemoryStream::queryInterface (const TUID queriedId, void** object)
{
    if (std::memcmp (queriedId, IBStream_iid, sizeof (TUID)) == 0 || std::memcmp (queriedId, FUnknown_iid, sizeof (TUID)) == 0)
    {
        addRef();
        *object = this;
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = content.size() - std::min (readPosition, content.size());
    const auto count = std::min (available, static_cast<size_t> (std::max (numBytes, 0)));

    std::memcpy (buffer, content.data() + readPosition, count);
    readPosition += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    const auto* bytes = static_cast<const std::uint8_t*> (buffer);
    content.insert (content.end(), bytes, bytes + std::max (numBytes, 0));

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 offset, int32 mode, int64* result)
{
    const auto base = mode == kIBSeekSet   ? int64 { 0 }
                      : mode == kIBSeekCur ? static_cast<int64> (readPosition)
                                           : static_cast<int64> (content.size());
    const auto target = base + offset;

    if (target < 0 || target > static_cast<int64> (content.size()))
        return kInvalidArgument;

    readPosition = static_cast<size_t> (target);

    if (result != nullptr)
        *result = target;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* position)
{
    if (position == nullptr)
        return kInvalidArgument;

    *position = static_cast<int64> (readPosition);
    return kResultOk;
}
