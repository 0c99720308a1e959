add_executable(bench_meter ${CMAKE_CURRENT_LIST_DIR}/meter_bench.cpp)
target_link_libraries(bench_meter PRIVATE ostrel_dsp PkgConfig::EBUR128 ostrel_bench_support)
