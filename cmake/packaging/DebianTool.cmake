# CPACK_PRE_BUILD_SCRIPTS, for the .deb only: the tool finds the library in
# /usr/lib/<triplet> as every Debian program does, so it carries no RUNPATH
# there (the relocatable tarball keeps its $ORIGIN one).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
file(GLOB_RECURSE tools LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/tavrel)
foreach(tool IN LISTS tools)
    if(tool MATCHES "/bin/tavrel$")
        file(RPATH_REMOVE FILE ${tool})
    endif()
endforeach()
