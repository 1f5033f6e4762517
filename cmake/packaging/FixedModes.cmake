# CPACK_PRE_BUILD_SCRIPTS: every staged folder gets mode 0755, every file 0755
# when it is executable and 0644 otherwise, whatever the umask of the build,
# so that the .deb and the tarball install nothing group- or world-writable.
execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -type d -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -type f -perm /111 -exec chmod 0755 {} +
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -type f ! -perm /111 -exec chmod 0644 {} +
                COMMAND_ERROR_IS_FATAL ANY)
