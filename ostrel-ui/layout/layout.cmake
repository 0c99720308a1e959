# layout/: where the panels go: the skyline packer, the panel grid with its
# title bars and reordering by drag, the layout toolbar (a chip per panel
# kind, the grid's columns, the presets) with its presets menu, and the
# migration of layouts stored by older versions. It includes panels/ (each
# card draws its panel) and look/.
target_sources(ostrel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/grid_packer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_drag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_title_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_presets_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_migration.cpp)

ostrel_test(ui_panel_grid_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_packer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_grid_test.cpp
  LIBS ostrel_ui_test_rig
  LABELS asan)
ostrel_test(ui_layout_toolbar_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_toolbar_test.cpp
  LIBS ostrel_ui_test_rig ostrel_test_support
  LABELS asan)
