# The font tables are made at build time by tools/fontgen from font files of
# the build machine (see CREDITS.md). A missing font package stops the
# configure with the name of the package to install.
set(SKYHURLERS_STROKE_FONT /usr/share/hershey-fonts/rowmant.jhf CACHE FILEPATH
    "Hershey Roman triplex font of the stroked text (Debian package hershey-fonts-data)")
set(SKYHURLERS_CELL_FONT /usr/share/consolefonts/Lat15-Terminus16.psf.gz CACHE FILEPATH
    "8 x 16 PSF1 font of the console cells (Debian package console-setup-linux)")

foreach(font_and_package "SKYHURLERS_STROKE_FONT;hershey-fonts-data"
                         "SKYHURLERS_CELL_FONT;console-setup-linux")
  list(GET font_and_package 0 font_variable)
  list(GET font_and_package 1 font_package)
  if(NOT EXISTS "${${font_variable}}")
    message(FATAL_ERROR "Font file ${${font_variable}} is missing: install the Debian package "
                        "${font_package} (or set ${font_variable} to the font file).")
  endif()
endforeach()

set(fontgen_dir ${CMAKE_SOURCE_DIR}/tools/fontgen)
set(fontgen_sources ${fontgen_dir}/main.cpp ${fontgen_dir}/psf_font.cpp
                    ${fontgen_dir}/hershey_font.cpp)
set(fontgen_headers ${fontgen_dir}/psf_font.h ${fontgen_dir}/hershey_font.h)

# The generator runs on the build machine, so a cross build (the browser's)
# compiles it with the machine's own compiler.
if(CMAKE_CROSSCOMPILING)
  find_program(SKYHURLERS_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(fontgen_command ${CMAKE_CURRENT_BINARY_DIR}/fontgen)
  add_custom_command(
    OUTPUT ${fontgen_command}
    COMMAND ${SKYHURLERS_HOST_CXX} -std=c++17 -O1 ${fontgen_sources} -lz -o ${fontgen_command}
    DEPENDS ${fontgen_sources} ${fontgen_headers}
    COMMENT "Building the font generator for the build machine"
    VERBATIM)
  set(fontgen_dependency ${fontgen_command})
else()
  find_package(ZLIB)
  if(NOT ZLIB_FOUND)
    message(FATAL_ERROR "zlib is missing: install the Debian package zlib1g-dev.")
  endif()
  add_executable(skyhurlers_fontgen ${fontgen_sources})
  target_link_libraries(skyhurlers_fontgen PRIVATE ZLIB::ZLIB)
  set(fontgen_command skyhurlers_fontgen)
  set(fontgen_dependency skyhurlers_fontgen)
endif()

set(font_tables_dir ${CMAKE_CURRENT_BINARY_DIR}/font_tables)
file(MAKE_DIRECTORY ${font_tables_dir})
add_custom_command(
  OUTPUT ${font_tables_dir}/cell_font_data.inc
  COMMAND ${fontgen_command} cells ${SKYHURLERS_CELL_FONT} ${font_tables_dir}/cell_font_data.inc
  DEPENDS ${fontgen_dependency} ${SKYHURLERS_CELL_FONT}
  COMMENT "Making the console cell font"
  VERBATIM)
add_custom_command(
  OUTPUT ${font_tables_dir}/stroke_font_data.inc
  COMMAND ${fontgen_command} strokes ${SKYHURLERS_STROKE_FONT}
          ${font_tables_dir}/stroke_font_data.inc
  DEPENDS ${fontgen_dependency} ${SKYHURLERS_STROKE_FONT}
  COMMENT "Making the stroked font"
  VERBATIM)

set(FONT_TABLES ${font_tables_dir}/cell_font_data.inc ${font_tables_dir}/stroke_font_data.inc)
