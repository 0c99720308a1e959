# Live metering end to end: the real runner and backends in process.
ostrel_test(e2e_live_jack_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_jack_test.cpp
  LIBS ostrel_standalone ostrel_test_support PkgConfig::JACK
  LABELS slow TIMEOUT 120 PRIVATE_SHM)
ostrel_test(e2e_live_alsa_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_alsa_test.cpp
  LIBS ostrel_standalone ostrel_test_support
  LABELS slow TIMEOUT 120)
