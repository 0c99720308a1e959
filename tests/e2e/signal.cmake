# SIGTERM, SIGINT and SIGHUP at given times after exec, beside a CPU load of
# twice the cores that the suite makes up itself: it keeps every core busy,
# so no other test runs beside it. And standard error into a closed pipe.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
ostrel_e2e_suite(e2e_signal_test SCREEN 1280x1024 TIMEOUT 300 PROCESSORS ${cores}
  SOURCES signal_timing_test.cpp screen_texts.cpp supervised_child.cpp
  LIBS ostrel_test_support
  INCLUDES ${CMAKE_SOURCE_DIR})
