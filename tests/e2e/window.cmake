# The real window under Xvfb: size, bottom bar pixels, a click on the
# analysis source, the resize self-test, the first frame's layout, letters
# of other scripts and closing.
ostrel_e2e_suite(window_e2e_test SCREEN 1920x1200 TIMEOUT 180 SHOTS window-shots
  SOURCES window_e2e_test.cpp window_close.cpp screen_texts.cpp glyph_ink.cpp x11_screen.cpp
    supervised_child.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E GTest::gmock
  ENVIRONMENT OSTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR})
