# Helpers shared by every module folder.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# skit_layer(target): one static library per layer; module folders add their
# sources to it with target_sources().
function(skit_layer target)
  set(stub ${CMAKE_BINARY_DIR}/layer_stubs/${target}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Keeps the layer library non-empty when a subset is built.\n")
  endif()
  add_library(${target} STATIC ${stub})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Threads::Threads)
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
