# file-road/: the road of a loaded file: the desktop's file dialog through
# the portal, the analysis and playback-decode jobs on worker threads that
# the editor owns, the channel that hands their results back, the file
# section of the bottom bar (file_controls) with the editor's message line,
# the export of the Overview card, and the playback state that the audio
# callback plays from. It includes the editor's state from editor/, the
# root's parameters, and ostrel-ui's look/.
target_sources(ostrel_plugin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/export_overview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_jobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_threads.cpp)
target_link_libraries(ostrel_plugin PUBLIC ostrel_export PRIVATE PkgConfig::PORTAL)

ostrel_test(plugin_file_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_controls_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan tsan)
ostrel_test(plugin_export_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_overview_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan)
