# The temporary-path check on a small checkout of its own: it passes folders
# of their own under the temporary folder and the parse-only strings it
# names, and refuses each kind of fixed path with the file and the line.
#
#   cmake -DWORK=<scratch folder> -P cmake/tests/check_temp_paths_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expect_check.cmake)
set(check ${CMAKE_CURRENT_LIST_DIR}/../check_temp_paths.cmake)

# tree(<name> [<path> <text>]): WORK/<name> with the files that pass and, when
# given, one more.
function(tree name)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/low/tests/a_test.cpp
       "auto d = std::filesystem::temp_directory_path() / (\"skit-\" + std::to_string(::getpid()));\n")
  file(WRITE ${root}/low/b.cpp "std::string t = (fs::temp_directory_path() / \"skit-XXXXXX\").string();\n")
  file(WRITE ${root}/engine/host/tests/options_test.cpp "Parse({\"--data-dir\", \"/tmp/d\"});\n")
  file(WRITE ${root}/scripts/run "work=\"$(mktemp -d \"\${TMPDIR:-/tmp}/skit.XXXXXX\")\"\n")
  file(WRITE ${root}/low/CMakeLists.txt "add_test(NAME t COMMAND t \${CMAKE_BINARY_DIR}/tmp)\n")
  if(ARGC GREATER 2)
    file(WRITE ${root}/${ARGV1} "${ARGV2}")
  endif()
endfunction()

# expect(<name> PASS|FAIL <fragment>): runs the check on WORK/<name>.
function(expect name outcome fragment)
  skit_expect_check(${check} ${WORK}/${name} ${outcome} "${fragment}")
endfunction()

tree(clean)
expect(clean PASS "3 sources and 2 scripts: none writes")

tree(literal low/c_test.cpp "// pictures\nWriteFile(\"/tmp/p/acted.png\", picture);\n")
expect(literal FAIL "low/c_test.cpp:2: names the fixed path \"/tmp/p/acted.png\"")
tree(other_folders low/d.cpp "auto base = \"/var/tmp\";\n")
expect(other_folders FAIL "low/d.cpp:1: names the fixed path \"/var/tmp\"")
tree(parse_only_elsewhere low/e_test.cpp "Parse({\"--data-dir\", \"/tmp/d\"});\n")
expect(parse_only_elsewhere FAIL "low/e_test.cpp:1: names the fixed path \"/tmp/d\"")
tree(fixed_name low/f.cpp "void f() {\n  auto dir = fs::temp_directory_path() /\n      \"skit-bench\";\n}\n")
expect(fixed_name FAIL "low/f.cpp:2: writes into \"skit-bench\", a fixed name")
tree(script scripts/g "#!/bin/sh\nmkdir -p /tmp/skit\n")
expect(script FAIL "scripts/g:2: uses a fixed path under /tmp")
tree(cmake low/h.cmake "file(WRITE /tmp/out.txt x)\n")
expect(cmake FAIL "low/h.cmake:1: uses a fixed path under /tmp")

file(REMOVE_RECURSE ${WORK})
