# tally_add_tool(<program> LIBRARY <library> MAIN <file> TESTS <file>...)
# A sysop's tool whose logic is <library> (so that the tests link it): the
# program from <file>, which only turns the command line into a call and an
# exit code, installed in bin/, and its tests as one GoogleTest binary named
# for the folder, built after the program they start.
function(tally_add_tool program)
  cmake_parse_arguments(T "" "LIBRARY;MAIN" "TESTS" ${ARGN})
  add_executable(${program} ${T_MAIN})
  target_link_libraries(${program} PRIVATE ${T_LIBRARY})
  install(TARGETS ${program} RUNTIME DESTINATION bin)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  tally_add_gtest(${folder}_tests SOURCES ${T_TESTS} LIBS ${T_LIBRARY})
  if(TARGET ${folder}_tests)
    add_dependencies(${folder}_tests ${program})
  endif()
endfunction()
