# The Overview card export behind the file controls' "SVG" and "PNG".
target_sources(ostrel_plugin PRIVATE ${CMAKE_CURRENT_LIST_DIR}/export_overview.cpp)
target_link_libraries(ostrel_plugin PUBLIC ostrel_export)

ostrel_test(plugin_export_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_overview_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan)
if(OSTREL_SANITIZE STREQUAL "address")
  set_property(TEST plugin_export_test APPEND PROPERTY ENVIRONMENT "${OSTREL_FONTCONFIG_LSAN}")
endif()
