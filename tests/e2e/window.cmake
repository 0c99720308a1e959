# The real window under Xvfb: size, bottom bar pixels, a click on the
# analysis source, the resize self-test and closing. Main build only.
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(window_e2e_test ${CMAKE_CURRENT_LIST_DIR}/window_e2e_test.cpp)
  pkg_check_modules(X11_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(window_e2e_test PRIVATE PkgConfig::X11_E2E GTest::gtest GTest::gtest_main
    GTest::gmock)
  target_compile_definitions(window_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/window-shots")
  add_dependencies(window_e2e_test ostrel)
  # -noreset: a server that resets when a case's last client goes refuses
  # the next case's connection meanwhile.
  add_test(NAME window_e2e_test
    COMMAND xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" $<TARGET_FILE:window_e2e_test>)
  set_tests_properties(window_e2e_test PROPERTIES TIMEOUT 180 LABELS slow
    ENVIRONMENT "OSTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
