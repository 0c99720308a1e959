# update/: the version label and the update check: the build identifier
# made from the source revision at build time, the HTTPS fetch on libcurl,
# the release manifest and its versions with the manifest's host as a build
# setting, and the notice the label shows. It includes ostrel-ui's look/ (the
# label draws itself) and nothing else of ostrel-plugin.
set(OSTREL_UPDATE_HOST "releases.kelvarin.com" CACHE STRING
  "Host of the release server that serves /ostrel/version.json over HTTPS")
set(OSTREL_BUILD_ID "" CACHE STRING
  "Build identifier shown after the version; empty: the source revision")

set(ostrel_build_id_header ${CMAKE_BINARY_DIR}/generated/ostrel_build_id.hpp)
add_custom_target(ostrel_build_id
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${ostrel_build_id_header}
    -DBUILD_ID=${OSTREL_BUILD_ID} -P ${CMAKE_CURRENT_LIST_DIR}/build_id.cmake
  BYPRODUCTS ${ostrel_build_id_header}
  COMMENT "Build identifier from the source revision"
  VERBATIM)

target_sources(ostrel_plugin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/https_get.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_manifest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version_label.cpp)
add_dependencies(ostrel_plugin ostrel_build_id)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/update_check.cpp PROPERTIES
  COMPILE_DEFINITIONS "OSTREL_UPDATE_HOST=\"${OSTREL_UPDATE_HOST}\"")
target_link_libraries(ostrel_plugin PRIVATE PkgConfig::CURL)

ostrel_test(plugin_update_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/parse_version_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp
  LIBS ostrel_plugin ostrel_test_support
  LABELS asan)
