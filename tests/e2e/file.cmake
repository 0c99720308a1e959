# The file road on screen: the real program under Xvfb with a private
# session bus, a fake desktop portal answering the file dialog, and a JACK
# recorder of our own on its outputs. Main build only.
add_executable(ostrel_test_jack_recorder ${CMAKE_CURRENT_LIST_DIR}/jack_recorder.cpp)
target_link_libraries(ostrel_test_jack_recorder PRIVATE PkgConfig::JACK)
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(file_e2e_test
    ${CMAKE_CURRENT_LIST_DIR}/file_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_editor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_close.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_screen.cpp)
  pkg_check_modules(X11_FILE_E2E REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(file_e2e_test PRIVATE ostrel_ui_test_rig ostrel_test_support PkgConfig::X11_FILE_E2E
    GTest::gtest GTest::gtest_main)
  target_include_directories(file_e2e_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(file_e2e_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_TONE_BINARY="$<TARGET_FILE:ostrel_test_jack_tone>"
    OSTREL_RECORDER_BINARY="$<TARGET_FILE:ostrel_test_jack_recorder>"
    OSTREL_FAKE_PORTAL="${CMAKE_CURRENT_LIST_DIR}/fake_portal.py"
    OSTREL_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/file-shots")
  add_dependencies(file_e2e_test ostrel ostrel_test_jack_tone ostrel_test_jack_recorder)
  add_test(NAME file_e2e_test
    COMMAND ${OSTREL_PRIVATE_SHM} xvfb-run -a -s "-screen 0 1920x1600x24 -nolisten tcp -noreset"
      $<TARGET_FILE:file_e2e_test>)
  set_tests_properties(file_e2e_test PROPERTIES TIMEOUT 600 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
