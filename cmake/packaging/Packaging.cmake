# Release packages, made by CPack from an install of this build:
#   Linux: tavrel_<version>_<arch>.deb (prefix /usr) and the relocatable
#          TavrelFilter-<version>-Linux-<processor>.tar.gz
#   Windows: the kit's components, gathered from the 32- and 64-bit builds
#          into one zip by WindowsKit.cpack.cmake.
# scripts/release.sh runs them; times in the packages come from SOURCE_DATE_EPOCH.
set(packaging_dir ${CMAKE_CURRENT_LIST_DIR})

# The licence, and its copyright line for the Debian copyright file.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${license_text}")
set(TAVREL_COPYRIGHT "${CMAKE_MATCH_1}")

if(WIN32)
    include(${packaging_dir}/WindowsKit.cmake)
    return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/TavrelFilter)
# Compressed, as man pages and changelogs are on Debian; -n keeps name and time out.
find_program(TAVREL_GZIP gzip REQUIRED)

if(TARGET tavrel)
    string(TIMESTAMP TAVREL_MAN_DATE "%Y-%m-%d" UTC)
    configure_file(${packaging_dir}/tavrel.1.in ${PROJECT_BINARY_DIR}/man/tavrel.1 @ONLY)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/tavrel.1.gz
        COMMAND ${TAVREL_GZIP} -9nkf tavrel.1
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man DEPENDS ${PROJECT_BINARY_DIR}/man/tavrel.1 VERBATIM)
    add_custom_target(tavrel_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/man/tavrel.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/tavrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian's machine-readable copyright file, only in the .deb (component Debian).
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n\n" "" license_body "${license_text}")
string(STRIP "${license_body}" license_body)
string(REGEX REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REGEX REPLACE "\n" "\n " TAVREL_LICENSE_PARAGRAPH " ${license_body}")
configure_file(${packaging_dir}/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrel
        COMPONENT Debian EXCLUDE_FROM_ALL)
install(FILES ${packaging_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tavrel COMPONENT Debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME TavrelFilter)
set(CPACK_PACKAGE_VENDOR "The TavrelFilter authors")
set(TAVREL_MAINTAINER "The TavrelFilter authors <tavrel@example.org>" CACHE STRING
    "Name and email of the .deb's Maintainer and of its changelog's entries")
set(CPACK_PACKAGE_CONTACT "${TAVREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${packaging_dir}/PerGenerator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging_dir}/DebianTool.cmake ${packaging_dir}/FixedModes.cmake
    ${packaging_dir}/FixedTimes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${packaging_dir}/DebianControl.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME tavrel)
# CPack takes the architecture from dpkg, the build machine's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# (CPack puts the summary above it.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The shared library libTavrelFilter with its C header, pkg-config and CMake
package files, and the tavrel tool, which adds both indicators to a CSV
price series and draws an SVG chart. Every value is bit-exact: the same
single-precision results on every platform, compiler and optimisation level.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# A later version keeps the soname: a package built on 1.0.0 takes 1.0.1.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Components only to keep the Debian copyright file out of the tarball: all of
# them go into one .deb.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified Debian)

# The Debian changelog, made from CHANGELOG.md; a native package's is changelog.gz.
include(${packaging_dir}/DebianChangelog.cmake)
debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/debian/changelog)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
    COMMAND ${TAVREL_GZIP} -9nkf changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/debian DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(tavrel_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrel
        COMPONENT Debian EXCLUDE_FROM_ALL)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
include(CPack)
