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
#   as many properties as it claims even after the data has run out. The mended reader
#   refuses data nested deeper than anything the framework writes, reserves no more
#   children than there are bytes left, and stops at the end of the data; the wrapper
#   refuses the whole block when its data does not read as a tree.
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
namespace ValueTreeReadLimits
{
    // The framework writes flat trees; nothing real nests nearly this deep, and it fits
    // any thread's stack many times over.
    constexpr int maximumNesting = 256;
    static thread_local int nesting = 0;
    static thread_local bool tooDeep = false;

    struct NestingLevel
    {
        NestingLevel() noexcept              { if (nesting++ == 0) tooDeep = false; }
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
        ValueTreeReadLimits::tooDeep = true;
        return {};
    }

]=])
    krellform_replace_exactly(text "${reader_start}" "${limits}${reader_start}${reader_depth_check}" ${reader_source})

    set(property_loop "    for (int i = 0; i < numProps; ++i)\n")
    set(property_loop_stopping "    for (int i = 0; i < numProps && ! input.isExhausted(); ++i)\n")
    krellform_replace_exactly(text "${property_loop}" "${property_loop_stopping}" ${reader_source})

    set(reservation "v.object->children.ensureStorageAllocated (numChildren);")
    set(reservation_bounded "v.object->children.ensureStorageAllocated (ValueTreeReadLimits::childrenThatFit (input, numChildren));")
    krellform_replace_exactly(text "${reservation}" "${reservation_bounded}" ${reader_source})

    set(data_reader "    MemoryInputStream in (data, numBytes, false);\n    return readFromStream (in);\n")
    set(data_reader_refusing [=[    MemoryInputStream in (data, numBytes, false);
    auto tree = readFromStream (in);
    return ValueTreeReadLimits::tooDeep ? ValueTree() : tree;
]=])
    krellform_replace_exactly(text "${data_reader}" "${data_reader_refusing}" ${reader_source})

    krellform_write_framework_text("${destination}" "${text}")
endfunction()

# Points the targets of this build that compile the VST3 wrapper and juce_data_structures
# at copies of their unity sources that take the mended files from beside them.
function(krellform_mend_host_state_readers modules_dir)
    set(mended_dir "${CMAKE_BINARY_DIR}/juce-host-state-mended")

    krellform_mended_vst3_wrapper_text("${modules_dir}" wrapper_text)
    string(REPLACE "#include \"../utility/" "#include \"${modules_dir}/juce_audio_plugin_client/utility/"
        wrapper_text "${wrapper_text}")
    krellform_write_framework_text("${mended_dir}/VST3/juce_VST3_Wrapper.cpp" "${wrapper_text}")
    krellform_compile_mended_unity("${modules_dir}" juce_audio_plugin_client juce_audio_plugin_client_VST3.cpp
        VST3/juce_VST3_Wrapper.cpp "${mended_dir}"
        juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST juce_audio_plugin_client_LV2)

    krellform_write_mended_value_tree_reader("${modules_dir}" "${mended_dir}/values/juce_ValueTree.cpp")
    krellform_compile_mended_unity("${modules_dir}" juce_data_structures juce_data_structures.cpp
        values/juce_ValueTree.cpp "${mended_dir}" juce_data_structures)
endfunction()
