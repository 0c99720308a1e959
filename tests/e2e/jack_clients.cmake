# Our JACK clients for the suites and benchmarks: a player of a tone (or
# pink noise) and a recorder, with what they share.
add_library(ostrel_test_jack_client STATIC ${CMAKE_CURRENT_LIST_DIR}/jack_test_client.cpp)
target_include_directories(ostrel_test_jack_client PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ostrel_test_jack_client PUBLIC PkgConfig::JACK)
add_executable(ostrel_test_jack_tone ${CMAKE_CURRENT_LIST_DIR}/jack_tone.cpp)
target_link_libraries(ostrel_test_jack_tone PRIVATE ostrel_test_jack_client)
add_executable(ostrel_test_jack_recorder ${CMAKE_CURRENT_LIST_DIR}/jack_recorder.cpp)
target_link_libraries(ostrel_test_jack_recorder PRIVATE ostrel_test_jack_client)
