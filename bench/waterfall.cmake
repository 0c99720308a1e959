# The waterfall's callback build, uploads and draws per frame against an
# empty GUI frame painted by the window renderer.
add_executable(bench_waterfall ${CMAKE_CURRENT_LIST_DIR}/waterfall_bench.cpp)
target_link_libraries(bench_waterfall PRIVATE ostrel_ui ostrel_window PkgConfig::GLES
                      ostrel_bench_support)
