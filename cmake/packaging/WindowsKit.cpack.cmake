# CPack configuration of the Windows zip, from the two MinGW-w64 builds:
#   TAVREL_X86_BUILD=<i686 build> TAVREL_X64_BUILD=<x86_64 build> \
#       cpack --config cmake/packaging/WindowsKit.cpack.cmake
# gives TavrelFilter-<version>-windows.zip: x86/ and x64/ (DLL, tavrel.exe, import
# libraries, .def), include/, README-Windows.txt and LICENSE.
foreach(build TAVREL_X86_BUILD TAVREL_X64_BUILD)
    set(${build} "$ENV{${build}}")
    if(NOT EXISTS "${${build}}/TavrelFilterVersion.txt")
        message(FATAL_ERROR "${build} must name a configured MinGW-w64 build")
    endif()
endforeach()
file(READ ${TAVREL_X64_BUILD}/TavrelFilterVersion.txt version)

set(CPACK_GENERATOR ZIP)
set(CPACK_CMAKE_GENERATOR Ninja)
set(CPACK_PACKAGE_NAME TavrelFilter)
set(CPACK_PACKAGE_VERSION ${version})
set(CPACK_PACKAGE_DESCRIPTION "TavrelFilter DLLs for 32- and 64-bit Windows")
set(CPACK_PACKAGE_FILE_NAME TavrelFilter-${version}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${TAVREL_X86_BUILD} TavrelFilter WindowsDll /x86
    ${TAVREL_X64_BUILD} TavrelFilter WindowsDll /x64
    ${TAVREL_X64_BUILD} TavrelFilter WindowsKit /)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FixedTimes.cmake)
set(CPACK_PACKAGE_DIRECTORY ${TAVREL_X64_BUILD}/package)
