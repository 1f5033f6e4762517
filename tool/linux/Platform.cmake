# The tool for Linux: the system layer in this folder (O_TMPFILE, fallocate,
# /proc/self/fd), CLI11 and zlib from the system, and a tool that finds the
# shared library beside it once installed.
set(platform_sources DescriptorStream.cpp Follow.cpp InputFile.cpp OutputFile.cpp OutputRoom.cpp ProgramArguments.cpp
    Signals.cpp)
list(TRANSFORM platform_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(platform_libraries tavrel_pricefile_stream)  # --stream and --follow

find_package(CLI11 QUIET)
find_package(ZLIB QUIET)
set(zlib_package zlib1g-dev)

function(platform_tool_executable target)
    # Installed, it finds the library beside it, wherever the prefix is.
    file(RELATIVE_PATH library_from_tool ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                          INSTALL_RPATH "$ORIGIN/${library_from_tool}")
endfunction()
