/*
 * Finds the processor's block inside a saved state, or puts another block in its place, for a bare
 * block, a VST3 envelope, a VST2 bank and an LV2 Turtle text. Reading works from the outside in:
 * innerBytesOf recognises the form and undoes it, then checkedProcessorBlock verifies the block
 * and cuts off what follows. Replacing goes through the same layers but rebuilds them around the
 * new block, since their lengths and base64 text depend on it. Helpers reject input by throwing
 * NotAState, which the four functions outside the namespace turn into a HostingError or an empty
 * result.
 */
#include "SavedState.h"

#include "HostingError.h"
#include "QualityInState.h"
#include "StateBlockLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr auto vst3Envelope = "VST3PluginState";
    constexpr auto vst3ComponentState = "IComponent";

    // The VST2 host's bank of one chunk: a 156-byte header, then the chunk's size and bytes,
    // every number big-endian.
    constexpr size_t vst2ChunkSizeOffset = 156;
    constexpr size_t vst2ChunkOffset = 160;

    // The LV2 host's Turtle holds the block as the framework's base64 text in this literal.
    constexpr auto lv2StateKey = "StateString> \"";

    // The reason is the tail of a sentence: processorBlockIn and withQuality put it after a colon,
    // while settingIn and withProcessorBlock drop it.
    struct NotAState
    {
        std::string reason;
    };

    // Precondition: four bytes from the offset on lie inside the block, so callers compare sizes
    // first.
    juce::uint32 littleEndianAt (const juce::MemoryBlock& bytes, size_t offset)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + offset);
    }

    juce::uint32 bigEndianAt (const juce::MemoryBlock& bytes, size_t offset)
    {
        return juce::ByteOrder::bigEndianInt (static_cast<const char*> (bytes.getData()) + offset);
    }

    bool startsWith (const juce::MemoryBlock& bytes, const char* text)
    {
        const auto length = std::strlen (text);
        return bytes.getSize() >= length && std::memcmp (bytes.getData(), text, length) == 0;
    }

    // True for a VST3 envelope as well as the processor's own block, as both are XML behind the
    // same header; only the root tag tells them apart.
    bool startsWithBlockMagic (const juce::MemoryBlock& bytes)
    {
        return bytes.getSize() >= 4 && littleEndianAt (bytes, 0) == StateBlockLayout::magic;
    }

    // The XML text of a block at the start of these bytes, which may go on after it.
    juce::String textOfBlock (const juce::MemoryBlock& bytes, size_t& blockSize)
    {
        if (bytes.getSize() < StateBlockLayout::headerSize + 1)
            throw NotAState { "it is too short to hold a state (" + std::to_string (bytes.getSize()) + " bytes)" };

        const auto textLength = static_cast<size_t> (littleEndianAt (bytes, StateBlockLayout::lengthOffset));
        const auto present = bytes.getSize() - StateBlockLayout::headerSize;

        // Equality fails too, because the closing zero byte needs a place: with 20 bytes after the
        // header, the text can be 19 long at most.
        if (textLength >= present)
            throw NotAState { "it is truncated: its header counts " + std::to_string (textLength) + " bytes of text, "
                              + std::to_string (present) + " follow" };

        const auto* text = static_cast<const char*> (bytes.getData()) + StateBlockLayout::headerSize;

        // The zero must come exactly at the counted length, with none earlier in the text.
        if (text[textLength] != 0 || std::memchr (text, 0, textLength) != nullptr)
            throw NotAState { "its text does not end where its header says" };

        // Header, text and closing zero, so callers can find whatever comes after the block.
        blockSize = StateBlockLayout::headerSize + textLength + 1;
        return juce::String::fromUTF8 (text, static_cast<int> (textLength));
    }

    // Never returns null: text that does not parse throws, so callers use the result unchecked.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        juce::XmlDocument document (text);
        auto element = document.getDocumentElement();

        if (element == nullptr)
            throw NotAState { "its text is not XML (" + document.getLastParseError().toStdString() + ")" };

        return element;
    }

    // The processor's block at the start of these bytes, checked to be whole and to hold
    // settings, without what follows it.
    juce::MemoryBlock checkedProcessorBlock (const juce::MemoryBlock& bytes)
    {
        size_t blockSize = 0;

        if (!startsWithBlockMagic (bytes))
            throw NotAState { "the plug-in's block inside it does not start with \"VC2!\"" };

        // The parsed tree is a temporary that lasts only for this condition, so the child is
        // compared with null and not kept. The same call sets blockSize for the copy below.
        if (parse (textOfBlock (bytes, blockSize))->getChildByName ("settings") == nullptr)
            throw NotAState { "it holds no settings" };

        return { bytes.getData(), blockSize };
    }

    juce::MemoryBlock componentStateOf (const juce::XmlElement& envelope)
    {
        juce::MemoryBlock component;
        const auto* element = envelope.getChildByName (vst3ComponentState);

        // This is the framework's own base64 form, with the byte count in front, so the text has
        // to be written by toBase64Encoding as well.
        if (element == nullptr || !component.fromBase64Encoding (element->getAllSubText()))
            throw NotAState { "its VST3 envelope holds no component state" };

        return component;
    }

    juce::MemoryBlock vst2ChunkOf (const juce::MemoryBlock& saved)
    {
        // The size test comes first, so that the header fields read here and below are known to be
        // there.
        if (saved.getSize() < vst2ChunkOffset || !(juce::String (static_cast<const char*> (saved.getData()) + 8, 4) == "FBCh"))
            throw NotAState { "it is a VST2 bank without a chunk" };

        const auto chunkSize = static_cast<size_t> (bigEndianAt (saved, vst2ChunkSizeOffset));

        // The subtraction cannot wrap, since at least 160 bytes are present: a 200-byte bank
        // leaves room for a chunk of up to 40. Bytes after the chunk are ignored.
        if (chunkSize > saved.getSize() - vst2ChunkOffset)
            throw NotAState { "it is truncated: its VST2 bank counts " + std::to_string (chunkSize) + " bytes of chunk, "
                              + std::to_string (saved.getSize() - vst2ChunkOffset) + " follow" };

        return { static_cast<const char*> (saved.getData()) + vst2ChunkOffset, chunkSize };
    }

    // Where the LV2 state's base64 text starts and ends, if the bytes are such a state.
    std::optional<juce::Range<int>> lv2StateText (const juce::String& turtle)
    {
        const auto start = turtle.indexOf (lv2StateKey);

        if (start < 0)
            return std::nullopt;

        // The key's 14 characters include the opening quote, so a match at 100 gives text from
        // 114. Positions count characters of this string, not bytes of the saved state.
        const auto textStart = start + static_cast<int> (std::strlen (lv2StateKey));
        const auto textEnd = turtle.indexOfChar (textStart, '"');

        if (textEnd < 0)
            throw NotAState { "it is truncated inside its LV2 state string" };

        return juce::Range<int> (textStart, textEnd);
    }

    juce::String asText (const juce::MemoryBlock& bytes)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    }

    // The VST3 format layer stores the component state as a VST2 bank behind a "VstW"
    // header (magic, then its own size, version and bypass), so that it can stand in for
    // the VST2 plug-in.
    size_t vst3WrapperHeaderSize (const juce::MemoryBlock& bytes)
    {
        if (!startsWith (bytes, "VstW"))
            return 0;

        // The size field leaves out the magic and itself, so a value of 8 means a 16-byte header.
        // With fewer than 8 bytes there is no field to read, and one more than the size makes the
        // check below throw.
        const auto size = bytes.getSize() >= 8 ? 8 + static_cast<size_t> (bigEndianAt (bytes, 4)) : bytes.getSize() + 1;

        if (size > bytes.getSize())
            throw NotAState { "it is truncated inside its VST3 component state" };

        return size;
    }

    juce::MemoryBlock unwrappedBank (const juce::MemoryBlock& bytes)
    {
        const auto headerSize = vst3WrapperHeaderSize (bytes);
        const juce::MemoryBlock bank (static_cast<const char*> (bytes.getData()) + headerSize, bytes.getSize() - headerSize);
        // A component state may also hold the block directly, without a bank; it is then returned
        // as it is.
        return startsWith (bank, "CcnK") ? vst2ChunkOf (bank) : bank;
    }

    // What follows the block inside (the VST3 format layer's trailer) stays.
    juce::MemoryBlock replacedBlock (const juce::MemoryBlock& inner, const juce::MemoryBlock& processorBlock)
    {
        size_t oldBlockSize = 0;
        // Called for the old block's size and for its checks; the text itself is not needed. If
        // 500 bytes hold an old block of 450, the last 50 are carried over behind the new one.
        textOfBlock (inner, oldBlockSize);
        auto result = processorBlock;
        result.append (static_cast<const char*> (inner.getData()) + oldBlockSize, inner.getSize() - oldBlockSize);
        return result;
    }

    // Serves both a VST3 component state and a plain VST2 bank, whose wrapper header size is 0.
    // The wrapper header is copied unchanged, as its size field does not count the bank behind it.
    juce::MemoryBlock replacedInBank (const juce::MemoryBlock& bytes, const juce::MemoryBlock& processorBlock)
    {
        const auto headerSize = vst3WrapperHeaderSize (bytes);
        juce::MemoryBlock result (bytes.getData(), headerSize);
        const juce::MemoryBlock bank (static_cast<const char*> (bytes.getData()) + headerSize, bytes.getSize() - headerSize);

        if (!startsWith (bank, "CcnK"))
        {
            const auto replaced = replacedBlock (bank, processorBlock);
            result.append (replaced.getData(), replaced.getSize());
            return result;
        }

        const auto chunk = replacedBlock (vst2ChunkOf (bank), processorBlock);
        const auto bigEndian = [] (size_t value) { return juce::ByteOrder::swapIfLittleEndian (static_cast<juce::uint32> (value)); };

        // The bank's own size counts what follows its first two fields; the host's leaves it 0.
        juce::MemoryBlock newBank (bank.getData(), vst2ChunkSizeOffset);
        // Already in stored byte order and four bytes wide, so the chunk appended after it starts
        // at offset 160 again.
        const auto chunkSize = bigEndian (chunk.getSize());
        newBank.append (&chunkSize, sizeof (chunkSize));
        newBank.append (chunk.getData(), chunk.getSize());

        // A zero stays zero. Otherwise the size is computed anew: a chunk of 1000 bytes makes a
        // bank of 1160, and the field gets 1152.
        if (bigEndianAt (bank, 4) != 0)
        {
            const auto bankSize = bigEndian (newBank.getSize() - 8);
            newBank.copyFrom (&bankSize, 4, sizeof (bankSize));
        }

        result.append (newBank.getData(), newBank.getSize());
        return result;
    }

    juce::MemoryBlock innerBytesOf (const juce::MemoryBlock& saved)
    {
        if (saved.isEmpty())
            throw NotAState { "it is empty" };

        if (startsWithBlockMagic (saved))
        {
            size_t blockSize = 0;
            const auto outer = parse (textOfBlock (saved, blockSize));

            // The outermost block must fill the whole file. Only a block inside an envelope may
            // have a trailer, which checkedProcessorBlock cuts off.
            if (blockSize != saved.getSize())
                throw NotAState { "it goes on for " + std::to_string (saved.getSize() - blockSize) + " bytes after its end" };

            // Any other root tag passes as the bare block here; whether it holds settings is for
            // checkedProcessorBlock to find out.
            return outer->hasTagName (vst3Envelope) ? unwrappedBank (componentStateOf (*outer)) : saved;
        }

        if (startsWith (saved, "CcnK"))
            return vst2ChunkOf (saved);

        // Tried last because it searches the whole text for the key, where the other forms are
        // known by their first bytes.
        if (const auto range = lv2StateText (asText (saved)))
        {
            juce::MemoryBlock block;

            if (!block.fromBase64Encoding (asText (saved).substring (range->getStart(), range->getEnd())))
                throw NotAState { "its LV2 state string is not the plug-in's block" };

            return block;
        }

        throw NotAState { "it is neither a state saved by krellform-render nor the plug-in's state block" };
    }
}

juce::MemoryBlock processorBlockIn (const juce::MemoryBlock& saved, const juce::File& file)
{
    try
    {
        return checkedProcessorBlock (innerBytesOf (saved));
    }
    catch (const NotAState& notAState)
    {
        throw HostingError ("cannot use state file " + file.getFullPathName().toStdString() + ": "
                            + notAState.reason);
    }
}

// A state that cannot be read gives the same empty result as a setting that is absent, so callers
// cannot tell the two apart.
std::optional<double> settingIn (const juce::MemoryBlock& saved, const juce::String& id)
{
    try
    {
        size_t blockSize = 0;
        const auto root = parse (textOfBlock (checkedProcessorBlock (innerBytesOf (saved)), blockSize));
        const auto* settings = root->getChildByName ("settings");

        if (settings != nullptr && settings->hasAttribute (id))
            return settings->getDoubleAttribute (id);
    }
    catch (const NotAState&)
    {
    }

    return std::nullopt;
}

juce::MemoryBlock withProcessorBlock (const juce::MemoryBlock& hostState, const juce::MemoryBlock& processorBlock)
{
    try
    {
        if (startsWithBlockMagic (hostState))
        {
            size_t blockSize = 0;
            auto envelope = parse (textOfBlock (hostState, blockSize));

            // A root that is not the VST3 envelope means the host state is the bare block, so the
            // new block replaces all of it.
            if (!envelope->hasTagName (vst3Envelope))
                return processorBlock;

            auto* component = envelope->getChildByName (vst3ComponentState);
            // componentStateOf throws when the component element is missing, so the pointer above
            // is not null once this line has passed.
            const auto newComponent = replacedInBank (componentStateOf (*envelope), processorBlock);
            // Without this the new text would be added behind the old, and reading would join the
            // two into one base64 string.
            component->deleteAllTextElements();
            component->addTextElement (newComponent.toBase64Encoding());

            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*envelope, result);
            return result;
        }

        if (startsWith (hostState, "CcnK"))
            return replacedInBank (hostState, processorBlock);

        const auto turtle = asText (hostState);

        if (const auto range = lv2StateText (turtle))
        {
            // The section is given by start and length, and leaves both quotes in place around the
            // new text.
            const auto text = turtle.replaceSection (range->getStart(), range->getLength(), processorBlock.toBase64Encoding());
            return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
        }
    }
    catch (const NotAState&)
    {
    }

    // Reached both when no form matched and when a matching one turned out to be damaged.
    throw HostingError ("the hosted plug-in's own state has a form this tool does not know");
}

juce::MemoryBlock withQuality (const juce::MemoryBlock& processorBlock, Quality quality)
{
    try
    {
        size_t blockSize = 0;
        const auto root = parse (textOfBlock (checkedProcessorBlock (processorBlock), blockSize));
        // The child exists, because checkedProcessorBlock has thrown otherwise. The tree is
        // changed in place and must be written out afterwards, with a new header, as the text's
        // length may differ.
        QualityInState::write (quality, *root->getChildByName ("settings"));
        const auto block = StateBlockLayout::around (
            root->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString());
        return { block.data(), block.size() };
    }
    catch (const NotAState& notAState)
    {
        throw HostingError ("cannot set the quality in the plug-in's state: " + notAState.reason);
    }
}
