# editor/: the editor on the window thread: made and closed with the
# plug-in (editor), its per-frame callback with the bottom bar
# (editor_frame), and the frame update (editor_update), the only place that
# takes data from the audio side, hands it to ostrel-ui's editor_draw and
# carries out what comes back. Beside them the editor's state
# (EditorUiState), its size, persisted window state and resize corner, the
# repaint watch that lets a steady window rest, the saving of defaults, what
# it does when the audio stops by itself, and the text dump read by tests
# outside the process. It includes the root,
# file-road/, update/, devices/ and ostrel-ui.
target_sources(ostrel_plugin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_off_notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/defaults_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_ui_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_window_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/non_finite_notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repaint_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_corner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_dump.cpp)
target_link_libraries(ostrel_plugin PUBLIC ostrel_window ostrel_ui)

ostrel_test(plugin_editor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_test.cpp ${CMAKE_CURRENT_LIST_DIR}/resize_corner_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_update_test.cpp ${CMAKE_CURRENT_LIST_DIR}/repaint_watch_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  GPU LABELS asan)
ostrel_test(plugin_text_dump_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_dump_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan)
