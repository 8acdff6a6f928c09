# Writes the build's description, the app's built-in text "BuildInfo": the
# source's commit (marked when the tree had changes), the build type and the
# compiler.
#
#   cmake -DSOURCE_DIR=. -DOUT=.../Resources/BuildInfo.txt -DBUILD_TYPE=Release
#         -DCOMPILER="GNU 12.2.0" -P cmake/write_build_info.cmake
#
# The file is rewritten only when the description changed.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT OUT)
  message(FATAL_ERROR "write_build_info: SOURCE_DIR and OUT are needed")
endif()
set(commit "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty --abbrev=10
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT commit)
  set(commit "unknown commit")
endif()
set(info "build ${commit}")
if(BUILD_TYPE)
  string(APPEND info " ${BUILD_TYPE}")
endif()
if(COMPILER)
  string(APPEND info ", ${COMPILER}")
endif()
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL info)
  get_filename_component(dir "${OUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${OUT}" "${info}")
endif()
