# The live analyzer on screen: the real program under Xvfb fed by a JACK tone
# client of our own, its window probed through screenshots and the texts it
# drew. Main build only.
add_executable(ostrel_test_jack_tone ${CMAKE_CURRENT_LIST_DIR}/jack_tone.cpp)
target_link_libraries(ostrel_test_jack_tone PRIVATE PkgConfig::JACK)
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(editor_e2e_test
    ${CMAKE_CURRENT_LIST_DIR}/editor_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/glyph_ink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_on_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_screen.cpp)
  pkg_check_modules(X11_EDITOR_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(editor_e2e_test PRIVATE ostrel_ui_test_rig PkgConfig::X11_EDITOR_E2E
    GTest::gtest GTest::gtest_main)
  target_compile_definitions(editor_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_TONE_BINARY="$<TARGET_FILE:ostrel_test_jack_tone>"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/editor-shots")
  add_dependencies(editor_e2e_test ostrel ostrel_test_jack_tone)
  # The whole default grid at 1600 x 1500 fits on this screen. Without
  # -noreset the server resets whenever a test's last client has gone, and a
  # connection made meanwhile fails.
  add_test(NAME editor_e2e_test
    COMMAND ${OSTREL_PRIVATE_SHM} xvfb-run -a -s "-screen 0 1920x1600x24 -nolisten tcp -noreset"
      $<TARGET_FILE:editor_e2e_test>)
  set_tests_properties(editor_e2e_test PROPERTIES TIMEOUT 400 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
