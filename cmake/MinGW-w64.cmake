# Shared part of the MinGW-w64 toolchain files: cross-compiles the Windows DLL
# for the triple TAVREL_MINGW_TRIPLE and runs its tests under Wine, in a
# prefix of their own inside the build tree.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${TAVREL_MINGW_TRIPLE})
set(CMAKE_C_COMPILER ${TAVREL_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TAVREL_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${TAVREL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TAVREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/run-under-wine.sh)
