# Quadruple precision for the tests' and the fuzzer's reference model, which
# take their sine and cosine from it. Where long double is IEEE binary128
# (AArch64) the C library's sinl and cosl are that; elsewhere GCC's
# libquadmath (__float128, sinq, cosq) is, found by asking the compiler
# where its own copy is (clang answers with gcc's).
#   TAVREL_QUAD_PRECISION            true when either is there
#   TAVREL_QUAD_PRECISION_LIBRARIES  what to link for it
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("static_assert(__LDBL_MANT_DIG__ == 113, \"\"); int main() {}"
                          TAVREL_LONG_DOUBLE_IS_QUAD)
if(TAVREL_LONG_DOUBLE_IS_QUAD)
    set(TAVREL_QUAD_PRECISION ON)
    set(TAVREL_QUAD_PRECISION_LIBRARIES "")
    return()
endif()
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
if(TAVREL_QUADMATH_LIBRARY)
    set(TAVREL_QUAD_PRECISION ON)
    set(TAVREL_QUAD_PRECISION_LIBRARIES ${TAVREL_QUADMATH_LIBRARY})
else()
    set(TAVREL_QUAD_PRECISION OFF)
endif()
