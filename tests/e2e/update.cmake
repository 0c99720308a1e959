# The update check against a local HTTPS server of the test's own, the real
# program in a private mount namespace that trusts the server's
# certificate. Needs root for the namespace (as CI has).
ostrel_e2e_suite(update_e2e_test SCREEN 1920x1600 TIMEOUT 400 PROCESSORS 2
  SHOTS update-shots TONE PRIVATE_SHM
  SOURCES update_e2e_test.cpp live_editor.cpp screen_texts.cpp supervised_child.cpp window_close.cpp
    x11_screen.cpp
  LIBS ostrel_ui_test_rig PkgConfig::X11_E2E
  DEFINES OSTREL_MANIFEST_SERVER="${CMAKE_CURRENT_LIST_DIR}/https_manifest_server.py")
