# 64-bit Windows DLL (Debian: g++-mingw-w64-x86-64).
set(TAVREL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW-w64.cmake)
