# The real program ended while its audio side hangs, ended from outside just
# after a change (SIGHUP, its X display lost), and started without a display:
# child processes under Xvfb.
ostrel_e2e_suite(e2e_shutdown_test SCREEN 1920x1200 TIMEOUT 240 PRIVATE_SHM
  SOURCES shutdown_test.cpp abrupt_end_test.cpp no_display_test.cpp screen_texts.cpp
    supervised_child.cpp x11_screen.cpp
  LIBS ostrel_test_support ostrel_ui_test_rig PkgConfig::JACK PkgConfig::X11_E2E
  INCLUDES ${CMAKE_SOURCE_DIR})
