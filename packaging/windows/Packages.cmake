# Puts the two Windows builds' deliverables together the way users get them: one VST3
# bundle holding both architectures, the VST2 libraries in a folder per architecture,
# the CLAP module (64-bit hosts only), and from those the zip for installing by hand and the installer.
#   cmake -DBUILD_32=... -DBUILD_64=... -DOUTPUT_DIR=... [-DSTAGE_DIR=...]
#         "-DPACKAGES=zip;installer" -P Packages.cmake
# BUILD_32 and BUILD_64 are Release trees of the i686 and x86_64 toolchain files; the
# deliverables are laid out in STAGE_DIR (OUTPUT_DIR unless given) as the zip holds them.

cmake_minimum_required(VERSION 3.22)

# Name, version and publisher as the DLLs' version resource shows them in Windows.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Identity.cmake")
set(ProductName "${KRELLFORM_PRODUCT_NAME}")
set(ProductVersion "${KRELLFORM_VERSION}")
set(CompanyName "${KRELLFORM_COMPANY_DISPLAY_NAME}")

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
if(NOT STAGE_DIR)
    set(STAGE_DIR "${OUTPUT_DIR}")
endif()
set(stage "${STAGE_DIR}/${ProductName}-${ProductVersion}-windows")
set(bundle "${stage}/VST3/${ProductName}.vst3")
# Source, folder in the stage, and the toolchain whose strip removes the debug sections
# and the symbol table, as the Linux packages do (a DLL's exports stay): users get the
# DLLs without them, the build trees keep theirs for the tests.
set(sources
    "${BUILD_32}/packaging/Krellform_artefacts/Release/VST3/Krellform.vst3/Contents/x86-win/Krellform.vst3|${bundle}/Contents/x86-win|i686-w64-mingw32"
    "${BUILD_64}/packaging/Krellform_artefacts/Release/VST3/Krellform.vst3/Contents/x86_64-win/Krellform.vst3|${bundle}/Contents/x86_64-win|x86_64-w64-mingw32"
    "${BUILD_32}/packaging/Krellform_artefacts/Release/VST/Krellform.dll|${stage}/VST2/x86|i686-w64-mingw32"
    "${BUILD_64}/packaging/Krellform_artefacts/Release/VST/Krellform.dll|${stage}/VST2/x64|x86_64-w64-mingw32"
    "${BUILD_64}/packaging/Krellform_artefacts/Release/CLAP/Krellform.clap|${stage}/CLAP|x86_64-w64-mingw32"
    "${BUILD_32}/source/standalone/${ProductName}.exe|${stage}/Application/x86|i686-w64-mingw32"
    "${BUILD_64}/source/standalone/${ProductName}.exe|${stage}/Application/x64|x86_64-w64-mingw32")

file(REMOVE_RECURSE "${stage}")
foreach(source_folder_toolchain IN LISTS sources)
    string(REPLACE "|" ";" source_folder_toolchain "${source_folder_toolchain}")
    list(GET source_folder_toolchain 0 source)
    list(GET source_folder_toolchain 1 folder)
    list(GET source_folder_toolchain 2 toolchain)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "${source} does not exist: build both Windows trees first")
    endif()
    find_program(strip_${toolchain} ${toolchain}-strip REQUIRED)
    get_filename_component(name "${source}" NAME)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND "${strip_${toolchain}}" --strip-all -o "${folder}/${name}" "${source}"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot strip ${source} into ${folder}")
    endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/ReadMe.txt.in" "${stage}/ReadMe.txt" NEWLINE_STYLE CRLF)

if("zip" IN_LIST PACKAGES)
    get_filename_component(stage_name "${stage}" NAME)
    set(zip "${OUTPUT_DIR}/${stage_name}.zip")
    file(REMOVE "${zip}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "${stage_name}"
        WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot write ${zip}")
    endif()
    message(STATUS "Written: ${zip}")
endif()

if("installer" IN_LIST PACKAGES)
    find_program(makensis makensis REQUIRED)
    set(installer "${OUTPUT_DIR}/${ProductName}-${ProductVersion}-windows-setup.exe")
    execute_process(
        COMMAND "${makensis}" -V2 -WX
            "-DPRODUCT=${ProductName}" "-DVERSION=${ProductVersion}" "-DPUBLISHER=${CompanyName}"
            "-DSTAGE=${stage}" "-DOUTFILE=${installer}"
            "-DICON=${CMAKE_CURRENT_LIST_DIR}/../../resources/icons/Krellform.ico"
            "${CMAKE_CURRENT_LIST_DIR}/Installer.nsi"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "makensis cannot build ${installer}")
    endif()
    message(STATUS "Written: ${installer}")
endif()
