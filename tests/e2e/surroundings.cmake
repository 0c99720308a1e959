# The real program among what starts it and the other clients of its
# display: started with standard descriptors closed, and sent messages about
# windows that have gone and values that name nothing.
ostrel_e2e_suite(e2e_surroundings_test SCREEN 1920x1200 TIMEOUT 300
  SOURCES closed_descriptors_test.cpp stray_messages_test.cpp dummy_window_program.cpp
    screen_texts.cpp supervised_child.cpp x11_screen.cpp
  LIBS ostrel_test_support ostrel_ui_test_rig PkgConfig::X11_E2E
  INCLUDES ${CMAKE_SOURCE_DIR})
