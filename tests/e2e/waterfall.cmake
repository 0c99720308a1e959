# The 3-D waterfall live on screen: the real program under Xvfb fed pink
# noise by the JACK tone client, its plot probed in screenshots after orbit,
# zoom, Freeze and Clear. Main build only.
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(waterfall_e2e_test
    ${CMAKE_CURRENT_LIST_DIR}/waterfall_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_on_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_screen.cpp)
  pkg_check_modules(X11_WATERFALL_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(waterfall_e2e_test PRIVATE ostrel_ui_test_rig PkgConfig::X11_WATERFALL_E2E
    GTest::gtest GTest::gtest_main)
  target_compile_definitions(waterfall_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_TONE_BINARY="$<TARGET_FILE:ostrel_test_jack_tone>"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/waterfall-shots")
  add_dependencies(waterfall_e2e_test ostrel ostrel_test_jack_tone)
  # -noreset: a server that resets when a case's last client has gone
  # refuses the next case's connections for a moment.
  add_test(NAME waterfall_e2e_test
    COMMAND ${OSTREL_PRIVATE_SHM} xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset"
      $<TARGET_FILE:waterfall_e2e_test>)
  set_tests_properties(waterfall_e2e_test PROPERTIES TIMEOUT 400 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
