# The live analyzer on screen: the real program under Xvfb fed by a JACK tone
# client of our own, its window probed through screenshots and the texts it
# drew. The whole default grid at 1600 x 1500 fits on its screen.
ostrel_e2e_suite(editor_e2e_test SCREEN 1920x1600 TIMEOUT 400 PROCESSORS 2
  SHOTS editor-shots TONE PRIVATE_SHM
  SOURCES editor_e2e_test.cpp glyph_ink.cpp grid_on_screen.cpp live_editor.cpp screen_texts.cpp
    supervised_child.cpp x11_screen.cpp
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E)
