# Checks that no source, test or script writes into a fixed path under the
# system's temporary folder: two runs at once, or one after another user's,
# would meet there, and a fresh machine lacks what an earlier run left. A
# folder of its own comes from mkdtemp (a name ending in XXXXXX), mktemp, or
# a name with the process id under std::filesystem::temp_directory_path(),
# which honours TMPDIR.
#
# Refused: a literal path under /tmp, /var/tmp or /dev/shm in a C or C++
# source; temp_directory_path() / "a fixed name"; /tmp in a CMake file or a
# script other than as the fallback of ${TMPDIR:-/tmp}.
#
#   cmake -DSOURCE_DIR=<checkout> -P cmake/check_temp_paths.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<checkout> -P check_temp_paths.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)

# Paths that are only parsed or refused, never written to: FILE=LITERAL.
set(parse_only
  "engine/host/tests/options_test.cpp=\"/tmp/d\""
  "engine/host/tests/options_test.cpp=\"/tmp/c\""
  "data/catalog/tests/bundle_manager_test.cpp=\"/tmp/abs\"")
# This check and its test name the paths they look for.
set(exempt cmake/check_temp_paths.cmake cmake/tests/check_temp_paths_test.cmake)

set(problems "")
# problem(<file> <text> <why>)
function(problem file text why)
  string(REPLACE "@SEMICOLON@" ";" found "${text}")
  skit_line_of(${SOURCE_DIR} ${file} "${found}" at)
  list(APPEND problems "${file}:${at}: ${why}")
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

skit_list_sources(${SOURCE_DIR} code)
foreach(file IN LISTS code)
  file(READ ${SOURCE_DIR}/${file} content)
  # A semicolon would split the matches, which CMake keeps as lists.
  string(REPLACE ";" "@SEMICOLON@" content "${content}")
  string(REGEX MATCHALL "\"(/tmp|/var/tmp|/dev/shm)(/[^\"\n]*)?\"" literals "${content}")
  list(REMOVE_DUPLICATES literals)
  foreach(literal IN LISTS literals)
    if(NOT "${file}=${literal}" IN_LIST parse_only)
      problem(${file} "${literal}" "names the fixed path ${literal} under the temporary folder")
    endif()
  endforeach()
  string(REGEX MATCHALL "temp_directory_path\\([^)]*\\)[ \t\r\n]*/[ \t\r\n]*\"[^\"\n]*\"[ \t\r\n]*(@SEMICOLON@|[),])"
         joins "${content}")
  list(REMOVE_DUPLICATES joins)
  foreach(join IN LISTS joins)
    if(NOT join MATCHES "XXXXXX\"")
      string(REGEX MATCH "\"[^\"]*\"" name "${join}")
      problem(${file} "${join}" "writes into ${name}, a fixed name in the temporary folder")
    endif()
  endforeach()
endforeach()

skit_list_sources(${SOURCE_DIR} scripts *.cmake CMakeLists.txt *.sh)
file(GLOB tools RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/scripts/* ${SOURCE_DIR}/.ci/*)
list(APPEND scripts ${tools})
list(REMOVE_DUPLICATES scripts)
foreach(file IN LISTS scripts)
  if(file IN_LIST exempt OR IS_DIRECTORY ${SOURCE_DIR}/${file} OR file MATCHES "\\.txt$" AND NOT file MATCHES "CMakeLists\\.txt$")
    continue()
  endif()
  set(fixed "(^|[^a-zA-Z0-9_}./-])/tmp([^a-zA-Z0-9_.-]|$)")
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${fixed}")
  foreach(line IN LISTS lines)
    string(REPLACE "\${TMPDIR:-/tmp}" "" rest "${line}")
    if(rest MATCHES "${fixed}")
      string(STRIP "${line}" shown)
      problem(${file} "${line}" "uses a fixed path under /tmp (${shown}); make a folder with mktemp under \${TMPDIR:-/tmp}")
    endif()
  endforeach()
endforeach()

list(LENGTH problems count)
if(count GREATER 0)
  list(JOIN problems "\n" text)
  message("${text}")
  message(FATAL_ERROR "${count} fixed paths under the temporary folder")
endif()
list(LENGTH code code_count)
list(LENGTH scripts script_count)
message(STATUS "${code_count} sources and ${script_count} scripts: none writes into a fixed path under the temporary folder")
