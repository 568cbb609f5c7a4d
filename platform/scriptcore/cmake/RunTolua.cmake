# Runs tolua++ on one package: cmake -DTOLUA= -DHOOK= -DNAME= -DPKG= -DOUT= -P RunTolua.cmake
# tolua++ exits with 0 even when the package does not parse, so its messages decide, and the output
# only replaces the old file once it is complete.
execute_process(
  COMMAND ${TOLUA} -L ${HOOK} -n ${NAME} -o ${OUT}.tmp ${PKG}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR errors MATCHES "tolua[^\n]*error" OR output MATCHES "tolua[^\n]*error"
   OR NOT EXISTS ${OUT}.tmp)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "tolua++ failed on ${PKG}:\n${output}${errors}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
