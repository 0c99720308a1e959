# The whole editor frame with live input at two sizes on all cores and on
# two, and the whole program's CPU with a tone playing over JACK.
add_executable(bench_editor ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tone_feed.cpp)
target_link_libraries(bench_editor PRIVATE ostrel_plugin ostrel_window PkgConfig::GLES
                      ostrel_bench_jack)
target_compile_definitions(bench_editor PRIVATE OSTREL_BIN="$<TARGET_FILE:ostrel>"
                           OSTREL_TONE_BIN="$<TARGET_FILE:ostrel_test_jack_tone>")
add_dependencies(bench_editor ostrel ostrel_test_jack_tone)
