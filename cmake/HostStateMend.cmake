# Faults of JUCE 7.0.5 in reading back the state block a host saved, which a damaged
# project reaches through the VST3 component's setState:
# - The VST3 wrapper takes the size of its own data at the end of the block (before the
#   "JUCEPrivateData" marker) from the block without checking it, so a size that does
#   not fit wraps the length it gives the processor and reads far outside the block.
#   The VST2-compatible layouts it accepts ("VstW", "CcnK" banks, .vstpreset files) take
#   header sizes, offsets and chunk sizes from the block the same way. The mended wrapper
#   refuses a block whose sizes do not fit inside it, like any other malformed state, so
#   the plug-in keeps its settings.
# - The wrapper's data is read as a ValueTree, which reads one level of the stack per
#   level of nesting, reserves room for as many children as the data claims and reads
#   as many properties as it claims even after the data has run out; a property's value
#   reads nested arrays by recursion as well, as many items as it claims, and reserves
#   as many bytes as a binary value claims. The mended readers refuse data nested deeper
#   than anything the framework writes and reserve no more than there are bytes left;
#   data that nests too deep or ends before what it claims reads as no tree
#   (ValueTree::readFromData), and the wrapper then refuses the whole block.
# The VST2 wrapper hands the host's chunk and its size to the processor as they are, and
# the LV2 wrapper decodes its base64 text within the size the host gives: neither reads
# a length out of the data.

# The mended text of modules_dir's VST3 wrapper, in out_variable.
function(krellform_mended_vst3_wrapper_text modules_dir out_variable)
    set(wrapper_source juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)
    file(READ "${modules_dir}/${wrapper_source}" text)

    set(private_data_reader [=[
    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }
    }
]=])
    set(private_data_reader_refusing [=[
    bool setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));

                if (! privateData.isValid())
                    return false;

                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }

        return true;
    }
]=])
    krellform_replace_exactly(text "${private_data_reader}" "${private_data_reader_refusing}" ${wrapper_source})

    set(trailer_reader [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));
]=])
    set(trailer_reader_checked [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // The data, its size and the eight zero bytes before them lie inside the block.
                const auto trailerSize = jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size < trailerSize || privateDataSize > size - trailerSize)
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0
                     && ! setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize)))
                    return;
]=])
    krellform_replace_exactly(text "${trailer_reader}" "${trailer_reader_checked}" ${wrapper_source})

    set(vstw_header "        auto headerLen = (int) htonl ((uint32) readUnaligned<int32> (data + 4)) + 8;\n")
    set(vstw_header_checked [=[
        const auto declaredHeaderLen = htonl ((uint32) readUnaligned<int32> (data + 4));

        if (declaredHeaderLen > (uint32) size - 8)
            return false;

        auto headerLen = (int) declaredHeaderLen + 8;
]=])
    set(vstw_start "    bool loadVST2VstWBlock (const char* data, int size)\n    {\n")
    set(vstw_size_check "        if (size < 12)\n            return false;\n\n")
    krellform_replace_exactly(text "${vstw_start}" "${vstw_start}${vstw_size_check}" ${wrapper_source})
    krellform_replace_exactly(text "${vstw_header}" "${vstw_header_checked}" ${wrapper_source})

    set(bank_start "        auto* bank = reinterpret_cast<const Vst2::fxBank*> (data);\n")
    set(bank_size_check [=[
        if (size < (int) (bank->content.data.chunk - data) || (int) htonl ((uint32) bank->content.data.size) < 0)
            return false;

]=])
    krellform_replace_exactly(text "${bank_start}" "${bank_start}${bank_size_check}" ${wrapper_source})

    set(chunk_list "        auto chunkListOffset = (int) ByteOrder::littleEndianInt (data + 40);\n")
    set(chunk_list_check [=[
        if (chunkListOffset < 0 || chunkListOffset > size - 8)
            return false;

]=])
    krellform_replace_exactly(text "${chunk_list}" "${chunk_list}${chunk_list_check}" ${wrapper_source})

    set(chunk_bounds "if (static_cast<uint64> (chunkOffset + chunkSize) > static_cast<uint64> (size))")
    set(chunk_bounds_checked "if (chunkOffset < 0 || chunkSize < 0 || chunkOffset > size || chunkSize > size - chunkOffset)")
    krellform_replace_exactly(text "${chunk_bounds}" "${chunk_bounds_checked}" ${wrapper_source})

    set(${out_variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes the mended copy of modules_dir's juce_ValueTree.cpp to destination.
function(krellform_write_mended_value_tree_reader modules_dir destination)
    set(reader_source juce_data_structures/values/juce_ValueTree.cpp)
    file(READ "${modules_dir}/${reader_source}" text)

    set(limits [=[
// Added by the build: the limits against damaged data.
namespace VariantReadLimits
{
    extern thread_local bool cutShort;
}

namespace ValueTreeReadLimits
{
    // The framework writes flat trees; nothing real nests nearly this deep, and it fits
    // any thread's stack many times over.
    constexpr int maximumNesting = 256;
    static thread_local int nesting = 0;

    // Set when the tree nests too deep or claims more properties or children than the
    // data holds.
    static thread_local bool cutShort = false;

    struct NestingLevel
    {
        NestingLevel() noexcept              { if (nesting++ == 0) cutShort = VariantReadLimits::cutShort = false; }
        ~NestingLevel()                      { --nesting; }
        bool isTooDeep() const noexcept      { return nesting > maximumNesting; }
    };

    // Each child takes at least one byte, when the stream knows how many are left.
    static int childrenThatFit (InputStream& input, int numChildren) noexcept
    {
        const auto bytesLeft = input.getNumBytesRemaining();
        return bytesLeft < 0 ? 0 : (int) jmin ((int64) numChildren, bytesLeft);
    }
}

]=])
    set(reader_start "ValueTree ValueTree::readFromStream (InputStream& input)\n{\n")
    set(reader_depth_check [=[    const ValueTreeReadLimits::NestingLevel level;

    if (level.isTooDeep())
    {
        ValueTreeReadLimits::cutShort = true;
        return {};
    }

]=])
    krellform_replace_exactly(text "${reader_start}" "${limits}${reader_start}${reader_depth_check}" ${reader_source})

    set(property_loop "    for (int i = 0; i < numProps; ++i)\n    {\n")
    set(property_loop_stopping [=[    for (int i = 0; i < numProps; ++i)
    {
        if (input.isExhausted())
        {
            ValueTreeReadLimits::cutShort = true;
            break;
        }

]=])
    krellform_replace_exactly(text "${property_loop}" "${property_loop_stopping}" ${reader_source})

    set(missing_child "        if (! child.isValid())\n            return v;\n")
    set(missing_child_refused [=[
        if (! child.isValid())
        {
            ValueTreeReadLimits::cutShort = true;
            return v;
        }
]=])
    krellform_replace_exactly(text "${missing_child}" "${missing_child_refused}" ${reader_source})

    set(reservation "v.object->children.ensureStorageAllocated (numChildren);")
    set(reservation_bounded "v.object->children.ensureStorageAllocated (ValueTreeReadLimits::childrenThatFit (input, numChildren));")
    krellform_replace_exactly(text "${reservation}" "${reservation_bounded}" ${reader_source})

    set(data_reader "    MemoryInputStream in (data, numBytes, false);\n    return readFromStream (in);\n")
    set(data_reader_refusing [=[    MemoryInputStream in (data, numBytes, false);
    auto tree = readFromStream (in);
    return ValueTreeReadLimits::cutShort || VariantReadLimits::cutShort ? ValueTree() : tree;
]=])
    krellform_replace_exactly(text "${data_reader}" "${data_reader_refusing}" ${reader_source})

    krellform_write_framework_text("${destination}" "${text}")
endfunction()

# Writes the mended copy of modules_dir's juce_Variant.cpp to destination.
function(krellform_write_mended_variant_reader modules_dir destination)
    set(reader_source juce_core/containers/juce_Variant.cpp)
    file(READ "${modules_dir}/${reader_source}" text)

    set(limits [=[
// Added by the build: the limits against damaged data.
namespace VariantReadLimits
{
    // As deep as a value tree may nest; nothing the framework writes comes close.
    constexpr int maximumNesting = 256;
    static thread_local int nesting = 0;

    // Set when a value nests too deep or claims more items or bytes than the data holds;
    // the value tree reader clears it and refuses the tree it was reading.
    thread_local bool cutShort = false;

    struct NestingLevel
    {
        NestingLevel() noexcept              { ++nesting; }
        ~NestingLevel()                      { --nesting; }
        bool isTooDeep() const noexcept      { return nesting > maximumNesting; }
    };

    // No more bytes than the stream still holds, when it knows.
    static int bytesThatFit (InputStream& input, int numBytes) noexcept
    {
        const auto bytesLeft = input.getNumBytesRemaining();

        if (bytesLeft < 0 || bytesLeft >= numBytes)
            return numBytes;

        cutShort = true;
        return (int) bytesLeft;
    }
}

]=])
    set(reader_start "var var::readFromStream (InputStream& input)\n{\n")
    set(reader_depth_check [=[    const VariantReadLimits::NestingLevel level;

    if (level.isTooDeep())
    {
        // What follows a value nested this deep cannot be read either.
        VariantReadLimits::cutShort = true;
        input.skipNextBytes (std::numeric_limits<int>::max());
        return {};
    }

]=])
    krellform_replace_exactly(text "${reader_start}" "${limits}${reader_start}${reader_depth_check}" ${reader_source})

    set(array_item "                    destArray->add (readFromStream (input));\n")
    set(array_item_checked [=[
                {
                    if (input.isExhausted())
                    {
                        VariantReadLimits::cutShort = true;
                        break;
                    }

                    destArray->add (readFromStream (input));
                }
]=])
    krellform_replace_exactly(text "${array_item}" "${array_item_checked}" ${reader_source})

    set(binary_block [=[
                MemoryBlock mb ((size_t) numBytes - 1);

                if (numBytes > 1)
                {
                    const int numRead = input.read (mb.getData(), numBytes - 1);
]=])
    set(binary_block_bounded [=[
                MemoryBlock mb ((size_t) VariantReadLimits::bytesThatFit (input, numBytes - 1));

                if (mb.getSize() > 0)
                {
                    const int numRead = input.read (mb.getData(), (int) mb.getSize());
]=])
    krellform_replace_exactly(text "${binary_block}" "${binary_block_bounded}" ${reader_source})

    krellform_write_framework_text("${destination}" "${text}")
endfunction()
