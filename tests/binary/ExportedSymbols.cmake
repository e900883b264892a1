# Fails unless the symbols MODULE defines for the dynamic loader are exactly EXPECTED
# (names between commas): every host that loads the module looks up, binds and can
# interpose on anything more.
#   cmake -DNM=nm -DMODULE=Krellform.so -DEXPECTED=a,b -P ExportedSymbols.cmake
execute_process(COMMAND "${NM}" --dynamic --defined-only --format=posix "${MODULE}"
    OUTPUT_VARIABLE table RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${MODULE}: ${error}")
endif()

string(REGEX MATCHALL "(^|\n)[^ \n]+" exported "${table}")
list(TRANSFORM exported STRIP)
list(SORT exported)
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT exported STREQUAL expected)
    list(LENGTH exported count)
    message(FATAL_ERROR "${MODULE} exports ${count} symbols: ${exported}\nexpected only: ${expected}")
endif()
message(STATUS "${MODULE} exports only ${expected}")
