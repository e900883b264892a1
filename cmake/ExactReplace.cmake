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
