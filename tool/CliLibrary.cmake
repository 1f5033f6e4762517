# The tool's files that need no operating system: its command line, its
# chart and how a failed run is reported. The tool links them, and so does the web page's engine, which gives
# them CLI11's headers and its compile options.
add_library(tavrel_cli STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ChartPass.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp ${CMAKE_CURRENT_LIST_DIR}/Chart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExitStatus.cpp ${CMAKE_CURRENT_LIST_DIR}/Message.cpp ${CMAKE_CURRENT_LIST_DIR}/XmlText.cpp)
target_include_directories(tavrel_cli PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tavrel_cli PUBLIC tavrel_chart tavrel_pricefile tavrel_build_options)
include(${CMAKE_CURRENT_LIST_DIR}/Commit.cmake)
target_compile_definitions(tavrel_cli PRIVATE TAVREL_VERSION_LINE="${TAVREL_VERSION_LINE}")
target_compile_options(tavrel_cli PRIVATE ${narrowing_warnings})
