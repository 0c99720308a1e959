# The audio device settings and "Apply (restart)" in the real program under
# Xvfb, on ALSA file devices, and the JACK server it runs on going away.
ostrel_e2e_suite(devices_e2e_test SCREEN 1920x1200 TIMEOUT 400 SHOTS devices-shots PRIVATE_SHM
  SOURCES devices_e2e_test.cpp screen_texts.cpp supervised_child.cpp window_close.cpp
    x11_screen.cpp
  LIBS ostrel_ui_test_rig ostrel_test_support PkgConfig::X11_E2E PkgConfig::JACK)
