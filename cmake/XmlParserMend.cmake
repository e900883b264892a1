# Faults of JUCE 7.0.5's XML parser that a damaged or hostile state block from a host
# reaches:
# - It steps past the end of its text when that text ends inside a hexadecimal character
#   reference ("&#x", "&#x4"), which an unknown entity the parser reads as markup does
#   too ("&<a>&#x;"). The mended parser stops there, as it already does inside a decimal
#   reference, so such a document is refused like any other one cut short.
# - A processing instruction followed by text inside an element ("<a><?x?>b</a>") makes
#   it loop for ever: the text reader rolls back to the instruction that the white-space
#   skipper had passed, and stops on its "<". The mended text reader passes it the way
#   it already passes a comment.
# - Elements are read by recursion, one level of the stack per level of nesting, so a
#   few thousand nested elements overflow a worker thread's stack. Entities declared in
#   a DTD expand by recursion too, without end for one that names itself, and an entity
#   value holding "&" after a ";" loops for ever; their expansion can also grow
#   exponentially or take time quadratic in the document. The mended parser refuses a
#   document that nests elements or entities deeper than any real document does, and one
#   whose entities cost more work than a small multiple of its own length.
# - Work that grows faster than the document: an attribute value is built by appending
#   to a String, which reallocates to the exact size every time, so a long value of many
#   entities takes quadratic time; the mended parser gathers it in a stream. Every tag
#   and attribute name goes into the framework's global string pool, whose inserts cost
#   time in proportion to its size; the mended parser refuses a document of more names
#   than any real document has.
# Every binary compiles juce_core with the mended parser (cmake/Framework.cmake); the
# repository never holds JUCE itself.

# Writes the mended copy of modules_dir's juce_XmlDocument.cpp to destination.
function(krellform_write_mended_xml_parser modules_dir destination)
    set(hex_reference_loop_start "auto hexValue = CharacterFunctions::getHexDigitValue (input[0]);")
    set(hex_reference_end_check
        "if (input[0] == 0)\n                {\n                    setLastError (\"unexpected end of input\", true);\n                    return;\n                }\n\n                ")

    set(text_comment_check "if (input[1] == '!' && input[2] == '-' && input[3] == '-')")
    set(text_instruction_check
        "if (input[1] == '?')\n                    {\n                        input += 2;\n                        auto closeInstruction = input.indexOf (CharPointer_ASCII (\"?>\"));\n\n                        if (closeInstruction < 0)\n                        {\n                            setLastError (\"unterminated processing instruction\", false);\n                            outOfData = true;\n                            return;\n                        }\n\n                        input += closeInstruction + 2;\n                        continue;\n                    }\n\n                    ")

    set(limits [=[
// Added by the build: the limits against hostile documents.
namespace XmlParserLimits
{
    // At a few hundred bytes of stack per level this fits any thread's stack many times
    // over, and no real document nests nearly as deep.
    constexpr int maximumNesting = 256;
    static thread_local int nesting = 0;

    struct NestingLevel
    {
        NestingLevel() noexcept              { ++nesting; }
        ~NestingLevel()                      { --nesting; }
        bool isTooDeep() const noexcept      { return nesting > maximumNesting; }
    };

    // Characters produced and DTD tokens looked at while expanding entities, counted down.
    static thread_local int64 entityWorkLeft = 0;

    // Element and attribute names still allowed in the document being read.
    constexpr int maximumNames = 10000;
    static thread_local int namesLeft = 0;

    static void startDocument (String::CharPointerType text) noexcept
    {
        entityWorkLeft = 1000000 + 16 * (int64) text.sizeInBytes();
        namesLeft = maximumNames;
    }

    static bool countName() noexcept
    {
        return --namesLeft >= 0;
    }

    static bool spendEntityWork (int64 amount) noexcept
    {
        entityWorkLeft -= amount;
        return entityWorkLeft >= 0;
    }
}

]=])
    set(document_start "XmlDocument::XmlDocument (const String& text)  : originalText (text) {}")
    set(parse_start "    input = textToParse;\n")
    set(parse_start_limits "    XmlParserLimits::startDocument (textToParse);\n")
    set(element_start "XmlElement* XmlDocument::readNextElement (const bool alsoParseSubElements)\n{\n")
    set(element_depth_check [=[    const XmlParserLimits::NestingLevel level;

    if (level.isTooDeep())
    {
        setLastError ("elements nested too deeply", false);
        outOfData = true;
        return nullptr;
    }

]=])
    set(entity_start "String XmlDocument::expandExternalEntity (const String& entity)\n{\n")
    set(entity_depth_check [=[    const XmlParserLimits::NestingLevel level;

    if (level.isTooDeep())
    {
        setLastError ("entities nested too deeply", false);
        return {};
    }

]=])
    set(parameter_entity_loop "for (int i = tokenisedDTD.size(); --i >= 0;)")
    set(parameter_entity_loop_stopping "for (int i = tokenisedDTD.size(); --i >= 0 && ! errorOccurred;)")
    set(parameter_entity_tokens "                    newToks.addTokens (parsed, true);\n")
    set(parameter_entity_work [=[
                    if (! XmlParserLimits::spendEntityWork ((int64) (newToks.size() + 1) * tokenisedDTD.size()))
                    {
                        setLastError ("entities expand too far", false);
                        break;
                    }
]=])
    set(entity_lookup "        needToLoadDTD = false;\n    }\n\n")
    set(entity_lookup_work [=[    if (! XmlParserLimits::spendEntityWork (tokenisedDTD.size()))
    {
        setLastError ("entities expand too far", false);
        return {};
    }

]=])
    set(sub_entity_step "                while (ampersand >= 0)\n                {\n")
    set(entity_value_work [=[                    if (! XmlParserLimits::spendEntityWork (ent.length()))
                    {
                        setLastError ("entities expand too far", false);
                        return {};
                    }

]=])
    set(entity_value_end "                return ent;\n")
    set(entity_result_work [=[                if (! XmlParserLimits::spendEntityWork (ent.length()))
                {
                    setLastError ("entities expand too far", false);
                    return {};
                }

]=])

    set(element_name "        node = new XmlElement (input, endOfToken);\n")
    set(element_name_count [=[        if (! XmlParserLimits::countName())
        {
            setLastError ("too many elements and attributes", false);
            outOfData = true;
            return nullptr;
        }

]=])
    set(attribute_name "                            auto* newAtt = new XmlElement::XmlAttributeNode (attNameStart, attNameEnd);\n")
    set(attribute_name_count [=[                            if (! XmlParserLimits::countName())
                            {
                                setLastError ("too many elements and attributes", false);
                                outOfData = true;
                                return node;
                            }

]=])

    set(quoted_value_start "    auto quote = readNextChar();\n")
    set(quoted_value_stream "    MemoryOutputStream value;\n")
    set(quoted_value_entity "            readEntity (result);\n")
    set(quoted_value_entity_streamed "            String entity;\n            readEntity (entity);\n            value << entity;\n")
    set(quoted_value_run "result.appendCharPointer (start, input);")
    set(quoted_value_run_streamed "value << String (start, input);")
    set(quoted_value_end "                    ++input;\n                    return;\n")
    set(quoted_value_end_streamed "                    ++input;\n                    result += value.toUTF8();\n                    return;\n")
    set(quoted_value_function_end "    }\n}\n\nXmlElement* XmlDocument::readNextElement")
    set(quoted_value_function_end_streamed "    }\n\n    result += value.toUTF8();\n}\n\nXmlElement* XmlDocument::readNextElement")

    set(parser_source juce_core/xml/juce_XmlDocument.cpp)
    file(READ "${modules_dir}/${parser_source}" parser_text)
    krellform_replace_exactly(parser_text "${element_name}" "${element_name_count}${element_name}" ${parser_source})
    krellform_replace_exactly(parser_text "${attribute_name}" "${attribute_name_count}${attribute_name}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${quoted_value_start}" "${quoted_value_start}${quoted_value_stream}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${quoted_value_entity}" "${quoted_value_entity_streamed}" ${parser_source})
    krellform_replace_exactly(parser_text "${quoted_value_run}" "${quoted_value_run_streamed}" ${parser_source})
    krellform_replace_exactly(parser_text "${quoted_value_end}" "${quoted_value_end_streamed}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${quoted_value_function_end}" "${quoted_value_function_end_streamed}" ${parser_source})
    krellform_replace_exactly(parser_text "${document_start}" "${limits}${document_start}" ${parser_source})
    krellform_replace_exactly(parser_text "${parse_start}" "${parse_start_limits}${parse_start}" ${parser_source})
    krellform_replace_exactly(parser_text "${element_start}" "${element_start}${element_depth_check}" ${parser_source})
    krellform_replace_exactly(parser_text "${entity_start}" "${entity_start}${entity_depth_check}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${parameter_entity_loop}" "${parameter_entity_loop_stopping}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${parameter_entity_tokens}" "${parameter_entity_tokens}${parameter_entity_work}" ${parser_source})
    krellform_replace_exactly(parser_text "${entity_lookup}" "${entity_lookup}${entity_lookup_work}" ${parser_source})
    krellform_replace_exactly(parser_text "${sub_entity_step}" "${sub_entity_step}${entity_value_work}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${entity_value_end}" "${entity_result_work}${entity_value_end}" ${parser_source})
    krellform_replace_exactly(parser_text
        "${hex_reference_loop_start}"
        "${hex_reference_end_check}${hex_reference_loop_start}"
        ${parser_source})
    krellform_replace_exactly(parser_text
        "${text_comment_check}"
        "${text_instruction_check}${text_comment_check}"
        ${parser_source})
    krellform_write_framework_text("${destination}" "${parser_text}")
endfunction()
