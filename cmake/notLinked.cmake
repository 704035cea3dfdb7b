# cmake -DFILE=<program> -DPATTERN=<regex> -P notLinked.cmake: fails when one of the program's
# needed libraries, as its dynamic section names them, matches PATTERN.
execute_process(COMMAND readelf -d ${FILE} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "libQt6Core")
  message(FATAL_ERROR "cannot read the needed libraries of ${FILE}")
endif()
string(REGEX MATCHALL "\\[(${PATTERN})[^]]*\\]" _found "${_out}")
if(_found)
  message(FATAL_ERROR "${FILE} needs ${_found}")
endif()
message(STATUS "${FILE}: none of ${PATTERN}")
