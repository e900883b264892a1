# Renders the fixed input through a Linux deliverable natively and through its Windows
# twin under Wine, and compares the two renderings sample by sample.
#   cmake -DLINUX_PROBE=... -DLINUX_PLUGIN=... -DWINDOWS_RUNNER=... -DWINDOWS_PROBE=...
#         -DWINDOWS_PLUGIN=... -DFORMAT=vst2|vst3 -DWORK_DIR=... -P CompareWithLinux.cmake

cmake_minimum_required(VERSION 3.22)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(linux_rendering "${WORK_DIR}/linux-${FORMAT}.f32")
set(windows_rendering "${WORK_DIR}/windows-${FORMAT}.f32")

foreach(step
        "${LINUX_PROBE}|render|${FORMAT}|${LINUX_PLUGIN}|${linux_rendering}"
        "${WINDOWS_RUNNER}|${WINDOWS_PROBE}|render|${FORMAT}|${WINDOWS_PLUGIN}|${windows_rendering}"
        "${LINUX_PROBE}|compare|${linux_rendering}|${windows_rendering}")
    string(REPLACE "|" ";" command "${step}")
    execute_process(COMMAND ${command} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "failed: ${command}")
    endif()
endforeach()
