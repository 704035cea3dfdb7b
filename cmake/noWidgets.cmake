# cmake -DFILE=<program> -P noWidgets.cmake: fails when the program needs a Qt Widgets or Gui
# library, as its dynamic section names them.
execute_process(COMMAND readelf -d ${FILE} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "libQt6Core")
  message(FATAL_ERROR "cannot read the needed libraries of ${FILE}")
endif()
string(REGEX MATCHALL "libQt6(Widgets|Gui|PrintSupport|WebEngine[A-Za-z]*)[^]]*" _gui "${_out}")
if(_gui)
  message(FATAL_ERROR "${FILE} needs ${_gui}")
endif()
message(STATUS "${FILE}: no widget library")
