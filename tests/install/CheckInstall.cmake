# Installs the build into a fresh prefix, runs the installed tool, then builds
# and runs a small C program against it twice: with find_package and with
# pkg-config.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(installed include/TavrelFilter.h lib/libTavrelFilter.so lib/libTavrelFilter.so.1 bin/tavrel
                  lib/cmake/TavrelFilter/TavrelFilterConfig.cmake lib/pkgconfig/TavrelFilter.pc
                  include/TavrelStream.h lib/libTavrelStream.so lib/libTavrelStream.so.1 lib/pkgconfig/TavrelStream.pc)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

# A cross build gives the consumer the same toolchain and runs it under the
# same emulator.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

# The installed tool finds the installed library through its relative RUNPATH.
run(${emulator} ${prefix}/bin/tavrel --version)
message(STATUS "installed tool: ${last_output}")
run(${emulator} ${prefix}/bin/tavrel --column 2 ${SOURCE}/tests/tool/fixtures/sep-line.csv)
string(FIND "${last_output}" "Date;Close;filter;oscillator" header)
if(header EQUAL -1)
    message(FATAL_ERROR "the installed tool wrote:\n${last_output}")
endif()

run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install/consumer -B ${WORK}/cmake-consumer
    -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
run(${CMAKE_COMMAND} --build ${WORK}/cmake-consumer)
run(${emulator} ${WORK}/cmake-consumer/consumer)
message(STATUS "find_package build: ${last_output}")

run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config --cflags --libs TavrelFilter TavrelStream)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} ${SOURCE}/tests/install/consumer/consumer.c ${flags} -lm -Wl,-rpath,${prefix}/lib
    -o ${WORK}/pkg-config-consumer)
run(${emulator} ${WORK}/pkg-config-consumer)
message(STATUS "pkg-config build (${flags}): ${last_output}")
