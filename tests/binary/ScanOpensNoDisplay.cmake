# Fails if a host's scan of PLUGIN, run by SCAN as FORMAT, loads an X library or reaches
# for an X display: a headless scanner would pay for a dozen libraries and a connection
# to each address DISPLAY names, and nothing but the editor's window needs them.
#   cmake -DSTRACE=strace -DSCAN=krellform_scan -DFORMAT=vst3 -DPLUGIN=Krellform.so
#         -DLOG=scan.log -P ScanOpensNoDisplay.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -E env DISPLAY=localhost:0
        "${STRACE}" -f -qq -e trace=openat,connect -o "${LOG}" "${SCAN}" ${FORMAT} "${PLUGIN}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the scan of ${PLUGIN} failed: ${output}")
endif()

file(STRINGS "${LOG}" reaching REGEX "libX11|\\.X11-unix|htons\\(60")
if(reaching)
    list(JOIN reaching "\n" reaching)
    message(FATAL_ERROR "the scan of ${PLUGIN} reaches for a display:\n${reaching}")
endif()
message(STATUS "the scan of ${PLUGIN} opens no display")
