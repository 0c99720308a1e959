# The real program ended while its audio side hangs, and started without a
# display: child processes under Xvfb. Main build only.
if(OSTREL_SANITIZE STREQUAL "" AND TARGET ostrel)
  add_executable(e2e_shutdown_test ${CMAKE_CURRENT_LIST_DIR}/shutdown_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/no_display_test.cpp ${CMAKE_CURRENT_LIST_DIR}/supervised_child.cpp)
  target_link_libraries(e2e_shutdown_test PRIVATE ostrel_test_support PkgConfig::JACK GTest::gtest
    GTest::gtest_main)
  target_include_directories(e2e_shutdown_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(e2e_shutdown_test PRIVATE OSTREL_BINARY="$<TARGET_FILE:ostrel>")
  add_dependencies(e2e_shutdown_test ostrel)
  # -noreset: a server that resets when a case's last client goes refuses
  # the next case's connection meanwhile.
  add_test(NAME e2e_shutdown_test
    COMMAND ${OSTREL_PRIVATE_SHM} xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" $<TARGET_FILE:e2e_shutdown_test>)
  set_tests_properties(e2e_shutdown_test PROPERTIES TIMEOUT 180 LABELS slow
    ENVIRONMENT "OSTREL_NO_UPDATE_CHECK=1;LIBGL_ALWAYS_SOFTWARE=1")
endif()
