# Checks krellform_replace_exactly: an anchor found once is replaced, and one found no
# times or more than once stops the configuration, naming the file and the count.
# usage: cmake -DREPLACING=<cmake/ExactReplace.cmake> -P ExactReplaceCheck.cmake

cmake_minimum_required(VERSION 3.22)

# One replacement: run as a child so that its fatal errors can be checked.
if(DEFINED ANCHOR)
    include("${REPLACING}")
    set(text "\tlv2:minorVersion 1\n\tlv2:microVersion 1\n")
    krellform_replace_exactly(text "${ANCHOR}" "\tlv2:version 6\n" dsp.ttl)
    message(STATUS "replaced: [${text}]")
    return()
endif()

# anchor|succeeds or fails|what the run prints, with every run of white space as one
# space, as CMake wraps its messages (no semicolons: they would split the case)
foreach(case
        "\tlv2:minorVersion 1\n|succeeds|replaced: \\[ lv2:version 6 lv2:microVersion 1 \\]"
        "\tlv2:majorVersion 1\n|fails|dsp\\.ttl contains ' lv2:majorVersion 1 ' 0 times, not once"
        " 1\n|fails|dsp\\.ttl contains ' 1 ' 2 times, not once")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 anchor)
    list(GET case 1 expected_result)
    list(GET case 2 expected_output)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DREPLACING=${REPLACING}" "-DANCHOR=${anchor}"
            -P "${CMAKE_CURRENT_LIST_FILE}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
    if(expected_result STREQUAL "succeeds" AND NOT result EQUAL 0)
        message(FATAL_ERROR "'${anchor}': stopped although it is there once:\n${output}")
    elseif(expected_result STREQUAL "fails" AND result EQUAL 0)
        message(FATAL_ERROR "'${anchor}': replaced although it is not there once:\n${output}")
    endif()
    if(NOT output MATCHES "${expected_output}")
        message(FATAL_ERROR "'${anchor}': the run does not print '${expected_output}':\n${output}")
    endif()
endforeach()
