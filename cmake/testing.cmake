# ostrel_test(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [GPU] [XVFB] [PRIVATE_SHM])
#
# One ctest test per executable. Labels: "slow" for long suites, "asan" and
# "tsan" for suites that also run in the sanitizer builds (build-asan/,
# build-tsan/). A sanitizer build defines only the tests carrying its label,
# and the target `sanitizer_tests` builds just those.
#
# GPU: the suite drives Mesa through EGL, on its software renderer. XVFB: the
# suite needs an X display and runs under a private Xvfb. PRIVATE_SHM: the
# suite starts JACK servers, and runs with a /dev/shm of its own (see
# tests/e2e/private_shm.sh).
set(OSTREL_PRIVATE_SHM ${CMAKE_SOURCE_DIR}/tests/e2e/private_shm.sh)

if(NOT TARGET sanitizer_tests)
  add_custom_target(sanitizer_tests)
endif()

function(ostrel_test name)
  cmake_parse_arguments(T "GPU;XVFB;PRIVATE_SHM" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(OSTREL_SANITIZE STREQUAL "address" AND NOT "asan" IN_LIST T_LABELS)
    return()
  endif()
  if(OSTREL_SANITIZE STREQUAL "thread" AND NOT "tsan" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(prefix)
  if(T_PRIVATE_SHM)
    set(prefix ${OSTREL_PRIVATE_SHM})
  endif()
  if(T_XVFB)
    # Without -noreset the server resets when a case's last client has gone,
    # and the next case's connection made meanwhile fails.
    add_test(NAME ${name}
      COMMAND ${prefix} xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset"
        $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${prefix} $<TARGET_FILE:${name}>)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  set(env "OSTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};OSTREL_NO_UPDATE_CHECK=1")
  if(T_GPU)
    list(APPEND env "LIBGL_ALWAYS_SOFTWARE=1")
  endif()
  # fontconfig, which the window's font fallback and the SVG renderer use,
  # keeps its configuration for the life of the process.
  if(OSTREL_SANITIZE STREQUAL "address")
    list(APPEND env
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan_fontconfig.supp:print_suppressions=0")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(NOT OSTREL_SANITIZE STREQUAL "")
    add_dependencies(sanitizer_tests ${name})
  endif()
endfunction()
