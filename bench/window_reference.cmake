# The windowed reference of the whole-program figures: Dear ImGui's demo
# window through the toolkit's own SDL2 and OpenGL ES 3 backends, built from
# the sources libimgui-dev ships, beside libebur128 metering at real-time
# pace. Not a bench_* program: the benchmarks start it.
# The library's own build of the OpenGL 3 backend loads desktop GL itself;
# Ostrel draws with OpenGL ES 3 through EGL, so the reference builds the
# backend's source for that.
set(imgui_backends /usr/share/doc/libimgui-dev/examples/backends)
if(NOT EXISTS ${imgui_backends}/imgui_impl_sdl.cpp OR
   NOT EXISTS ${imgui_backends}/imgui_impl_opengl3.cpp)
  message(FATAL_ERROR "The toolkit's backend sources are missing from ${imgui_backends}: "
    "reinstall libimgui-dev where dpkg keeps /usr/share/doc "
    "(apt-get install --reinstall libimgui-dev).")
endif()
add_executable(window_reference ${CMAKE_CURRENT_LIST_DIR}/window_reference.cpp
  ${imgui_backends}/imgui_impl_sdl.cpp ${imgui_backends}/imgui_impl_opengl3.cpp)
target_include_directories(window_reference PRIVATE ${PROJECT_SOURCE_DIR}
  ${IMGUI_INCLUDEDIR}/backends)
target_compile_definitions(window_reference PRIVATE IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(window_reference PRIVATE PkgConfig::IMGUI PkgConfig::SDL2
  PkgConfig::GLES PkgConfig::EBUR128 Threads::Threads)
