# The Windows build's part of the zip (WindowsKit.cpack.cmake gathers both
# architectures): component WindowsDll for each architecture's folder (the
# DLLs, their import libraries and .def files, tavrel.exe),
# component WindowsKit for what both share. Neither is in a plain install.
find_program(TAVREL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
tavrel_check_part(msvc_import_library_ready "the import library for Visual C++" llvm
                  TAVREL_LLVM_DLLTOOL)

set(kit_dll_files "")
foreach(library IN ITEMS TavrelFilter TavrelStream)
    list(APPEND kit_dll_files $<TARGET_FILE:${library}> $<TARGET_LINKER_FILE:${library}>
                              ${PROJECT_SOURCE_DIR}/exports/${library}.def)
    if(msvc_import_library_ready)
        # The short import format lib.exe writes (MinGW's .dll.a is the long one).
        if(TAVREL_X86_32)
            set(dlltool_machine i386)
        else()
            set(dlltool_machine i386:x86-64)
        endif()
        set(msvc_import_library ${PROJECT_BINARY_DIR}/${library}.lib)
        add_custom_command(OUTPUT ${msvc_import_library}
            COMMAND ${TAVREL_LLVM_DLLTOOL} -m ${dlltool_machine} -D ${library}.dll
                    -d ${PROJECT_SOURCE_DIR}/exports/${library}.def -l ${msvc_import_library}
            DEPENDS ${PROJECT_SOURCE_DIR}/exports/${library}.def VERBATIM)
        add_custom_target(${library}MsvcImportLibrary ALL DEPENDS ${msvc_import_library})
        list(APPEND kit_dll_files ${msvc_import_library})
    endif()
endforeach()
install(FILES ${kit_dll_files} DESTINATION . COMPONENT WindowsDll EXCLUDE_FROM_ALL)
if(TARGET tavrel)
    # The tool beside the DLL it does not need: it has the library linked in.
    install(TARGETS tavrel RUNTIME DESTINATION . COMPONENT WindowsDll EXCLUDE_FROM_ALL)
endif()

# Notepad and every Windows editor read CRLF.
file(READ ${packaging_dir}/README-Windows.txt.in readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/README-Windows.txt "${readme}")
string(REPLACE "\n" "\r\n" license_crlf "${license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${license_crlf}")
install(FILES ${PROJECT_BINARY_DIR}/README-Windows.txt DESTINATION . COMPONENT WindowsKit
        EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . RENAME LICENSE COMPONENT WindowsKit
        EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/exports/TavrelFilter.h ${PROJECT_SOURCE_DIR}/exports/TavrelStream.h
        DESTINATION include COMPONENT WindowsKit EXCLUDE_FROM_ALL)

# Read by WindowsKit.cpack.cmake.
file(WRITE ${PROJECT_BINARY_DIR}/TavrelFilterVersion.txt "${PROJECT_VERSION}")
