# konverter.exe's resources: its icon (desktop/'s drawing, rendered at 16, 32, 48 and 256 pixels
# into a .ico; the 16-pixel image from a drawing of its own, windows/konverter-16.svg, that keeps
# the letters sharp) and its version information (Explorer's Properties, Details) from the
# project's version and LICENSE's copyright line. The .ico also serves the installer
# (scripts/dist.sh pack_msi). Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
enable_language(RC)
find_program(KONVERTER_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KONVERTER_ICOTOOL icotool REQUIRED)

set(icon_svg ${CMAKE_SOURCE_DIR}/desktop/io.github.konverter.konverter.svg)
set(icon_svg_16 ${CMAKE_SOURCE_DIR}/windows/konverter-16.svg)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(KONVERTER_ICO ${CMAKE_CURRENT_BINARY_DIR}/konverter.ico)
# The small images are kept as bitmaps, which every Windows version shows; the 256-pixel one as
# PNG, as Windows expects it. Neither tool writes a time or a path into what it makes.
add_custom_command(OUTPUT ${KONVERTER_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND ${KONVERTER_RSVG_CONVERT} -w 16 -h 16 -o ${icon_dir}/16.png ${icon_svg_16}
  COMMAND ${KONVERTER_RSVG_CONVERT} -w 32 -h 32 -o ${icon_dir}/32.png ${icon_svg}
  COMMAND ${KONVERTER_RSVG_CONVERT} -w 48 -h 48 -o ${icon_dir}/48.png ${icon_svg}
  COMMAND ${KONVERTER_RSVG_CONVERT} -w 256 -h 256 -o ${icon_dir}/256.png ${icon_svg}
  COMMAND ${KONVERTER_ICOTOOL} -c -o ${KONVERTER_ICO}
    ${icon_dir}/16.png ${icon_dir}/32.png ${icon_dir}/48.png -r ${icon_dir}/256.png
  DEPENDS ${icon_svg} ${icon_svg_16}
  COMMENT "Rendering konverter.ico"
  VERBATIM)

file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE KONVERTER_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_SOURCE_DIR}/windows/konverter.rc.in konverter.rc @ONLY)

# The resources are compiled by windres, which takes none of the compiler's options: they get a
# target of their own whose options are cleared.
add_library(konverter_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/konverter.rc ${KONVERTER_ICO})
set_property(TARGET konverter_resources PROPERTY COMPILE_OPTIONS "")
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/konverter.rc APPEND PROPERTY OBJECT_DEPENDS
  ${KONVERTER_ICO})
target_link_libraries(konverter PRIVATE konverter_resources)
