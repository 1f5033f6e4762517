# CPACK_PRE_BUILD_SCRIPTS: every staged file and folder gets the time of
# SOURCE_DATE_EPOCH (the release's commit), so that the archives do not
# depend on when or where they were made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec touch --no-dereference
                        --date=@$ENV{SOURCE_DATE_EPOCH} {} +
                COMMAND_ERROR_IS_FATAL ANY)
