# Changes one exact piece of a third-party text, and stops the configuration when that
# piece is gone: a changed upstream file has to be looked at by hand.
function(krellform_replace_exactly text_variable old new file_name)
    string(FIND "${${text_variable}}" "${old}" old_at)
    if(old_at EQUAL -1)
        message(FATAL_ERROR "${file_name} no longer contains '${old}': check it by hand")
    endif()
    string(REPLACE "${old}" "${new}" text "${${text_variable}}")
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Writes an edited framework text. file(READ) drops the carriage returns of Debian's JUCE
# sources, so they are put back; the file is only touched when the text changes, so that
# reconfiguring does not rebuild what compiles it.
function(krellform_write_framework_text file_name text)
    file(CONFIGURE OUTPUT "${file_name}" CONTENT "${text}" @ONLY NEWLINE_STYLE CRLF)
endfunction()

# Points the given targets at a copy, in mended_dir, of a module's unity source that reads
# every file from modules_dir except mended_file, which it takes from mended_dir (where
# the caller writes it).
function(krellform_compile_mended_unity modules_dir module unity_name mended_file mended_dir)
    set(unity_source ${module}/${unity_name})
    file(READ "${modules_dir}/${unity_source}" unity_text)
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${modules_dir}/${module}/\\1\"" unity_text "${unity_text}")
    krellform_replace_exactly(unity_text
        "#include \"${modules_dir}/${module}/${mended_file}\""
        "#include \"${mended_file}\""
        ${unity_source})
    krellform_write_framework_text("${mended_dir}/${unity_name}" "${unity_text}")

    set(swapped FALSE)
    foreach(target IN LISTS ARGN)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(sources ${target} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${modules_dir}/${unity_source}$" "${mended_dir}/${unity_name}")
        if("${mended_dir}/${unity_name}" IN_LIST sources)
            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
            set(swapped TRUE)
        endif()
    endforeach()
    if(NOT swapped)
        message(FATAL_ERROR "no target compiles ${modules_dir}/${unity_source} any more: check it by hand")
    endif()
endfunction()
