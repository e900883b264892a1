# Checks krellform_patch_framework on a small tree of CR LF sources, like the framework's:
# patches apply in name order without losing a carriage return, a patch can add a file,
# neighbours' includes get their full path, reconfiguring leaves patched files alone, and a
# patch that no longer fits, or adds a file upstream now has, stops the configuration with
# its name.
# usage: cmake -DPATCHING=<cmake/FrameworkPatches.cmake> -DWORK_DIR=<dir> -P FrameworkPatchesCheck.cmake

cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/ExpectBytes.cmake")

# One configuration: run as a child so that its fatal errors can be checked.
if(DEFINED APPLY_FROM)
    include("${PATCHING}")
    krellform_patch_framework("${PATCHES}" "${APPLY_FROM}" "${APPLY_TO}" patched ${OPTIONS})
    message(STATUS "patched: ${patched}")
    return()
endif()

# The original text: a source that includes a neighbour and a file that is not there.
set(original "#include \"../util/helper.h\"\n#include \"generated.h\"\nint first = 1;\nint second = 2;\n")
# Headers in LF, the diffs' lines with the sources' CR LF, as in patches/.
set(diff_head "--- a/mod/src/a.cpp\n+++ b/mod/src/a.cpp\n@@ -3,2 +3,2 @@\n")
set(first_patch "Why the first mend is needed.\n\n${diff_head}-int first = 1;\r\n+int first = 10;\r\n int second = 2;\r\n")
set(second_patch "Why the second one is.\n\n${diff_head} int first = 10;\r\n-int second = 2;\r\n+int second = 20;\r\n")
set(added_patch "Why the new file is needed.\n\n--- /dev/null\n+++ b/mod/src/added.h\n@@ -0,0 +1,2 @@\n+#include \"../util/helper.h\"\r\n+int added = 1;\r\n")

# Lays out a fresh source tree with source_text as its file, the patches (named so that
# their names' order differs from the order they were written in), and an empty
# destination.
function(lay_out case source_text)
    set(root "${WORK_DIR}/${case}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}/source/mod/util" "${root}/patches" "${root}/destination")
    file(WRITE "${root}/source/mod/src/a.cpp" "${source_text}")
    file(WRITE "${root}/source/mod/util/helper.h" "")
    file(WRITE "${root}/patches/10-second.patch" "${second_patch}")
    file(WRITE "${root}/patches/02-first.patch" "${first_patch}")
    file(WRITE "${root}/patches/05-added.patch" "${added_patch}")
endfunction()

function(configure case expected_result)
    set(root "${WORK_DIR}/${case}")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DPATCHING=${PATCHING}" "-DPATCHES=${root}/patches"
            "-DAPPLY_FROM=${root}/source" "-DAPPLY_TO=${root}/destination" "-DOPTIONS=${ARGN}"
            -P "${CMAKE_CURRENT_LIST_FILE}"
        WORKING_DIRECTORY "${root}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected_result STREQUAL "fails" AND result EQUAL 0)
        message(FATAL_ERROR "${case}: configured although it should have stopped:\n${output}")
    elseif(expected_result STREQUAL "succeeds" AND NOT result EQUAL 0)
        message(FATAL_ERROR "${case}: stopped:\n${output}")
    endif()
    # CMake wraps its messages: one space for every run of white space.
    string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
    set(output "${output}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" "\r\n" crlf_original "${original}")

# The patches, in name order, CR LF kept; only the includes of an existing neighbour
# change, and only when asked.
set(patched_body "int first = 10;\nint second = 20;\n")
foreach(case_and_option "in-place|" "absolute-includes|ABSOLUTE_INCLUDES")
    string(REPLACE "|" ";" case_and_option "${case_and_option}")
    list(GET case_and_option 0 case)
    list(LENGTH case_and_option fields)
    set(option "")
    if(fields GREATER 1)
        list(GET case_and_option 1 option)
    endif()
    lay_out(${case} "${crlf_original}")
    configure(${case} succeeds ${option})
    set(helper "../util/helper.h")
    if(option)
        set(helper "${WORK_DIR}/${case}/source/mod/util/helper.h")
    endif()
    expect_crlf_bytes(${case} "${WORK_DIR}/${case}/destination/mod/src/a.cpp"
        "#include \"${helper}\"\n#include \"generated.h\"\n${patched_body}")
    expect_crlf_bytes(${case} "${WORK_DIR}/${case}/destination/mod/src/added.h"
        "#include \"${helper}\"\nint added = 1;\n")
endforeach()

# Reconfiguring writes nothing, so nothing that compiles the patched files rebuilds.
set(case in-place)
set(patched_files "${WORK_DIR}/${case}/destination/mod/src/a.cpp" "${WORK_DIR}/${case}/destination/mod/src/added.h")
set(before "")
foreach(patched_file IN LISTS patched_files)
    file(TOUCH_NOCREATE "${patched_file}")
    file(TIMESTAMP "${patched_file}" stamp "%s%f")
    list(APPEND before "${stamp}")
endforeach()
execute_process(COMMAND sleep 1.1)
configure(${case} succeeds)
foreach(patched_file IN LISTS patched_files)
    file(TIMESTAMP "${patched_file}" stamp "%s%f")
    list(POP_FRONT before stamp_before)
    if(NOT stamp_before STREQUAL stamp)
        message(FATAL_ERROR "${case}: reconfiguring rewrote ${patched_file}")
    endif()
endforeach()

# Upstream text that moved on: the configuration stops and names the patch, and the
# destination gets no half-patched file.
string(REPLACE "int second = 2;" "int second = 3;" changed_context "${crlf_original}")
foreach(case_and_text "changed-context|${changed_context}" "lost-carriage-returns|${original}")
    string(FIND "${case_and_text}" "|" bar)
    string(SUBSTRING "${case_and_text}" 0 ${bar} case)
    math(EXPR text_at "${bar} + 1")
    string(SUBSTRING "${case_and_text}" ${text_at} -1 text)
    lay_out(${case} "${text}")
    configure(${case} fails)
    if(NOT output MATCHES "-first\\.patch no longer applies to the files in .*check it by hand")
        message(FATAL_ERROR "${case}: the message does not name the patch:\n${output}")
    endif()
    if(EXISTS "${WORK_DIR}/${case}/destination/mod/src/a.cpp")
        message(FATAL_ERROR "${case}: a half-patched file was written")
    endif()
endforeach()

# A file the patch changes that is gone from upstream.
set(case missing-file)
lay_out(${case} "${crlf_original}")
file(REMOVE "${WORK_DIR}/${case}/source/mod/src/a.cpp")
configure(${case} fails)
if(NOT output MATCHES "changes .*/mod/src/a\\.cpp, which is gone")
    message(FATAL_ERROR "${case}: the message does not name the file:\n${output}")
endif()

# A file a patch adds that upstream now has.
set(case added-file-upstream)
lay_out(${case} "${crlf_original}")
file(WRITE "${WORK_DIR}/${case}/source/mod/src/added.h" "")
configure(${case} fails)
if(NOT output MATCHES "-added\\.patch adds .*/mod/src/added\\.h, which is there already")
    message(FATAL_ERROR "${case}: the message does not name the patch and the file:\n${output}")
endif()
