# devices/: the audio device settings in the standalone application's bottom
# bar: the device lists from the host layer, and the input and output boxes,
# "Mute" and "Apply (restart)", which save the audio devices file. It
# includes the editor's state from editor/, the root's standalone mode, and
# ostrel-ui's look/.
target_sources(ostrel_plugin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_device_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_lists.cpp)

ostrel_test(plugin_device_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_device_settings_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan)
