# The Windows installer (packaging/windows/zelvo-encoder.nsi), built with
# makensis from the programs, the zip's texts and two icons:
# zelvo_windows_installer(TARGET OUTPUT [WINDOW exe]) adds a target that
# builds one; WINDOW is the window program, without which the installer
# holds the command line alone.
include_guard(GLOBAL)
find_program(MAKENSIS makensis REQUIRED)

# The icons, made from the SVGs (target windows_icons) unless given:
# ZELVO_APP_ICON the program's (the installer's and the uninstaller's, and
# the window's), ZELVO_ZVX_ICON the .zvx type's. ZELVO_APP_ICO and
# ZELVO_ZVX_ICO are the files taken, given or made.
set(ZELVO_APP_ICON "" CACHE FILEPATH "The program's icon (.ico); made from its SVG when empty")
set(ZELVO_ZVX_ICON "" CACHE FILEPATH "The .zvx type's icon (.ico); made from its SVG when empty")
set(zelvo_made_icons)
foreach(icon APP ZVX)
  if(ZELVO_${icon}_ICON)
    set(ZELVO_${icon}_ICO ${ZELVO_${icon}_ICON} CACHE INTERNAL "")
    continue()
  endif()
  if(icon STREQUAL APP)
    set(svg ${PROJECT_SOURCE_DIR}/app/icons/zelvo-encoder.svg)
  else()
    set(svg ${PROJECT_SOURCE_DIR}/app/icons/application-x-zelvo-encoded.svg)
  endif()
  get_filename_component(stem ${svg} NAME_WE)
  set(ZELVO_${icon}_ICO ${CMAKE_BINARY_DIR}/icons/${stem}.ico CACHE INTERNAL "")
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(ICOTOOL icotool REQUIRED)
  add_custom_command(OUTPUT ${ZELVO_${icon}_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -DRSVG=${RSVG_CONVERT} -DICOTOOL=${ICOTOOL} -DSVG=${svg}
            -DICO=${ZELVO_${icon}_ICO} -P ${PROJECT_SOURCE_DIR}/packaging/windows_icon.cmake
    DEPENDS ${svg} ${PROJECT_SOURCE_DIR}/packaging/windows_icon.cmake)
  list(APPEND zelvo_made_icons ${ZELVO_${icon}_ICO})
endforeach()
add_custom_target(windows_icons DEPENDS ${zelvo_made_icons})

function(zelvo_windows_installer target output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "WINDOW" "")
  set(script ${PROJECT_SOURCE_DIR}/packaging/windows/zelvo-encoder.nsi)
  # The version resource's four numbers (1.0 is 1.0.0.0).
  set(numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0 0 0)
  list(SUBLIST numbers 0 4 numbers)
  list(JOIN numbers . file_version)
  set(defines -DVERSION=${PROJECT_VERSION} -DFILE_VERSION=${file_version} -DOUTFILE=${output}
    -DENCODE=$<TARGET_FILE:zelvo-encode> -DTEXTS=${ZELVO_ZIP_DIR}
    -DAPP_ICON=${ZELVO_APP_ICO} -DZVX_ICON=${ZELVO_ZVX_ICO})
  set(depends ${script} ${ZELVO_ZIP} ${ZELVO_APP_ICO} ${ZELVO_ZVX_ICO})
  if(arg_WINDOW)
    list(APPEND defines -DWINDOW=${arg_WINDOW})
    list(APPEND depends ${arg_WINDOW})
  endif()
  # -V2: warnings and errors only; -WX: a warning fails the build.
  add_custom_command(OUTPUT ${output}
    COMMAND ${MAKENSIS} -V2 -WX -NOCD ${defines} ${script}
    DEPENDS ${depends}
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
  add_dependencies(${target} windows_zip windows_icons)
endfunction()
