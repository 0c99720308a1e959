# File analysis and playback decoding against FFmpeg's decoder with
# libebur128, in process on the same files.
add_executable(bench_media ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_ebur128_reference.cpp)
target_link_libraries(bench_media PRIVATE ostrel_media ostrel_bench_support PkgConfig::FFMPEG
  PkgConfig::EBUR128)
