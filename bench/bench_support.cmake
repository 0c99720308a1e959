# What the benchmark programs share: a reporter that refuses failed runs,
# child processes watched so that a program that ended early is never
# measured, programs run with their window open under a private Xvfb, and the
# lines that say under what load and on which code path a run measured.
add_library(ostrel_bench_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/checked_reporter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowed_program.cpp)
target_link_libraries(ostrel_bench_support PUBLIC ostrel_common benchmark::benchmark
  PRIVATE ostrel_dsp)
ostrel_test(child_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_process_test.cpp
  LIBS ostrel_bench_support)

# The named JACK server and tone of the benchmarks that feed the real
# program, and its CPU with its window open and that live input.
add_library(ostrel_bench_jack STATIC ${CMAKE_CURRENT_LIST_DIR}/jack_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jack_tone.cpp ${CMAKE_CURRENT_LIST_DIR}/live_cpu.cpp)
target_link_libraries(ostrel_bench_jack PUBLIC ostrel_bench_support PRIVATE ostrel_plugin)
ostrel_test(jack_server_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/jack_server_test.cpp
  LIBS ostrel_bench_jack)
