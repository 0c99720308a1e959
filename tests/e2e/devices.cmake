# The audio device settings and "Apply (restart)" in the real program under
# Xvfb, on ALSA file devices. Main build only.
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(devices_e2e_test ${CMAKE_CURRENT_LIST_DIR}/devices_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_screen.cpp)
  pkg_check_modules(X11_DEVICES_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(devices_e2e_test PRIVATE ostrel_ui_test_rig ostrel_test_support
    PkgConfig::X11_DEVICES_E2E
    GTest::gtest GTest::gtest_main)
  target_compile_definitions(devices_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/devices-shots")
  add_dependencies(devices_e2e_test ostrel)
  add_test(NAME devices_e2e_test
    COMMAND xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset"
      $<TARGET_FILE:devices_e2e_test>)
  set_tests_properties(devices_e2e_test PROPERTIES TIMEOUT 300 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
