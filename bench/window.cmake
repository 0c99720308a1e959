# Editor frame time (GUI pass and render, Mesa's software renderer, offscreen)
# against an empty frame, the program's CPU use with its window open (dummy
# backend, and over JACK with a tone and in silence), the copy onto the
# window surface per frame, its start-up against the loader's floor, and its
# idle memory beside the windowed reference's.
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_figures.cpp ${CMAKE_CURRENT_LIST_DIR}/idle_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_paint_times.cpp ${CMAKE_CURRENT_LIST_DIR}/tone_feed.cpp)
pkg_check_modules(BENCH_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(bench_window PRIVATE ostrel_plugin ostrel_window PkgConfig::GLES
                      PkgConfig::BENCH_X11 ostrel_bench_support ostrel_bench_jack)
target_compile_definitions(bench_window PRIVATE OSTREL_BIN="$<TARGET_FILE:ostrel>"
  LOADER_FLOOR_BIN="$<TARGET_FILE:loader_floor>"
  WINDOW_REFERENCE_BIN="$<TARGET_FILE:window_reference>"
  OSTREL_TONE_BIN="$<TARGET_FILE:ostrel_test_jack_tone>")
add_dependencies(bench_window ostrel loader_floor window_reference ostrel_test_jack_tone)
ostrel_test(idle_memory_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/idle_memory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idle_memory.cpp LIBS ostrel_bench_support)

# The loader's floor for the start-up figures: a program that does nothing,
# linked against what ostrel-app links, every shared library kept.
add_executable(loader_floor ${CMAKE_CURRENT_LIST_DIR}/loader_floor.c)
target_link_libraries(loader_floor PRIVATE ostrel_standalone ostrel_window)
target_link_options(loader_floor PRIVATE -Wl,--no-as-needed)
set_target_properties(loader_floor PROPERTIES LINKER_LANGUAGE CXX)
