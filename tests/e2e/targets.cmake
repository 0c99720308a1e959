# Reference targets and layout presets made, chosen and deleted through the
# real program's window under Xvfb, and what they leave in the settings
# files, also across a restart. Main build only.
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(targets_e2e_test
    ${CMAKE_CURRENT_LIST_DIR}/targets_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/glyph_ink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_on_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_screen.cpp)
  pkg_check_modules(X11_TARGETS_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(targets_e2e_test PRIVATE ostrel_ui_test_rig PkgConfig::X11_TARGETS_E2E
    GTest::gtest GTest::gtest_main)
  # The shots directory also names the suite's own JACK server.
  target_compile_definitions(targets_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_TONE_BINARY="$<TARGET_FILE:ostrel_test_jack_tone>"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/targets-shots")
  add_dependencies(targets_e2e_test ostrel ostrel_test_jack_tone)
  add_test(NAME targets_e2e_test
    COMMAND ${OSTREL_PRIVATE_SHM} xvfb-run -a -s "-screen 0 1920x1600x24 -nolisten tcp -noreset"
      $<TARGET_FILE:targets_e2e_test>)
  set_tests_properties(targets_e2e_test PROPERTIES TIMEOUT 400 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
