# analysis/: what the panels compute from the audio, apart from drawing it:
# the newest 8192 frames (SampleHistory), the panels' own state that
# modules_update advances once per frame (spectra, bands, spectrogram
# columns, held peaks, traces), the logarithmic frequency axis they share and
# the level a stretch of that axis shows.
# Nothing here draws; it includes look/ for colours only.
target_sources(ostrel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frequency_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modules_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stretch_level.cpp)

ostrel_test(ui_modules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modules_state_test.cpp ${CMAKE_CURRENT_LIST_DIR}/frequency_scale_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sample_history_test.cpp
  LIBS ostrel_ui
  LABELS asan)
ostrel_test(ui_modules_alloc_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modules_alloc_test.cpp
  LIBS ostrel_ui ostrel_alloc_counter)
