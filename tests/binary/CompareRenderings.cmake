# Renders the fixed input through a deliverable of the build machine's own build and
# through its twin from another build, run by RUNNER (Wine, an emulator), and compares
# the two renderings sample by sample: within each setting's tolerance, or with EXACT
# set, bit for bit.
#   cmake -DREFERENCE_PROBE=... -DREFERENCE_PLUGIN=... -DRUNNER=... -DPROBE=...
#         -DPLUGIN=... -DFORMAT=vst2|vst3|clap -DNAME=... -DWORK_DIR=... [-DEXACT=ON]
#         -P CompareRenderings.cmake

cmake_minimum_required(VERSION 3.22)

file(MAKE_DIRECTORY "${WORK_DIR}")
set(reference_rendering "${WORK_DIR}/reference-${FORMAT}.f32")
set(rendering "${WORK_DIR}/${NAME}-${FORMAT}.f32")
if(EXACT)
    set(exactly --exact)
endif()

foreach(step
        "${REFERENCE_PROBE}|render|${FORMAT}|${REFERENCE_PLUGIN}|${reference_rendering}"
        "${RUNNER}|${PROBE}|render|${FORMAT}|${PLUGIN}|${rendering}"
        "${REFERENCE_PROBE}|compare|${exactly}|${reference_rendering}|${rendering}")
    string(REPLACE "|" ";" command "${step}")
    execute_process(COMMAND ${command} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "failed: ${command}")
    endif()
endforeach()
