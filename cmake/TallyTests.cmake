# tally_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary per library, registered with CTest test by test.
function(tally_add_gtest name)
  if(NOT TALLY_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  tally_test_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "TALLY_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
