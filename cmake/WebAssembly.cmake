# The library as one standalone WebAssembly module for the npm package in js/:
# the two routines, the stream's two (TavrelStream.h) and loops of them, plus malloc and free
# for the caller's buffers, with no
# imports but the memory-growth notice, and no generated loader (the package
# instantiates the bytes itself). TAVREL_WASM_SIMD chooses the median path:
# the SSE2 one through emscripten's SSE2-on-SIMD128 headers, or the scalar one.
option(TAVREL_WASM_SIMD "Median path through SSE2 on SIMD128 (-msimd128 -msse2)" ON)
if(TAVREL_WASM_SIMD)
    target_compile_options(tavrel_build_options INTERFACE -msimd128 -msse2)
endif()

# (The loops of many prices are the Python package's, python/native.)
add_executable(tavrel_wasm exports/TavrelFilter.cpp exports/TavrelStream.cpp python/native/TavrelStreamLoops.cpp)
target_include_directories(tavrel_wasm PRIVATE exports)
target_compile_definitions(tavrel_wasm PRIVATE TAVREL_BUILDING_LIBRARY TAVREL_BUILDING_STREAM)
target_compile_options(tavrel_wasm PRIVATE ${library_only_options})
target_link_libraries(tavrel_wasm PRIVATE tavrel_filters)
target_link_options(tavrel_wasm PRIVATE
    --no-entry -sSTANDALONE_WASM -sALLOW_MEMORY_GROWTH
    -sEXPORTED_FUNCTIONS=_TavrelFilter,_TavrelOscillator,_TavrelStreamInit,_TavrelStreamPush,_TavrelStreamManyLinked,_TavrelStreamPanelLinked,_TavrelStreamLanesPushLinked,_TavrelStreamLanesSaveLinked,_TavrelStreamLanesLoadLinked,_malloc,_free)
set_target_properties(tavrel_wasm PROPERTIES OUTPUT_NAME tavrel SUFFIX .wasm
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The tool's engine for the web page, as a module of its own.
add_subdirectory(web/engine)
