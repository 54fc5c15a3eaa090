# Writes the short commit of the source tree into a header, touching it only
# when the commit changed. Run on every build; outside a checkout the commit
# is empty. Called with -DSOURCE_DIR=... -DTEMPLATE=... -DOUTPUT=...
find_program(GIT git)
set(TALDO_COMMIT "")
if(GIT)
  execute_process(COMMAND "${GIT}" rev-parse --short HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE TALDO_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    set(TALDO_COMMIT "")
  endif()
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
