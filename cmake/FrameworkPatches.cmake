# The mends of third-party code are unified diffs under patches/, one folder for each
# package, each diff headed by why it is needed. They change copies in the build tree,
# never the installed files, and one that no longer applies stops the configuration: a
# changed upstream file has to be looked at by hand.

set(KRELLFORM_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/../patches")
cmake_path(NORMAL_PATH KRELLFORM_PATCHES_DIR)

# Writes to destination_dir the files that the patches in patches_dir change, copied from
# source_dir and patched in the order of the patches' names, and the files they add, and
# sets out_variable to their paths (relative to both folders). A file is only touched when
# its text changes, so that reconfiguring does not rebuild what compiles it. With
# ABSOLUTE_INCLUDES, a copy's quoted includes of its neighbours in source_dir name them by
# their full path, for copies compiled away from those neighbours.
function(krellform_patch_framework patches_dir source_dir destination_dir out_variable)
    cmake_parse_arguments(PARSE_ARGV 4 patching "ABSOLUTE_INCLUDES" "" "")
    file(GLOB patches LIST_DIRECTORIES false "${patches_dir}/*.patch")
    list(SORT patches)
    if(NOT patches)
        message(FATAL_ERROR "${patches_dir} holds no patches")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # Each configuration patches fresh copies, so a patch is always checked against
    # the installed text.
    string(MD5 work_name "${patches_dir}|${destination_dir}")
    set(work_dir "${CMAKE_BINARY_DIR}/framework-patching/${work_name}")
    file(REMOVE_RECURSE "${work_dir}")

    find_program(KRELLFORM_PATCH_PROGRAM patch REQUIRED DOC "GNU patch, which applies the framework's mends")
    set(patched_files "")
    foreach(patch IN LISTS patches)
        # Each file's diff starts with its old name (/dev/null for a new file), then its new one.
        file(STRINGS "${patch}" name_lines REGEX "^(--- (a/|/dev/null)|\\+\\+\\+ b/)")
        set(old_name "")
        foreach(name_line IN LISTS name_lines)
            if(name_line MATCHES "^--- ")
                set(old_name "${name_line}")
                continue()
            endif()
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]+).*$" "\\1" changed "${name_line}")
            if(changed IN_LIST patched_files)
                continue()
            endif()
            get_filename_component(changed_dir "${work_dir}/${changed}" DIRECTORY)
            file(MAKE_DIRECTORY "${changed_dir}")
            if(old_name MATCHES "^--- /dev/null")
                if(EXISTS "${source_dir}/${changed}")
                    message(FATAL_ERROR "${patch} adds ${source_dir}/${changed}, which is there already: check it by hand")
                endif()
            elseif(EXISTS "${source_dir}/${changed}")
                file(COPY_FILE "${source_dir}/${changed}" "${work_dir}/${changed}")
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source_dir}/${changed}")
            else()
                message(FATAL_ERROR "${patch} changes ${source_dir}/${changed}, which is gone: check it by hand")
            endif()
            list(APPEND patched_files "${changed}")
        endforeach()

        # No fuzz: a patch applies to exactly the text it was written against.
        set(patch_command "${KRELLFORM_PATCH_PROGRAM}" --batch --forward --fuzz=0 -p1
            --directory "${work_dir}" --input "${patch}")
        execute_process(COMMAND ${patch_command} --dry-run
            RESULT_VARIABLE dry_run_result OUTPUT_VARIABLE dry_run_output ERROR_VARIABLE dry_run_output)
        if(NOT dry_run_result EQUAL 0)
            message(FATAL_ERROR "${patch} no longer applies to the files in ${source_dir}: "
                "check it by hand\n${dry_run_output}")
        endif()
        execute_process(COMMAND ${patch_command} --quiet COMMAND_ERROR_IS_FATAL ANY)
    endforeach()

    foreach(patched IN LISTS patched_files)
        if(patching_ABSOLUTE_INCLUDES)
            krellform_include_neighbours_by_path("${work_dir}/${patched}" "${source_dir}/${patched}"
                "${source_dir}" "${destination_dir}" "${patched_files}")
        endif()
        get_filename_component(patched_dir "${destination_dir}/${patched}" DIRECTORY)
        file(MAKE_DIRECTORY "${patched_dir}")
        file(COPY_FILE "${work_dir}/${patched}" "${destination_dir}/${patched}" ONLY_IF_DIFFERENT)
    endforeach()
    set(${out_variable} "${patched_files}" PARENT_SCOPE)
endfunction()

# Rewrites the includes in file_name of the framework's files so that they name them by
# their full path: a quoted include of a file beside original_file, and an included file
# among the patched (relative to source_dir), which is taken from its patched copy in
# destination_dir. sed edits the file in place, since CMake's file(READ) would drop the
# carriage returns of the framework's sources.
function(krellform_include_neighbours_by_path file_name original_file source_dir destination_dir patched)
    get_filename_component(original_dir "${original_file}" DIRECTORY)
    file(STRINGS "${file_name}" includes REGEX "^[ \t]*#[ \t]*include [\"<][^\">]+[\">]")
    set(sed_script "")
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "^[^\"<]*([\"<])([^\">]+)[\">].*$" "\\1" opening "${include}")
        string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" included "${include}")
        set(written "")
        set(module_path "")
        if(opening STREQUAL "\"")
            set(neighbour "${original_dir}/${included}")
            if(EXISTS "${neighbour}")
                cmake_path(NORMAL_PATH neighbour)
                cmake_path(RELATIVE_PATH neighbour BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE module_path)
                set(written "${neighbour}")
            endif()
            set(pattern "\"${included}\"")
        else()
            set(module_path "${included}")
            set(pattern "<${included}>")
        endif()
        if(module_path IN_LIST patched)
            set(written "${destination_dir}/${module_path}")
        endif()
        if(written)
            string(REPLACE "." "\\." pattern "${pattern}")
            string(APPEND sed_script "s|#include ${pattern}|#include \"${written}\"|\n")
        endif()
    endforeach()
    if(sed_script)
        find_program(KRELLFORM_SED_PROGRAM sed REQUIRED)
        execute_process(COMMAND "${KRELLFORM_SED_PROGRAM}" -i -e "${sed_script}" "${file_name}"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()
