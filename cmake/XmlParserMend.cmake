# Two faults of JUCE 7.0.5's XML parser that a damaged state block from a host reaches:
# - It steps past the end of its text when that text ends inside a hexadecimal character
#   reference ("&#x", "&#x4"), which an unknown entity the parser reads as markup does
#   too ("&<a>&#x;"). The mended parser stops there, as it already does inside a decimal
#   reference, so such a document is refused like any other one cut short.
# - A processing instruction followed by text inside an element ("<a><?x?>b</a>") makes
#   it loop for ever: the text reader rolls back to the instruction that the white-space
#   skipper had passed, and stops on its "<". The mended text reader passes it the way
#   it already passes a comment.
# Every binary compiles juce_core with the mended parser; the repository never holds
# JUCE itself.

# Writes the mended copy of modules_dir's juce_XmlDocument.cpp to destination.
function(krellform_write_mended_xml_parser modules_dir destination)
    set(hex_reference_loop_start "auto hexValue = CharacterFunctions::getHexDigitValue (input[0]);")
    set(hex_reference_end_check
        "if (input[0] == 0)\n                {\n                    setLastError (\"unexpected end of input\", true);\n                    return;\n                }\n\n                ")

    set(text_comment_check "if (input[1] == '!' && input[2] == '-' && input[3] == '-')")
    set(text_instruction_check
        "if (input[1] == '?')\n                    {\n                        input += 2;\n                        auto closeInstruction = input.indexOf (CharPointer_ASCII (\"?>\"));\n\n                        if (closeInstruction < 0)\n                        {\n                            setLastError (\"unterminated processing instruction\", false);\n                            outOfData = true;\n                            return;\n                        }\n\n                        input += closeInstruction + 2;\n                        continue;\n                    }\n\n                    ")

    set(parser_source juce_core/xml/juce_XmlDocument.cpp)
    file(READ "${modules_dir}/${parser_source}" parser_text)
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

# Points the juce_core target of this build at a copy of its unity source that reads
# every file from modules_dir except the parser, which it takes from the mended copy
# next to it.
function(krellform_mend_juce_core_xml_parser modules_dir)
    set(mended_dir "${CMAKE_BINARY_DIR}/juce-core-mended")
    set(unity_source juce_core/juce_core.cpp)

    file(READ "${modules_dir}/${unity_source}" unity_text)
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${modules_dir}/juce_core/\\1\"" unity_text "${unity_text}")
    krellform_replace_exactly(unity_text
        "#include \"${modules_dir}/juce_core/xml/juce_XmlDocument.cpp\""
        "#include \"xml/juce_XmlDocument.cpp\""
        ${unity_source})
    krellform_write_framework_text("${mended_dir}/juce_core.cpp" "${unity_text}")
    krellform_write_mended_xml_parser("${modules_dir}" "${mended_dir}/xml/juce_XmlDocument.cpp")

    get_target_property(juce_core_sources juce_core INTERFACE_SOURCES)
    list(TRANSFORM juce_core_sources REPLACE "^${modules_dir}/${unity_source}$" "${mended_dir}/juce_core.cpp")
    if(NOT "${mended_dir}/juce_core.cpp" IN_LIST juce_core_sources)
        message(FATAL_ERROR "juce_core no longer compiles ${modules_dir}/${unity_source}: check it by hand")
    endif()
    set_property(TARGET juce_core PROPERTY INTERFACE_SOURCES "${juce_core_sources}")
endfunction()
