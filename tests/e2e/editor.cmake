# The live analyzer on screen: the real program under Xvfb fed by a JACK tone
# client of our own, its window probed through screenshots and the texts it
# drew. Main build only.
add_executable(ostrel_test_jack_tone ${CMAKE_CURRENT_LIST_DIR}/jack_tone.cpp)
target_link_libraries(ostrel_test_jack_tone PRIVATE PkgConfig::JACK)
