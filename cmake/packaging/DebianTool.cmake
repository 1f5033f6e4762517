# CPACK_PRE_BUILD_SCRIPTS, for the .deb only, whose prefix is /usr wherever it
# is installed: the tool finds the library in /usr/lib/<triplet> as every
# Debian program does, so it carries no RUNPATH, and the pkg-config files name
# the plain /usr directories. (The relocatable tarball keeps the $ORIGIN
# RUNPATH and the prefix relative to the .pc file.)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
file(GLOB_RECURSE tools LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/tavrel)
foreach(tool IN LISTS tools)
    if(tool MATCHES "/bin/tavrel$")
        file(RPATH_REMOVE FILE ${tool})
    endif()
endforeach()
file(GLOB_RECURSE pkgconfig_files LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*.pc)
foreach(pc IN LISTS pkgconfig_files)
    file(READ ${pc} text)
    string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=${CPACK_PACKAGING_INSTALL_PREFIX}" text "${text}")
    file(WRITE ${pc} "${text}")
endforeach()
