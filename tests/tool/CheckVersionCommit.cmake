# tavrel --version names the commit of the checkout it was built from, read
# now: a build left behind by a new commit fails. Outside a checkout, the
# version alone.
#   cmake -DTOOL=... [-DLAUNCHER=...] -DSOURCE=... -DVERSION=... -P CheckVersionCommit.cmake
separate_arguments(launcher UNIX_COMMAND "${LAUNCHER}")
execute_process(COMMAND ${launcher} ${TOOL} --version OUTPUT_VARIABLE line RESULT_VARIABLE status)
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY ${SOURCE}
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE not_git ERROR_QUIET)
if(not_git)
    set(expected "tavrel ${VERSION}\n")
else()
    set(expected "tavrel ${VERSION} (${commit})\n")
endif()
if(NOT status EQUAL 0 OR NOT line STREQUAL expected)
    message(FATAL_ERROR "tavrel --version (status ${status}) said\n${line}instead of\n${expected}")
endif()
