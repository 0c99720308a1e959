# testing/: test-only, never in the program: the rig that draws panels and
# the whole central area headless with the program's fonts and logs their
# texts, panel input with something for every panel to show, the glyphs a
# pass drew read back from its draw lists, RGBA images into PNG files, and
# the two snapshot tools. It may include every folder;
# only tests, benchmarks and the end-to-end suites use it.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
add_library(ostrel_ui_test_rig STATIC
  ${CMAKE_CURRENT_LIST_DIR}/drawn_glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_test_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_test_rig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp)
target_link_libraries(ostrel_ui_test_rig PUBLIC ostrel_ui PRIVATE PkgConfig::PNG)

# One PNG per panel kind and of the whole editor, for a person to look at.
if(OSTREL_SANITIZE STREQUAL "")
  add_executable(ui_panel_snapshot ${CMAKE_CURRENT_LIST_DIR}/ui_panel_snapshot.cpp)
  target_link_libraries(ui_panel_snapshot PRIVATE ostrel_ui_test_rig)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/panel-snapshots)
  add_test(NAME ui_panel_snapshot
    COMMAND ui_panel_snapshot ${CMAKE_CURRENT_BINARY_DIR}/panel-snapshots)
  set_tests_properties(ui_panel_snapshot PROPERTIES TIMEOUT 120
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
  add_executable(ui_editor_snapshot ${CMAKE_CURRENT_LIST_DIR}/ui_editor_snapshot.cpp)
  target_link_libraries(ui_editor_snapshot PRIVATE ostrel_ui_test_rig)
  add_test(NAME ui_editor_snapshot
    COMMAND ui_editor_snapshot ${CMAKE_CURRENT_BINARY_DIR}/panel-snapshots)
  set_tests_properties(ui_editor_snapshot PROPERTIES TIMEOUT 120
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()
