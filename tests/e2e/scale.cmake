# The window's scale factor as the desktop gives it: the X server's Xft.dpi
# (set with xrdb on the suite's own Xvfb), GDK_SCALE and --dpi-scale.
ostrel_e2e_suite(scale_e2e_test SCREEN 2400x1600 TIMEOUT 240
  SOURCES scale_e2e_test.cpp screen_texts.cpp supervised_child.cpp x11_screen.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E)
