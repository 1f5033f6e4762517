# Reads, with NM (the target's nm), the dynamic symbol table of the shared library and fails unless it
# defines exactly TavrelFilter and TavrelOscillator and, when
# EXPECT_NO_IMPORTS is on, needs nothing from other libraries (no libm, no
# allocator) beyond the weak hooks every shared object carries.
if(NOT NM)
    set(NM nm)
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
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

if(EXPECT_NO_IMPORTS)
    execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE imports)
    string(REGEX MATCHALL "[^\n]+" import_lines "${imports}")
    foreach(line IN LISTS import_lines)
        if(NOT line MATCHES "^ +w ")
            message(FATAL_ERROR "the library needs a symbol from elsewhere: ${line}")
        endif()
    endforeach()
endif()
