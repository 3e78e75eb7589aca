# Helpers every component's CMakeLists uses.

include(${CMAKE_CURRENT_LIST_DIR}/KvResources.cmake)

# A shared library of the platform layer: libkv<name>.so in the program directory.
function(kv_platform_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# A module of the suite: a shared object with a fixed file name (wavepen.so, gain.afx, fxinv.eff).
# FILE gives the whole file name; RESOURCES lists the module's resource table sources (res/*.cpp).
function(kv_module name)
  cmake_parse_arguments(A "" "FILE" "SOURCES;LIBS;RESOURCES" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_FILE)
    string(REGEX MATCH "\\.[^.]+$" ext "${A_FILE}")
    string(REGEX REPLACE "\\.[^.]+$" "" base "${A_FILE}")
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${ext}")
  endif()
  if(A_RESOURCES AND COMMAND kv_add_resources)
    kv_add_resources(${name} ${A_RESOURCES})
  endif()
endfunction()

# A GoogleTest program; its cases are discovered when CTest runs.
function(kv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE KV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KV_FUZZ_SEED_DIR="${CMAKE_BINARY_DIR}/fuzz-seeds")
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# Where tests write the seed corpus of a fuzzer: ${KV_FUZZ_SEED_DIR}/<fuzzer name>/.
set(KV_FUZZ_SEED_DIR ${CMAKE_BINARY_DIR}/fuzz-seeds)

# A libFuzzer target fuzz_<name>; scripts/run-fuzzers.sh runs it on the seeds the tests wrote.
function(kv_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${A_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Makes a program depend on every effect module (each folder of effects/ but common) and on the
# slider their dialogs use: the tests and benchmarks that load them from the program directory.
function(kv_depend_on_effect_modules target)
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/effects/*)
  foreach(dir IN LISTS dirs)
    get_filename_component(leaf ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT leaf STREQUAL "common")
      add_dependencies(${target} ${leaf})
    endif()
  endforeach()
  add_dependencies(${target} glidebar)
endfunction()
