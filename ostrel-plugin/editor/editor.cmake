# The editor: creation, frame shell, bottom bar, frame update, defaults
# saving and resize corner.
target_sources(ostrel_plugin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/defaults_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../file-road/file_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../file-road/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repaint_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_corner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_dump.cpp)
target_link_libraries(ostrel_plugin PUBLIC ostrel_window ostrel_ui)
target_link_libraries(ostrel_plugin PRIVATE PkgConfig::PORTAL)

ostrel_test(plugin_editor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_test.cpp ${CMAKE_CURRENT_LIST_DIR}/resize_corner_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_update_test.cpp ${CMAKE_CURRENT_LIST_DIR}/repaint_watch_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  GPU LABELS asan)
ostrel_test(plugin_text_dump_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_dump_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan)
ostrel_test(plugin_file_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../file-road/file_controls_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan tsan)
