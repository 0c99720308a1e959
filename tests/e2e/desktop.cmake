# What the desktop gives the window: the scale factor from the X server's
# Xft.dpi (set with xrdb on the suite's own Xvfb), GDK_SCALE and --dpi-scale,
# the usable area of a 1920 x 1200 screen (with _NET_WORKAREA set by xprop),
# and the cursor theme's grab cursor (read back through XFixes).
pkg_check_modules(CURSOR_E2E REQUIRED IMPORTED_TARGET xcursor xfixes)
ostrel_e2e_suite(desktop_e2e_test SCREEN 1920x1200 TIMEOUT 300
  SOURCES desktop_e2e_test.cpp screen_texts.cpp supervised_child.cpp x11_screen.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E PkgConfig::CURSOR_E2E)
