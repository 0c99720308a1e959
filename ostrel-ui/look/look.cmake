# look/: how the editor looks, at the bottom of ostrel-ui: the seven themes,
# premultiplied colours and OKLCH, the toolkit's widget fills in the theme's
# colours, the embedded fonts (compiled in by ostrel_embed_bytes) and the
# logo, the painting vocabulary over the draw list, the labels and buttons
# placed by the layout, the one-line form of a user's names, the visual
# order of right-to-left texts, and the log of painted texts that tests
# read. It includes nothing else of ostrel-ui.
add_executable(ostrel_embed_bytes ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cpp)

set(OSTREL_FONT_FILES
  kSgRegular ${CMAKE_SOURCE_DIR}/third_party/fonts/space-grotesk/SpaceGrotesk_400Regular.ttf
  kSgMedium ${CMAKE_SOURCE_DIR}/third_party/fonts/space-grotesk/SpaceGrotesk_500Medium.ttf
  kSgBold ${CMAKE_SOURCE_DIR}/third_party/fonts/space-grotesk/SpaceGrotesk_700Bold.ttf
  kJbmRegular /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf
  kJbmMedium /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf
  kDejavuSans /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
)
set(OSTREL_FONT_LICENSES
  SpaceGrotesk-OFL.txt ${CMAKE_SOURCE_DIR}/third_party/fonts/space-grotesk/OFL.txt
  JetBrainsMono-copyright.txt /usr/share/doc/fonts-jetbrains-mono/copyright
  DejaVu-copyright.txt /usr/share/doc/fonts-dejavu-core/copyright
)

# Space Grotesk is not committed and the other faces come from Debian
# packages: a fresh clone learns here where they come from.
set(missing_fonts)
foreach(file IN LISTS OSTREL_FONT_FILES OSTREL_FONT_LICENSES)
  if(IS_ABSOLUTE "${file}" AND NOT EXISTS "${file}")
    string(APPEND missing_fonts "\n  ${file}")
  endif()
endforeach()
if(missing_fonts)
  message(FATAL_ERROR "The fonts Ostrel embeds are missing:${missing_fonts}\n"
    "Run scripts/setup.sh (or make, which runs it) first: it installs the Debian "
    "font packages and fetches Space Grotesk into third_party/fonts.")
endif()

set(ostrel_font_sources)
list(LENGTH OSTREL_FONT_FILES n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET OSTREL_FONT_FILES ${i} symbol)
  list(GET OSTREL_FONT_FILES ${j} file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/font_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ostrel_embed_bytes ${file} ${symbol} ${out}
    DEPENDS ostrel_embed_bytes ${file}
    COMMENT "Embedding ${file}")
  list(APPEND ostrel_font_sources ${out})
endforeach()

# The licences of the embedded fonts travel with the build.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/licenses)
list(LENGTH OSTREL_FONT_LICENSES n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET OSTREL_FONT_LICENSES ${i} name)
  list(GET OSTREL_FONT_LICENSES ${j} file)
  configure_file(${file} ${CMAKE_CURRENT_BINARY_DIR}/licenses/${name} COPYONLY)
endforeach()

target_sources(ostrel_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cut_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oklch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/one_line_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/visual_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets.cpp
  ${ostrel_font_sources})

# Right-to-left texts in the order their glyphs are drawn.
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
target_link_libraries(ostrel_ui PRIVATE PkgConfig::FRIBIDI)

ostrel_test(ui_visual_order_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/visual_order_test.cpp LIBS ostrel_ui
  LABELS asan)
ostrel_test(ui_theme_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/theme_test.cpp LIBS ostrel_ui LABELS asan)
ostrel_test(ui_widget_style_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/widget_style_test.cpp LIBS ostrel_ui LABELS asan)
ostrel_test(ui_fonts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fonts_test.cpp LIBS ostrel_ui LABELS asan)
ostrel_test(ui_paint_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/paint_test.cpp LIBS ostrel_ui_test_rig GPU LABELS asan)
