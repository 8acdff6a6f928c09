# The one runner of the source checks' own tests.
#
# skit_expect_check(<check script> <checkout> PASS|FAIL <fragment>...): runs
# the check on a small checkout and stops unless it passes or fails as
# expected and its output holds every fragment.
function(skit_expect_check check root outcome)
  get_filename_component(name ${root} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${check}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps the lines of its error messages.
  string(REGEX REPLACE "[ \t\n]+" " " all "${out}${err}")
  if(outcome STREQUAL "PASS" AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused a tree it should pass:\n${all}")
  endif()
  if(outcome STREQUAL "FAIL" AND code EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed a tree it should refuse:\n${all}")
  endif()
  foreach(fragment IN LISTS ARGN)
    string(REGEX REPLACE "[ \t\n]+" " " fragment "${fragment}")
    string(FIND "${all}" "${fragment}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: expected \"${fragment}\" in the check's output:\n${all}")
    endif()
  endforeach()
endfunction()
