# Reads the dynamic symbol table of the shared library and fails unless it
# defines exactly TavrelFilter and TavrelOscillator.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(names "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
    list(APPEND names "${name}")
endforeach()
list(SORT names)
message(STATUS "nm -D --defined-only:\n${table}")
if(NOT names STREQUAL "TavrelFilter;TavrelOscillator")
    message(FATAL_ERROR "expected exactly TavrelFilter and TavrelOscillator, found: ${names}")
endif()
