# cmake -DPO4A=... -DPAGE=... -DPO=... -DADDENDUM=... -DOUTPUT=... -P translate_manual_page.cmake
# Translates a manual page with po4a and gzips it to OUTPUT.gz. A page
# with a paragraph the catalogue lacks fails the build, naming the page,
# rather than shipping a page that is part English.
file(REMOVE ${OUTPUT} ${OUTPUT}.gz)
execute_process(
  COMMAND ${PO4A} -f man -M UTF-8 -L UTF-8 -k 100 -m ${PAGE} -p ${PO} -a ${ADDENDUM} -l ${OUTPUT}
  RESULT_VARIABLE failed
  OUTPUT_VARIABLE said
  ERROR_VARIABLE said)
if(failed OR NOT EXISTS ${OUTPUT})
  string(REGEX REPLACE "[^\n]*is deprecated[^\n]*\n" "" said "${said}")
  message(FATAL_ERROR "${PAGE} is not wholly translated in ${PO}:\n${said}"
                      "Update the catalogue with po4a-updatepo -f man -M UTF-8 -m PAGE... -p ${PO}")
endif()
execute_process(COMMAND gzip -9nf ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot gzip ${OUTPUT}")
endif()
