# Passes only when `PROBE MODE` stops with a failing status and its output matches EXPECT: a
# sanitizer that reports and lets the program go on, or exits 0, is a failure. Run as a script:
#   cmake -DPROBE=<binary> -DMODE=<mode> -DEXPECT=<regex> -P ExpectSanitizerStop.cmake
execute_process(COMMAND ${PROBE} ${MODE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(status EQUAL 0 OR all MATCHES "not stopped")
  message(FATAL_ERROR "${MODE}: the program was not stopped (status ${status}):\n${all}")
endif()
if(NOT all MATCHES "${EXPECT}")
  message(FATAL_ERROR "${MODE}: stopped (status ${status}) without the report '${EXPECT}':\n${all}")
endif()
message(STATUS "${MODE}: stopped with status ${status}")
