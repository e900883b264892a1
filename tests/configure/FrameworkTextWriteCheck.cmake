# Checks krellform_write_framework_text: the text is written as it is, with CR LF line
# ends like the framework's sources, and only when it changes, so that reconfiguring
# rebuilds nothing.
# usage: cmake -DWRITING=<cmake/MendedUnity.cmake> -DWORK_DIR=<dir> -P FrameworkTextWriteCheck.cmake

cmake_minimum_required(VERSION 3.22)

include("${WRITING}")
include("${CMAKE_CURRENT_LIST_DIR}/ExpectBytes.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(written "${WORK_DIR}/juce_module.cpp")

# What configure_file would have substituted stays as it is.
set(text [=[#include "juce_@NAME@.h"
#cmakedefine JUCE_X
auto x = "${NAME} \n";
]=])
krellform_write_framework_text("${written}" "${text}")
expect_crlf_bytes(verbatim "${written}" "${text}")
file(GLOB left_over "${WORK_DIR}/*")
if(NOT left_over STREQUAL written)
    message(FATAL_ERROR "writing left ${left_over}")
endif()

# The same text again: the file is left alone.
file(TOUCH_NOCREATE "${written}")
file(TIMESTAMP "${written}" before "%s%f")
execute_process(COMMAND sleep 1.1)
krellform_write_framework_text("${written}" "${text}")
file(TIMESTAMP "${written}" after "%s%f")
if(NOT before STREQUAL after)
    message(FATAL_ERROR "writing the same text again rewrote ${written}")
endif()

# A changed text replaces it.
krellform_write_framework_text("${written}" "int y;\n")
expect_crlf_bytes(changed "${written}" "int y;\n")
