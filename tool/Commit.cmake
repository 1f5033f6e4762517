# The commit the tool is built from, for --version: TAVREL_COMMIT when given
# (a release builds from an export, which has no .git), else the checkout's
# HEAD, read again whenever HEAD moves; none outside a git checkout.
set(TAVREL_COMMIT "" CACHE STRING "Commit named by tavrel --version (empty: the checkout's HEAD)")
set(tavrel_commit "${TAVREL_COMMIT}")
find_program(TAVREL_GIT git)
if(tavrel_commit STREQUAL "" AND TAVREL_GIT)
    # (Only this project's own checkout: an export unpacked inside another
    # repository's folder is not that repository's commit.)
    execute_process(COMMAND ${TAVREL_GIT} rev-parse --show-toplevel WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE not_git ERROR_QUIET)
    execute_process(COMMAND ${TAVREL_GIT} rev-parse --short=12 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE tavrel_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    get_filename_component(top "${top}" REALPATH)
    get_filename_component(source "${PROJECT_SOURCE_DIR}" REALPATH)
    if(not_git OR NOT top STREQUAL source)
        set(tavrel_commit "")
    else()
        # Configured again when HEAD names another branch or its branch moves
        # (a ref is a file of its own, or a line of packed-refs).
        execute_process(COMMAND ${TAVREL_GIT} rev-parse --symbolic-full-name HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE head_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        foreach(name HEAD ${head_ref} packed-refs)
            execute_process(COMMAND ${TAVREL_GIT} rev-parse --path-format=absolute --git-path ${name}
                            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE path
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(path AND EXISTS ${path})
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
            endif()
        endforeach()
    endif()
endif()
if(tavrel_commit STREQUAL "")
    set(TAVREL_VERSION_LINE "tavrel ${PROJECT_VERSION}")
else()
    set(TAVREL_VERSION_LINE "tavrel ${PROJECT_VERSION} (${tavrel_commit})")
endif()
