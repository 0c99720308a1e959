# waterfall/: the 3-D waterfall panel: its row of view controls with orbit
# and zoom (waterfall_panel), the CPU-side camera, strip and band maths, the
# part of the plot the surface can reach, the band label, and the OpenGL ES
# renderer with its shaders, drawn through a paint callback inside the plot.
# It includes analysis/, look/ and the panel frame of panels/.
target_sources(ostrel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/waterfall_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waterfall_band_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waterfall_camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waterfall_reach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waterfall_gpu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waterfall_shaders.cpp)

ostrel_test(ui_waterfall_camera_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/waterfall_camera_test.cpp LIBS ostrel_ui LABELS asan)
ostrel_test(ui_waterfall_reach_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/waterfall_reach_test.cpp LIBS ostrel_ui LABELS asan)
ostrel_test(ui_waterfall_gpu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/waterfall_gpu_test.cpp LIBS ostrel_ui GPU LABELS asan)
ostrel_test(ui_waterfall_panel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/waterfall_panel_test.cpp LIBS ostrel_ui_test_rig LABELS asan)
