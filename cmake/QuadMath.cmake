# GCC's quad-precision library, which the tests' and the fuzzer's reference
# model take their sine and cosine from. Asks the compiler where its own copy
# is (clang answers with gcc's); TAVREL_QUADMATH_LIBRARY is false where the
# compiler has none, as on targets without __float128.
if(NOT TAVREL_QUADMATH_LIBRARY)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libquadmath.so
                    OUTPUT_VARIABLE quadmath OUTPUT_STRIP_TRAILING_WHITESPACE)
    # Without one, the compiler echoes the bare name.
    if(IS_ABSOLUTE "${quadmath}" AND EXISTS "${quadmath}")
        cmake_path(NORMAL_PATH quadmath)
        message(STATUS "libquadmath: ${quadmath}")
    else()
        set(quadmath TAVREL_QUADMATH_LIBRARY-NOTFOUND)
        message(STATUS "libquadmath: ${CMAKE_CXX_COMPILER} has none")
    endif()
    set(TAVREL_QUADMATH_LIBRARY ${quadmath} CACHE FILEPATH
        "GCC's libquadmath, for the reference model's sine and cosine" FORCE)
endif()
