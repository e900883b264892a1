# Checks a built DLL's PE tables as objdump shows them: it is built for the machine
# its hosts run on, imports only DLLs every Windows installation has (no compiler
# runtime to ship), and exports exactly the names hosts look up, undecorated.
#   cmake -DOBJDUMP=... -DDLL=... -DFORMAT=pei-i386|pei-x86-64 "-DEXPORTS=name;name"
#         -P CheckPeTables.cmake

cmake_minimum_required(VERSION 3.22)

set(windows_system_dlls
    advapi32.dll comdlg32.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
    ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll wininet.dll
    winmm.dll ws2_32.dll wsock32.dll)

if(NOT EXISTS "${DLL}")
    message(FATAL_ERROR "${DLL} does not exist")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE tables RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${DLL}")
endif()

# objdump names the file format after the COFF header's machine field; the optional
# header's magic says PE32 or PE32+, which must agree with it.
set(expected_magic_pei-i386 "010b\t(PE32)")
set(expected_magic_pei-x86-64 "020b\t(PE32+)")
if(NOT DEFINED expected_magic_${FORMAT})
    message(FATAL_ERROR "unknown FORMAT '${FORMAT}'")
endif()
if(NOT tables MATCHES "file format ([^\n]+)\n")
    list(APPEND problems "no file format found")
elseif(NOT CMAKE_MATCH_1 STREQUAL FORMAT)
    list(APPEND problems "file format ${CMAKE_MATCH_1} instead of ${FORMAT}")
endif()
if(NOT tables MATCHES "\nMagic\t\t\t([^\n]+)\n")
    list(APPEND problems "no optional header magic found")
elseif(NOT CMAKE_MATCH_1 STREQUAL expected_magic_${FORMAT})
    list(APPEND problems "optional header magic ${CMAKE_MATCH_1} instead of ${expected_magic_${FORMAT}}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${tables}")
set(imports)
foreach(line IN LISTS import_lines)
    string(REPLACE "DLL Name: " "" name "${line}")
    string(TOLOWER "${name}" name)
    list(APPEND imports "${name}")
    if(NOT name IN_LIST windows_system_dlls)
        list(APPEND problems "imports ${name}, which is not part of Windows")
    endif()
endforeach()
if(NOT imports)
    list(APPEND problems "no import table found")
endif()

# The export name table follows the line "[Ordinal/Name Pointer] Table".
string(FIND "${tables}" "[Ordinal/Name Pointer] Table" names_at)
if(names_at EQUAL -1)
    list(APPEND problems "no export name table found")
else()
    string(SUBSTRING "${tables}" ${names_at} -1 names_text)
    string(FIND "${names_text}" "\n\n" names_end)
    string(SUBSTRING "${names_text}" 0 ${names_end} names_text)
    string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" name_lines "${names_text}")
    set(exports)
    foreach(line IN LISTS name_lines)
        string(REGEX REPLACE "\n\t\\[ *[0-9]+\\] " "" name "${line}")
        list(APPEND exports "${name}")
    endforeach()
    list(SORT exports)
    set(expected_exports ${EXPORTS})
    list(SORT expected_exports)
    if(NOT exports STREQUAL expected_exports)
        list(JOIN exports ", " actual_text)
        list(JOIN expected_exports ", " expected_text)
        list(APPEND problems "exports ${actual_text} instead of ${expected_text}")
    endif()
endif()

if(problems)
    list(JOIN problems "\n  " problem_text)
    message(FATAL_ERROR "${DLL}:\n  ${problem_text}")
endif()
