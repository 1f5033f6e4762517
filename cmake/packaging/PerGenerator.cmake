# CPACK_PROJECT_CONFIG_FILE: read by cpack once for each generator.
if(CPACK_GENERATOR STREQUAL "TGZ")
    # Relocatable: everything under one top folder, no fixed prefix.
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
    set(CPACK_COMPONENTS_ALL Unspecified)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
endif()
