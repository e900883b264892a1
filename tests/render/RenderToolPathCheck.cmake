# Checks that the tool, stripped as the packages ship it, holds no path of the source or
# build tree: an installed copy must find its plug-ins from where it is, not from where
# it was built.
#   cmake -DSTRIP=... -DTOOL=... -DWORK_DIR=... -DSOURCE_DIR=... -DBINARY_DIR=... -P RenderToolPathCheck.cmake

file(MAKE_DIRECTORY "${WORK_DIR}")
set(stripped "${WORK_DIR}/krellform-render.stripped")
execute_process(COMMAND "${STRIP}" -o "${stripped}" "${TOOL}" RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot strip ${TOOL}: ${output}")
endif()

file(STRINGS "${stripped}" texts)
foreach(tree IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
    foreach(text IN LISTS texts)
        string(FIND "${text}" "${tree}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "the stripped tool holds a path of ${tree}: ${text}")
        endif()
    endforeach()
endforeach()
message(STATUS "no path of the source or build tree in the stripped tool")
