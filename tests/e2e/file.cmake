# The file road on screen: the real program under Xvfb with a private
# session bus, a fake desktop portal answering the file dialog, and a JACK
# recorder of our own on its outputs.
ostrel_e2e_suite(file_e2e_test SCREEN 1920x1600 TIMEOUT 600 PROCESSORS 2
  SHOTS file-shots TONE PRIVATE_SHM
  SOURCES file_e2e_test.cpp live_editor.cpp screen_texts.cpp supervised_child.cpp window_close.cpp
    x11_screen.cpp
  LIBS ostrel_ui_test_rig ostrel_test_support PkgConfig::X11_E2E
  INCLUDES ${CMAKE_SOURCE_DIR}
  DEFINES OSTREL_RECORDER_BINARY="$<TARGET_FILE:ostrel_test_jack_recorder>"
    OSTREL_FAKE_PORTAL="${CMAKE_CURRENT_LIST_DIR}/fake_portal.py"
  DEPENDS ostrel_test_jack_recorder)
