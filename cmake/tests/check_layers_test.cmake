# The layering check on a small checkout of its own: it passes a tree that
# follows its table, and refuses each kind of fault with a message that names
# the file, the line and the rule.
#
#   cmake -DWORK=<scratch folder> -P cmake/tests/check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expect_check.cmake)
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
  skit_expect_check(${check} ${WORK}/${name} ${outcome} ${ARGN})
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

# A name that the module uses only through what it brings is unused too:
# high includes low alone, which side brings, so side should not be named.
write_tree(only_through "low + low_too:\nmid: low\nside: low\nhigh: mid side\n"
  low/a.h "#pragma once\n" mid/c.h "#pragma once\n#include \"low/a.h\"\n"
  side/d.h "#pragma once\n#include \"low/a.h\"\n"
  high/e.cpp "#include \"mid/c.h\"\n#include \"low/a.h\"\n")
expect(only_through FAIL "high includes nothing of side")

write_tree(points_up "low + low_too:\nmid: high\nhigh: low\n" low/a.h "\n")
expect(points_up FAIL "cmake/layers.txt:2: mid names high, which is not listed before it")

write_tree(test_file "${table}" ${good} low/tests/helper.h "#pragma once\n" mid/uses.cpp "#include \"low/tests/helper.h\"\n")
expect(test_file FAIL "mid/uses.cpp:1: includes low/tests/helper.h, a file of a tests/ folder")

set(benched "${table}bench: high\n")
write_tree(bench_named "${benched}" ${good} bench/mid/c_bench.cpp "#include \"mid/c.h\"\n"
  bench/high/e_bench.cpp "#include \"high/e.h\"\n")
expect(bench_named PASS "9 sources")
write_tree(bench_stray "${benched}" ${good} bench/misc/c_bench.cpp "#include \"mid/c.h\"\n")
expect(bench_stray FAIL "bench/misc/c_bench.cpp: a benchmark sits under bench/ in the folder of the module it measures")

# A module kept to a few includers: high builds on mid, which brings low
# along, but only mid (and the one file named) may include low itself.
set(kept "${table}low only by: mid side/d.h\n")
write_tree(only_by "${kept}" ${good})
expect(only_by FAIL "high/e.cpp:3: includes low/a.h, which only mid may include (cmake/layers.txt:5)")
write_tree(only_by_kept "${kept}" ${good} high/e.cpp "#include \"mid/c.h\"\n#include \"side/d.h\"\n#include \"e.h\"\n")
expect(only_by_kept PASS "7 sources")
write_tree(only_by_stale "${kept}" ${good} side/d.h "#pragma once\n" high/e.cpp "#include \"mid/c.h\"\n#include \"side/d.h\"\n")
expect(only_by_stale FAIL "cmake/layers.txt:5: side/d.h no longer includes low: drop it from \"low only by:\"")

# What is not wired: a module and a room of a wired module. Its own sources,
# tests and other unwired rooms include it; the app's code and lines do not.
set(unwired "${table}spare: low\nnot wired: spare mid/extra.h\n")
set(with_unwired ${good} spare/s.h "#pragma once\n#include \"low/a.h\"\n"
  mid/extra.h "#pragma once\n" mid/extra.cpp "#include \"mid/extra.h\"\n"
  mid/more.h "#pragma once\n#include \"mid/extra.h\"\n"
  spare/tests/s_test.cpp "#include \"spare/s.h\"\n" mid/tests/extra_test.cpp "#include \"mid/extra.h\"\n")
write_tree(unwired_kept "${unwired}" ${with_unwired} mid/more.h "#pragma once\n")
expect(unwired_kept PASS "13 sources")
write_tree(unwired_room "${unwired}" ${with_unwired})
expect(unwired_room FAIL "mid/more.h:2: includes mid/extra.h, which is not wired into the app (cmake/layers.txt:6)")
write_tree(unwired_module "low + low_too:\nmid: low\nside: low\nspare: low\nhigh: mid side spare\nnot wired: spare\n"
  ${good} spare/s.h "#pragma once\n#include \"low/a.h\"\n" high/f.cpp "#include \"spare/s.h\"\n")
expect(unwired_module FAIL "cmake/layers.txt: high names spare, which is not wired into the app (cmake/layers.txt:6)"
  "high/f.cpp:1: includes spare/s.h, of spare, which is not wired into the app")

file(REMOVE_RECURSE ${WORK})
