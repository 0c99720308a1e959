# Reading and writing the settings records, against nlohmann-json's own DOM
# parse and dump of the same text as the reference.
add_executable(bench_settings ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp)
target_link_libraries(bench_settings PRIVATE ostrel_targets ostrel_bench_support
                      nlohmann_json::nlohmann_json)
