# `make windows`'s download: zelvo-encode.exe and the window,
# zelvo-encoder.exe, with a README for Windows
# users (English and Turkish), the help and the manual as plain text in
# both languages, and the licence, every text with CR LF line ends, in
# build-windows/zelvo-encode-VERSION-windows-x64.zip.
set(ZELVO_ZIP ${CMAKE_BINARY_DIR}/zelvo-encode-${PROJECT_VERSION}-windows-x64.zip CACHE INTERNAL "The Windows zip")
set(ZELVO_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/zelvo-encode-${PROJECT_VERSION} CACHE INTERNAL "The Windows zip's folder")
find_program(ZIP zip REQUIRED)
find_program(GROFF groff REQUIRED)
find_program(PO4A_TRANSLATE po4a-translate REQUIRED)
set(texts ${PROJECT_SOURCE_DIR}/packaging/windows_text.cmake)
set(manual ${PROJECT_SOURCE_DIR}/cli/zelvo-encode.1)
set(turkish_manual ${CMAKE_BINARY_DIR}/man/tr/zelvo-encode.1)
set(manual_po ${PROJECT_SOURCE_DIR}/po/man/tr.po)
set(manual_addendum ${PROJECT_SOURCE_DIR}/po/man/tr.add)
set(prefix ${CMAKE_BINARY_DIR}/wine-prefix)

add_custom_command(OUTPUT ${turkish_manual}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man/tr
  COMMAND ${CMAKE_COMMAND} -DPO4A=${PO4A_TRANSLATE} -DPAGE=${manual} -DPO=${manual_po}
          -DADDENDUM=${manual_addendum} -DOUTPUT=${turkish_manual}
          -P ${PROJECT_SOURCE_DIR}/packaging/translate_manual_page.cmake
  DEPENDS ${manual} ${manual_po} ${manual_addendum}
          ${PROJECT_SOURCE_DIR}/packaging/translate_manual_page.cmake)

# The help as the program itself gives it to a file (under wine, in the
# build's prefix), so that the text is the one Windows users see.
set(help_of "${PROJECT_SOURCE_DIR}/cmake/wine-run ${prefix} $<TARGET_FILE:zelvo-encode> --help")

add_custom_command(OUTPUT ${ZELVO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${ZELVO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELVO_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zelvo-encode> ${ZELVO_ZIP_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zelvo-encoder> ${ZELVO_ZIP_DIR}/
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
          -DOUTPUT=${ZELVO_ZIP_DIR}/README.txt -P ${texts}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/packaging/windows/BENIOKU.txt
          -DOUTPUT=${ZELVO_ZIP_DIR}/BENIOKU.txt -P ${texts}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${manual} -DGROFF=${GROFF}
          -DOUTPUT=${ZELVO_ZIP_DIR}/MANUAL.txt -P ${texts}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${turkish_manual}.gz -DGROFF=${GROFF}
          -DOUTPUT=${ZELVO_ZIP_DIR}/KILAVUZ.txt -P ${texts}
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-prefix ${prefix}
  COMMAND sh -c "LANG=C ${help_of} > ${ZELVO_ZIP_DIR}/HELP.txt"
  COMMAND sh -c "LANG=tr_TR.UTF-8 ${help_of} > ${ZELVO_ZIP_DIR}/YARDIM.txt"
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/packaging/copyright
          -DOUTPUT=${ZELVO_ZIP_DIR}/LICENSE.txt -P ${texts}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip ${ZIP} -q -r -X -9
          ${ZELVO_ZIP} zelvo-encode-${PROJECT_VERSION}
  DEPENDS zelvo-encode zelvo-encoder ${texts} ${manual} ${turkish_manual}.gz
          ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
          ${PROJECT_SOURCE_DIR}/packaging/windows/BENIOKU.txt
          ${PROJECT_SOURCE_DIR}/packaging/copyright
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${ZELVO_ZIP})
