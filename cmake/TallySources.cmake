# tally_check_listed(<file>...)
# Every .c and .cpp of the calling folder and of its testing/ folder must be
# one of <file>... (the folder's CMakeLists.txt names its sources): a source
# that no list names would not be built, and a test not run, without a word.
function(tally_check_listed)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${dir}
       ${dir}/*.c ${dir}/*.cpp ${dir}/testing/*.c ${dir}/testing/*.cpp)
  foreach(file ${ARGN})
    if(IS_ABSOLUTE ${file})
      file(RELATIVE_PATH file ${dir} ${file})
    endif()
    list(REMOVE_ITEM present ${file})
  endforeach()
  if(present)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    list(JOIN present ", " unnamed)
    message(FATAL_ERROR "${folder}/CMakeLists.txt names no list holding: ${unnamed}")
  endif()
endfunction()
