# Stops the check unless file_name holds exactly the expected text, every line ended by
# CR LF as in the framework's sources; case names the check that failed.
function(expect_crlf_bytes case file_name expected)
    file(READ "${file_name}" actual HEX)
    string(REPLACE "\n" "\r\n" expected "${expected}")
    string(HEX "${expected}" expected)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${case}: ${file_name} holds the bytes ${actual}, not ${expected}")
    endif()
endfunction()
