# Reads the PE tables of TavrelFilter.dll with objdump -p and fails unless the
# export directory names the module TavrelFilter.dll and holds exactly
# TavrelFilter (ordinal 1) and TavrelOscillator (ordinal 2), and the DLL
# imports KERNEL32.dll and msvcrt.dll and nothing else, as the README says.
# MODULE and EXPORTS (names comma-separated, in ordinal order) name another
# DLL's own.
if(NOT DEFINED MODULE)
    set(MODULE TavrelFilter.dll)
endif()
if(NOT DEFINED EXPORTS)
    set(EXPORTS TavrelFilter,TavrelOscillator)
endif()
string(REPLACE "," ";" EXPORTS "${EXPORTS}")
set(expected_rows "")
set(index 0)
foreach(name IN LISTS EXPORTS)
    if(index GREATER 0)
        string(APPEND expected_rows "\n")
    endif()
    string(APPEND expected_rows "[ ${index}] ${name}")
    math(EXPR index "${index} + 1")
endforeach()
list(LENGTH EXPORTS export_count)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE tables RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

string(REGEX MATCH "\nName[ \t]+[0-9a-fA-F]+ ([^\n]+)\n" _ "${tables}")
set(module "${CMAKE_MATCH_1}")
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" _ "${tables}")
set(ordinal_base "${CMAKE_MATCH_1}")
string(REGEX MATCH "Export Address Table -- Ordinal Base[^\n]*\n(([^\n]+\n)*)" _ "${tables}")
set(address_rows "${CMAKE_MATCH_1}")
# Each row names an export by its index from the ordinal base.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([^\n]+\n)*)" _ "${tables}")
set(export_rows "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "DLL Name: [^\n]+" import_rows "${tables}")

message(STATUS "module name: ${module}, ordinal base ${ordinal_base}\n"
               "export address table:\n${address_rows}names by ordinal - base:\n${export_rows}"
               "imports: ${import_rows}")

if(NOT module STREQUAL "${MODULE}")
    message(FATAL_ERROR "export directory names the module '${module}'")
endif()
string(REGEX REPLACE "[ \t]+" " " export_rows "${export_rows}")
string(REPLACE "\n " "\n" export_rows "${export_rows}")
string(STRIP "${export_rows}" export_rows)
string(REGEX MATCHALL "Export RVA" addresses "${address_rows}")
list(LENGTH addresses address_count)
if(NOT ordinal_base STREQUAL "1" OR NOT address_count EQUAL export_count
   OR NOT export_rows STREQUAL "${expected_rows}")
    message(FATAL_ERROR "exports are not exactly ${EXPORTS} from ordinal 1:\n${export_rows}")
endif()
set(imports "")
foreach(row IN LISTS import_rows)
    string(REGEX REPLACE "DLL Name: " "" dll "${row}")
    string(TOLOWER "${dll}" dll)
    list(APPEND imports "${dll}")
endforeach()
list(SORT imports)
if(NOT imports STREQUAL "kernel32.dll;msvcrt.dll")
    message(FATAL_ERROR "imports ${imports}, not exactly KERNEL32.dll and msvcrt.dll")
endif()
