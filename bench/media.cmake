# File analysis and playback decoding against ffmpeg on the same files.
add_executable(bench_media ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp)
target_link_libraries(bench_media PRIVATE ostrel_media ostrel_bench_support)
