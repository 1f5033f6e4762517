# The plain C floor, for the benchmarks and the Windows host's timing: its own
# C file, built by this build's C compiler with the same floating-point flags.
enable_language(C)
add_library(tavrel_plain_floor STATIC ${CMAKE_CURRENT_LIST_DIR}/PlainFloor.c)
set_target_properties(tavrel_plain_floor PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_include_directories(tavrel_plain_floor PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrel_plain_floor PRIVATE tavrel_build_options)
if(NOT WIN32)
    target_link_libraries(tavrel_plain_floor PUBLIC m)
endif()
