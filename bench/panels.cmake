# All fifteen panels drawn in one GUI pass against an empty pass.
add_executable(bench_panels ${CMAKE_CURRENT_LIST_DIR}/panels_bench.cpp)
target_link_libraries(bench_panels PRIVATE ostrel_ui_test_rig ostrel_bench_support)
