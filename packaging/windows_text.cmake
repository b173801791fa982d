# cmake [-DGROFF=...] -DINPUT=... -DOUTPUT=... -P windows_text.cmake
# A text for the Windows zip, its lines ended with CR LF as Notepad and
# every Windows tool end them: a manual page (.1, or .1.gz) rendered as
# plain text by groff when GROFF is given, any other text as it is.
if(INPUT MATCHES "\\.gz$")
  execute_process(COMMAND gzip -dc ${INPUT} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
else()
  file(READ ${INPUT} text)
  set(failed 0)
endif()
if(failed)
  message(FATAL_ERROR "cannot read ${INPUT}")
endif()
if(GROFF)
  # UTF-8 in (-k), no bold, underline or colour out.
  set(page ${OUTPUT}.page)
  file(WRITE ${page} "${text}")
  execute_process(COMMAND ${GROFF} -k -man -Tutf8 -P -cbou ${page}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE said)
  file(REMOVE ${page})
  if(failed OR text STREQUAL "")
    message(FATAL_ERROR "groff cannot render ${INPUT}: ${said}")
  endif()
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
