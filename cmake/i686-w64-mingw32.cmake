# 32-bit Windows DLL (Debian: g++-mingw-w64-i686).
set(TAVREL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW-w64.cmake)
