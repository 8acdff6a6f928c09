# Helpers shared by every module folder.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Warnings, for every target of the project (all of its code is our own): the
# build stops on any. The code relies on IEEE infinities, NaN and exact
# single-precision formulas: no fast-math, no fused multiply-add contraction.
option(SKIT_WARNINGS_AS_ERRORS "Stop the build on a compiler warning" ON)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
if(SKIT_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# skit_layer(target folder): the static library of the modules under `folder`
# (cmake/layers.txt); their folders add their sources to it with
# target_sources().
function(skit_layer target folder)
  set(stub ${CMAKE_BINARY_DIR}/layer_stubs/${target}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Keeps the layer library non-empty while its modules have no sources.\n")
  endif()
  add_library(${target} STATIC ${stub})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY SKIT_LAYERS "${target}=${folder}")
endfunction()

# skit_link_layers(): links each layer library to those of the modules its
# own modules build on, as cmake/layers.txt says (after skit_read_layers).
function(skit_link_layers)
  get_property(layers GLOBAL PROPERTY SKIT_LAYERS)
  foreach(m IN LISTS SKIT_MODULES_IN_ORDER)
    set(layer_of_${m} "")
    foreach(entry IN LISTS layers)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 target)
      list(GET entry 1 folder)
      if((m STREQUAL folder OR m MATCHES "^${folder}/") AND NOT m IN_LIST SKIT_TEST_SUPPORT)
        set(layer_of_${m} ${target})
      endif()
    endforeach()
  endforeach()
  set(targets "")
  foreach(m IN LISTS SKIT_MODULES_IN_ORDER)
    set(target ${layer_of_${m}})
    if(NOT target)
      continue()
    endif()
    list(APPEND targets ${target})
    foreach(d IN LISTS SKIT_DEPS_${m})
      if(layer_of_${d} AND NOT layer_of_${d} STREQUAL target)
        list(APPEND links_${target} ${layer_of_${d}})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    if(links_${target})
      list(REMOVE_DUPLICATES links_${target})
      target_link_libraries(${target} PUBLIC ${links_${target}})
    endif()
  endforeach()
endfunction()

# skit_test(NAME name SOURCES ... LIBS ...): a GoogleTest executable whose
# tests CTest lists one by one.
function(skit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SKIT_BUILD_TESTS)
    return()
  endif()
  add_executable(test_${T_NAME} ${T_SOURCES})
  target_link_libraries(test_${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${T_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SKIT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# skit_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program,
# built with the project and run by hand.
function(skit_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SKIT_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(bench_${B_NAME} ${B_SOURCES})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
