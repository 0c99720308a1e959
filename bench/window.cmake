# Editor frame time (GUI pass and render, Mesa's software renderer, offscreen)
# against an empty frame, and the program's CPU use with its window open.
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(bench_window PRIVATE ostrel_plugin ostrel_window PkgConfig::GLES
                      ostrel_bench_support)
target_compile_definitions(bench_window PRIVATE OSTREL_BIN="$<TARGET_FILE:ostrel>")
add_dependencies(bench_window ostrel)
