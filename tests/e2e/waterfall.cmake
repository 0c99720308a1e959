# The 3-D waterfall live on screen: the real program under Xvfb fed pink
# noise by the JACK tone client, its plot probed in screenshots after orbit,
# zoom, Freeze and Clear.
ostrel_e2e_suite(waterfall_e2e_test SCREEN 1920x1200 TIMEOUT 400 PROCESSORS 2
  SHOTS waterfall-shots TONE PRIVATE_SHM
  SOURCES waterfall_e2e_test.cpp grid_on_screen.cpp live_editor.cpp screen_texts.cpp
    supervised_child.cpp x11_screen.cpp
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E)
