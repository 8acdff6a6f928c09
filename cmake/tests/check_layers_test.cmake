# The layering check on a small checkout of its own: it passes a tree that
# follows its table, and refuses each kind of fault with a message that names
# the file, the line and the rule.
#
#   cmake -DWORK=<scratch folder> -P cmake/tests/check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${CMAKE_CURRENT_LIST_DIR}/../check_layers.cmake)

# write_tree(<name> <table> <path> <text> [<path> <text> ...]): a checkout
# under WORK/<name> with that table and those files.
function(write_tree name table)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/cmake/layers.txt "${table}")
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files path text)
    file(WRITE ${root}/${path} "${text}")
  endwhile()
endfunction()

# expect(<name> PASS|FAIL <fragment>...): runs the check on WORK/<name>.
function(expect name outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/${name} -P ${check}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps the lines of its error messages.
  string(REGEX REPLACE "[ \t\n]+" " " all "${out}${err}")
  if(outcome STREQUAL "PASS" AND NOT code EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused a tree that follows its table:\n${all}")
  endif()
  if(outcome STREQUAL "FAIL" AND code EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed a tree that breaks its table:\n${all}")
  endif()
  foreach(fragment IN LISTS ARGN)
    string(REGEX REPLACE "[ \t\n]+" " " fragment "${fragment}")
    string(FIND "${all}" "${fragment}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: expected \"${fragment}\" in the check's output:\n${all}")
    endif()
  endforeach()
endfunction()

set(table "low + low_too:\nmid: low\nside: low\nhigh: mid side\n")
set(good
  low/a.h "#pragma once\n"
  low_too/b.h "#pragma once\n#include \"low/a.h\"\n"
  mid/c.h "#pragma once\n#include <vector>\n#include \"low/a.h\"\n"
  side/d.h "#pragma once\n#include \"low_too/b.h\"\n"
  high/e.cpp "#include \"mid/c.h\"\n#include \"side/d.h\"\n#include \"low/a.h\"\n#include \"e.h\"\n"
  high/e.h "#pragma once\n"
  low/tests/a_test.cpp "#include \"low/a.h\"\n")
write_tree(follows "${table}" ${good})
expect(follows PASS "7 sources, 8 includes of our own")

write_tree(climbs "${table}" ${good} low/up.cpp "// one\n#include \"mid/c.h\"\n")
expect(climbs FAIL "low/up.cpp:2: includes mid/c.h, a layer up: mid builds on low in cmake/layers.txt")

write_tree(crosses "${table}" ${good} mid/over.cpp "#include \"side/d.h\"\n")
expect(crosses FAIL "mid/over.cpp:1: includes side/d.h, across: mid does not build on side")

write_tree(relative "${table}" ${good} low/rel.cpp "#include \"../high/e.h\"\n")
expect(relative FAIL "low/rel.cpp:1: includes ../high/e.h, a layer up: high builds on low")

write_tree(outside "${table}" ${good} stray/f.cpp "#include \"low/a.h\"\n")
expect(outside FAIL "stray/f.cpp: belongs to no module of cmake/layers.txt")

write_tree(unneeded "low + low_too:\nmid: low\nside: low\nhigh: mid side\nlone: mid\n" ${good} lone/g.cpp "\n")
expect(unneeded FAIL "lone includes nothing of mid")

write_tree(points_up "low + low_too:\nmid: high\nhigh: low\n" low/a.h "\n")
expect(points_up FAIL "cmake/layers.txt:2: mid names high, which is not listed before it")

file(REMOVE_RECURSE ${WORK})
