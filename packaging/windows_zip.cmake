# `make windows`'s download: zelvo-encode.exe with its README and licence,
# in build-windows/zelvo-encode-VERSION-windows-x64.zip.
set(ZELVO_ZIP ${CMAKE_BINARY_DIR}/zelvo-encode-${PROJECT_VERSION}-windows-x64.zip)
set(ZELVO_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/zelvo-encode-${PROJECT_VERSION})
find_program(ZIP zip REQUIRED)
add_custom_command(OUTPUT ${ZELVO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${ZELVO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELVO_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zelvo-encode> ${ZELVO_ZIP_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${ZELVO_ZIP_DIR}/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/copyright
          ${ZELVO_ZIP_DIR}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip ${ZIP} -q -r -X -9
          ${ZELVO_ZIP} zelvo-encode-${PROJECT_VERSION}
  DEPENDS zelvo-encode ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${ZELVO_ZIP})
