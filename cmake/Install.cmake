# cmake --install: the shared libraries, their headers, the tool, a CMake package
# (find_package(TavrelFilter) -> TavrelFilter::TavrelFilter and TavrelFilter::TavrelStream)
# and a pkg-config file for each library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TavrelFilter)
install(TARGETS TavrelFilter TavrelStream EXPORT TavrelFilterTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES exports/TavrelFilter.h exports/TavrelStream.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET tavrel)
    install(TARGETS tavrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(EXPORT TavrelFilterTargets NAMESPACE TavrelFilter:: DESTINATION ${package_dir})

configure_package_config_file(cmake/TavrelFilterConfig.cmake.in
    ${PROJECT_BINARY_DIR}/TavrelFilterConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavrelFilterConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavrelFilterConfig.cmake
              ${PROJECT_BINARY_DIR}/TavrelFilterConfigVersion.cmake
        DESTINATION ${package_dir})

# Relative to the file's own folder, so that the prefix can move.
file(RELATIVE_PATH pkgconfig_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pkgconfig_to_prefix "${pkgconfig_to_prefix}")
foreach(library IN ITEMS TavrelFilter TavrelStream)
    configure_file(cmake/${library}.pc.in ${PROJECT_BINARY_DIR}/${library}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${library}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
