# The warnings every build shows, and with -DTALLY_WERROR=ON (the build
# scripts/check makes) the house set, as errors, that product code keeps.
#
# Tests get the house set less -Wconversion and -Wsign-conversion: they build
# their byte fixtures with int offsets and index tables with int counters (some
# eighty places), where a cast at each would hide the case, not find a fault.
# And less -Wnull-dereference: GCC 12 reports a null dereference inside the C++
# library's istreambuf_iterator, with which the tests read whole files (some
# ninety places); none is in the tests' own code.
# tally_test_warnings(<target>) gives a test target that lighter set.
add_compile_options(-Wall -Wextra)
set(tally_house_warnings -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
                         -Wnon-virtual-dtor -Wimplicit-fallthrough -Wnull-dereference)
if(TALLY_WERROR)
  add_compile_options(-Werror "$<$<COMPILE_LANGUAGE:CXX>:${tally_house_warnings}>")
endif()

function(tally_test_warnings target)
  if(TALLY_WERROR)
    target_compile_options(${target} PRIVATE -Wno-conversion -Wno-sign-conversion
                                             -Wno-null-dereference)
  endif()
endfunction()
