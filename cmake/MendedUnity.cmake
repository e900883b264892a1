# Debian's JUCE modules compile where they are installed; a module whose files are
# mended (cmake/FrameworkPatches.cmake) is compiled from a copy of its unity source that
# takes those files from the build tree instead.

include("${CMAKE_CURRENT_LIST_DIR}/ExactReplace.cmake")

# Writes an edited framework text as it is, without substituting anything in it.
# file(READ) drops the carriage returns of Debian's JUCE sources, so they are put back;
# the file is only touched when the text changes, so that reconfiguring does not rebuild
# what compiles it.
function(krellform_write_framework_text file_name text)
    string(REPLACE "\n" "\r\n" text "${text}")
    set(scratch "${file_name}.new")
    file(WRITE "${scratch}" "${text}")
    file(COPY_FILE "${scratch}" "${file_name}" ONLY_IF_DIFFERENT)
    file(REMOVE "${scratch}")
endfunction()

# Points the TARGETS at a copy, in mended_dir/module, of the module's unity source that
# reads every file from modules_dir except the FILES, which it takes from beside itself
# (where the caller writes them).
function(krellform_compile_mended_unity modules_dir module unity_name mended_dir)
    cmake_parse_arguments(PARSE_ARGV 4 mended "" "" "FILES;TARGETS")
    set(unity_source ${module}/${unity_name})
    file(READ "${modules_dir}/${unity_source}" unity_text)
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${modules_dir}/${module}/\\1\"" unity_text "${unity_text}")
    foreach(mended_file IN LISTS mended_FILES)
        krellform_replace_exactly(unity_text
            "#include \"${modules_dir}/${module}/${mended_file}\""
            "#include \"${mended_file}\""
            ${unity_source})
    endforeach()
    set(mended_unity "${mended_dir}/${module}/${unity_name}")
    krellform_write_framework_text("${mended_unity}" "${unity_text}")

    set(swapped FALSE)
    foreach(target IN LISTS mended_TARGETS)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(sources ${target} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${modules_dir}/${unity_source}$" "${mended_unity}")
        if("${mended_unity}" IN_LIST sources)
            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
            set(swapped TRUE)
        endif()
    endforeach()
    if(NOT swapped)
        message(FATAL_ERROR "no target compiles ${modules_dir}/${unity_source} any more: check it by hand")
    endif()
endfunction()
