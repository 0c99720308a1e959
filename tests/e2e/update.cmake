# The update check against a local HTTPS server of the test's own, the real
# program in a private mount namespace that trusts the server's
# certificate. Main build only; needs root for the namespace (as CI has).
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(update_e2e_test
    ${CMAKE_CURRENT_LIST_DIR}/update_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_close.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_screen.cpp)
  pkg_check_modules(X11_UPDATE_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(update_e2e_test PRIVATE ostrel_ui_test_rig PkgConfig::X11_UPDATE_E2E
    GTest::gtest GTest::gtest_main)
  target_compile_definitions(update_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_TONE_BINARY="$<TARGET_FILE:ostrel_test_jack_tone>"
    OSTREL_MANIFEST_SERVER="${CMAKE_CURRENT_LIST_DIR}/https_manifest_server.py"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/update-shots")
  add_dependencies(update_e2e_test ostrel ostrel_test_jack_tone)
  add_test(NAME update_e2e_test
    COMMAND ${OSTREL_PRIVATE_SHM} xvfb-run -a -s "-screen 0 1920x1600x24 -nolisten tcp -noreset"
      $<TARGET_FILE:update_e2e_test>)
  set_tests_properties(update_e2e_test PROPERTIES TIMEOUT 400 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
