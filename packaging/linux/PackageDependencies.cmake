# Included by cpack (CPACK_PROJECT_CONFIG_FILE, through PackageBinaries.cmake): the Debian
# package's Depends are what dpkg-shlibdeps finds the binaries linked against, for the
# architecture in DEB_HOST_ARCH, and the libraries the editor loads at run time.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

# dpkg-shlibdeps wants a source tree's control file, though it only reads the names.
file(REMOVE_RECURSE "${KRELLFORM_SHLIBDEPS_DIR}")
file(WRITE "${KRELLFORM_SHLIBDEPS_DIR}/debian/control" "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
set(arguments "")
foreach(binary IN LISTS KRELLFORM_PACKAGE_BINARIES)
    list(APPEND arguments "-e${binary}")
endforeach()
execute_process(COMMAND dpkg-shlibdeps -O ${arguments}
    WORKING_DIRECTORY "${KRELLFORM_SHLIBDEPS_DIR}"
    OUTPUT_VARIABLE substitution
    ERROR_VARIABLE errors
    RESULT_VARIABLE failed)
if(failed OR NOT substitution MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps cannot work out the package's dependencies:\n${errors}")
endif()

list(JOIN KRELLFORM_EDITOR_DEPENDS ", " editor_depends)
list(JOIN KRELLFORM_EDITOR_RECOMMENDS ", " editor_recommends)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${editor_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${editor_recommends}")
