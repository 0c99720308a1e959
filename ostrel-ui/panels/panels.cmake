# panels/: one drawing function per panel kind (panels.hpp), chosen by
# draw_module, one source per panel or family, and what several panels share:
# the plot frame, the lanes that keep labels apart, the level meter's scale,
# the file panels' blocks, the spectrogram's colours and note names. A panel
# draws into the region it is given from PanelContext and analysis/; it
# includes analysis/ and look/.
target_sources(ostrel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/draw_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/label_lane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reading_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frequency_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/note_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectrogram_colourise.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectrogram_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectrogram_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loudness_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bit_monitor_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_info_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/advisor_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overview_panel.cpp)

ostrel_test(ui_draw_module_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_module_test.cpp LIBS ostrel_ui_test_rig LABELS asan)
ostrel_test(ui_level_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_panels_test.cpp LIBS ostrel_ui_test_rig LABELS asan)
ostrel_test(ui_frequency_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frequency_panels_test.cpp LIBS ostrel_ui_test_rig GPU LABELS asan)
ostrel_test(ui_time_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/time_panels_test.cpp LIBS ostrel_ui_test_rig LABELS asan)
ostrel_test(ui_file_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_panels_test.cpp LIBS ostrel_ui_test_rig LABELS asan)
