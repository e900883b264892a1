# Changes one exact piece of a third-party text, and stops the configuration when that
# piece is gone or is there more than once: a changed upstream file has to be looked at
# by hand, and an edit must not land in a place it was not written for.
function(krellform_replace_exactly text_variable old new file_name)
    string(LENGTH "${${text_variable}}" text_length)
    string(REPLACE "${old}" "" without_old "${${text_variable}}")
    string(LENGTH "${without_old}" without_old_length)
    string(LENGTH "${old}" old_length)
    math(EXPR occurrences "(${text_length} - ${without_old_length}) / ${old_length}")
    if(NOT occurrences EQUAL 1)
        message(FATAL_ERROR "${file_name} contains '${old}' ${occurrences} times, not once: check it by hand")
    endif()
    string(REPLACE "${old}" "${new}" text "${${text_variable}}")
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()
