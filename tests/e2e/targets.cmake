# Reference targets and layout presets made, chosen and deleted through the
# real program's window under Xvfb, and what they leave in the settings
# files, also across a restart. The shots directory also names the suite's
# own JACK server.
ostrel_e2e_suite(targets_e2e_test SCREEN 1920x1600 TIMEOUT 400 PROCESSORS 2
  SHOTS targets-shots TONE PRIVATE_SHM
  SOURCES targets_e2e_test.cpp glyph_ink.cpp grid_on_screen.cpp live_editor.cpp screen_texts.cpp
    supervised_child.cpp x11_screen.cpp
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E)
