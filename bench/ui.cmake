# The panels' per-frame analysis against the spectrum work it is built on.
add_executable(bench_modules ${CMAKE_CURRENT_LIST_DIR}/modules_bench.cpp)
target_link_libraries(bench_modules PRIVATE ostrel_ui ostrel_bench_support)
