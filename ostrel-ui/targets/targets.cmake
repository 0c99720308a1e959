# targets/: the "Reference targets" window: the list of built-in and user
# targets, the form that edits a draft of one, and the ids made from names.
# Its edits leave as target actions in the frame's output; it includes look/
# and the root's panel_output.hpp.
target_sources(ostrel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/targets_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_menu_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_row_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_slug.cpp)
# Unicode lower-casing and character classes for target ids.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(ostrel_ui PRIVATE PkgConfig::ICU)

ostrel_test(ui_targets_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/target_slug_test.cpp ${CMAKE_CURRENT_LIST_DIR}/targets_window_test.cpp
  LIBS ostrel_ui_test_rig GPU
  LABELS asan)
