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

# Writes a generated text only when it differs from the file's, so that reconfiguring
# does not rebuild what compiles it.
function(krellform_write_when_changed file_name text)
    if(EXISTS "${file_name}")
        file(READ "${file_name}" current_text)
        if(current_text STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE "${file_name}" "${text}")
endfunction()
