# SIGTERM and SIGINT at given times after exec, beside a CPU load of twice
# the cores that the suite makes itself: it takes the whole machine, so no
# other test runs beside it.
ostrel_e2e_suite(e2e_signal_test SCREEN 1280x1024 TIMEOUT 300
  SOURCES signal_timing_test.cpp supervised_child.cpp
  LIBS ostrel_test_support
  INCLUDES ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_signal_test PROPERTIES RUN_SERIAL TRUE)
