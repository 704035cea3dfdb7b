# Shared build rules: one static library per src/ folder, one Qt Test executable per
# tests/<folder>/tst_*.cpp, one libFuzzer target per tests/fuzz/fuzz_*.cpp.

set(LOKET_WARNINGS -Wall -Wextra)

if(LOKET_FUZZ)
  set(LOKET_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
  add_compile_options(${LOKET_SAN_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${LOKET_SAN_FLAGS})
endif()

# loket_library(<folder> [NAME <name>] [SOURCES <file>...] [DEPS <lib>...]) builds loket_<name>
# (loket_<folder> without NAME). SOURCES, relative to the calling folder, may name files of other
# folders; a second call with the same NAME adds to the library. Without SOURCES the library takes
# every .cpp/.h of the calling folder that no earlier call of that folder gave to another library,
# so one folder can hold two libraries.
function(loket_library folder)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  set(_lib loket_${folder})
  if(ARG_NAME)
    set(_lib loket_${ARG_NAME})
  endif()
  if(ARG_SOURCES)
    set(_src)
    foreach(_s ${ARG_SOURCES})
      get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND _src ${_abs})
    endforeach()
    set(_taken ${LOKET_TAKEN_SOURCES} ${_src})
    set(LOKET_TAKEN_SOURCES ${_taken} PARENT_SCOPE)
  else()
    file(GLOB _src CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER _src EXCLUDE REGEX ".*/main\\.cpp$")
    if(LOKET_TAKEN_SOURCES)
      list(REMOVE_ITEM _src ${LOKET_TAKEN_SOURCES})
    endif()
  endif()
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX ".*\\.cpp$")
  if(TARGET ${_lib})
    target_sources(${_lib} PRIVATE ${_src})
    target_link_libraries(${_lib} PUBLIC ${ARG_DEPS})
  elseif(_cpp)
    add_library(${_lib} STATIC ${_src})
    target_include_directories(${_lib} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${_lib} PUBLIC ${ARG_DEPS})
    target_compile_options(${_lib} PRIVATE ${LOKET_WARNINGS})
  else()
    add_library(${_lib} INTERFACE)
    target_include_directories(${_lib} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${_lib} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every tests/<folder>/tst_*.cpp is one test executable, linked with LIBS and the test support.
# Qt wants a private runtime folder; give the tests one inside the build tree.
set(LOKET_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${LOKET_TEST_RUNTIME_DIR})
file(CHMOD ${LOKET_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(loket_tests)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    get_filename_component(_dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(_target ${_dir}_${_name})
    add_executable(${_target} ${_t})
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} loket_testsupport Qt6::Test)
    target_compile_options(${_target} PRIVATE ${LOKET_WARNINGS})
    add_test(NAME ${_dir}/${_name} COMMAND ${_target})
    set_tests_properties(${_dir}/${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${LOKET_TEST_RUNTIME_DIR};LOKET_BUILD_DIR=${CMAKE_BINARY_DIR};LOKET_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      LABELS "${_dir}"
      TIMEOUT 300)
  endforeach()
endfunction()

# loket_no_widgets(<target>...): one test per target that reads the program's needed libraries
# and fails when a Qt Widgets or Gui library is among them.
function(loket_no_widgets)
  foreach(_t ${ARGN})
    add_test(NAME build/${_t}_no_widgets
             COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${_t}>
                     "-DPATTERN=libQt6(Widgets|Gui|PrintSupport|WebEngine[A-Za-z]*)"
                     -P ${CMAKE_SOURCE_DIR}/cmake/notLinked.cmake)
    set_tests_properties(build/${_t}_no_widgets PROPERTIES LABELS build)
  endforeach()
endfunction()

# loket_not_linked(<target> <name>...): one test that fails when the program needs a library
# whose file name starts with one of the names (libraries it opens on first use instead).
function(loket_not_linked target)
  list(JOIN ARGN "|" _pattern)
  add_test(NAME build/${target}_not_linked
           COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> "-DPATTERN=${_pattern}"
                   -P ${CMAKE_SOURCE_DIR}/cmake/notLinked.cmake)
  set_tests_properties(build/${target}_not_linked PROPERTIES LABELS build)
endfunction()
