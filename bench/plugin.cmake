# The audio callback per block beside libebur128, and the whole program's CPU
# use with its window open under a private Xvfb beside the windowed
# reference.
add_executable(bench_plugin ${CMAKE_CURRENT_LIST_DIR}/plugin_bench.cpp)
target_link_libraries(bench_plugin PRIVATE ostrel_plugin PkgConfig::EBUR128 ostrel_bench_support)
target_compile_definitions(bench_plugin PRIVATE OSTREL_BIN="$<TARGET_FILE:ostrel>"
  WINDOW_REFERENCE_BIN="$<TARGET_FILE:window_reference>")
add_dependencies(bench_plugin ostrel window_reference)
