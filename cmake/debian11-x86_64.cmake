# x86-64 Linux built against Debian 11 (glibc 2.31, GCC 10), for the release
# tarball that older systems can run: the compiler and the C library come
# from a Debian 11 root made by debootstrap (TAVREL_DEBIAN11_ROOT), with gcc
# run from it in place (it finds its own parts beside itself); assembler,
# linker and the other binutils are this machine's. scripts/release.sh links
# libstdc++ and libgcc in statically, so that only glibc's symbols remain to
# be found on the system.
if(NOT TAVREL_DEBIAN11_ROOT)
    set(TAVREL_DEBIAN11_ROOT $ENV{TAVREL_DEBIAN11_ROOT})
endif()
if(NOT IS_DIRECTORY "${TAVREL_DEBIAN11_ROOT}/usr/lib/gcc/x86_64-linux-gnu/10")
    message(FATAL_ERROR "TAVREL_DEBIAN11_ROOT (${TAVREL_DEBIAN11_ROOT}) is not a Debian 11 root with g++")
endif()
# Kept for try_compile, which reads the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVREL_DEBIAN11_ROOT)
set(CMAKE_SYSROOT ${TAVREL_DEBIAN11_ROOT})
set(CMAKE_C_COMPILER ${TAVREL_DEBIAN11_ROOT}/usr/bin/gcc-10)
set(CMAKE_CXX_COMPILER ${TAVREL_DEBIAN11_ROOT}/usr/bin/g++-10)
# The root's binutils would need its own libbfd: this machine's, by name.
foreach(tool IN ITEMS ar ranlib nm objcopy objdump readelf strip addr2line ld)
    string(TOUPPER ${tool} variable)
    string(REPLACE LD LINKER variable ${variable})
    find_program(CMAKE_${variable} ${tool} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
