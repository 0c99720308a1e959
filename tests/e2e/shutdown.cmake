# The real program ended while its audio side hangs, and started without a
# display: child processes under Xvfb.
ostrel_e2e_suite(e2e_shutdown_test SCREEN 1920x1200 TIMEOUT 180 PRIVATE_SHM
  SOURCES shutdown_test.cpp no_display_test.cpp supervised_child.cpp
  LIBS ostrel_test_support PkgConfig::JACK
  INCLUDES ${CMAKE_SOURCE_DIR})
