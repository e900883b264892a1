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
