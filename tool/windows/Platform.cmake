# The tool for Windows (MinGW-w64): the system layer in this folder, CLI11's
# headers from the build machine, and one .exe that imports only system DLLs.
set(platform_sources Console.cpp DescriptorStream.cpp Follow.cpp Handles.cpp InputFile.cpp OutputFile.cpp OutputRoom.cpp
    ProgramArguments.cpp Signals.cpp WideText.cpp)
list(TRANSFORM platform_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(platform_libraries tavrel_pricefile_stream)  # --stream

# CLI11 is header-only, but its package points at /usr/include, whose Linux
# headers must not reach the cross compiler: a folder holding only CLI/.
find_path(TAVREL_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
set(CLI11_FOUND OFF)
if(TAVREL_CLI11_HEADERS)
    set(cli11_only ${CMAKE_BINARY_DIR}/cli11-headers)
    file(MAKE_DIRECTORY ${cli11_only})
    file(CREATE_LINK ${TAVREL_CLI11_HEADERS}/CLI ${cli11_only}/CLI SYMBOLIC)
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${cli11_only})
    set(CLI11_FOUND ON)
endif()

# zlib linked in (libz.a), not zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB QUIET)
set(zlib_package libz-mingw-w64-dev)

function(platform_tool_executable target)
    target_link_libraries(${target} PRIVATE shell32)
    # The C and C++ runtimes linked in: nothing to install beside it. No
    # symbols: they would more than double its size.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -s)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    # A version resource, with the licence's copyright line, for the file's properties.
    enable_language(RC)
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
    string(REGEX REPLACE "^Copyright \\(c\\) " "" tavrel_tool_copyright "${copyright_line}")
    # And its manifest: the Windows versions it supports.
    set(tavrel_tool_manifest ${CMAKE_CURRENT_BINARY_DIR}/tavrel.exe.manifest)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tavrel.exe.manifest ${tavrel_tool_manifest} @ONLY)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tavrel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tavrel.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tavrel.rc)
endfunction()
