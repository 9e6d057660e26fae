# SPDX-License-Identifier: MIT
# Small helpers so every test carries exactly one label and every benchmark
# is a bench_<area> target.

# bc_add_test(<name> LABEL unit|integration|e2e SOURCES ... [LIBS ...] [TIMEOUT s])
function(bc_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL MATCHES "^(unit|integration|e2e)$")
    message(FATAL_ERROR "bc_add_test(${name}): LABEL must be unit, integration or e2e")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  # The server program keeps game rooms in its data folder: a test's own,
  # never the user's, and never another test's (its rooms would come back
  # there). A modification, so a test's own ENVIRONMENT does not undo it.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "BRINDLECOVE_DATA_DIR=set:${CMAKE_CURRENT_BINARY_DIR}/${name}-data")
endfunction()

# bc_add_bench(<area> SOURCES ... [LIBS ...]) -> target bench_<area>
function(bc_add_bench area)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${area} ${B_SOURCES})
  target_include_directories(bench_${area} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_${area} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Adds every direct subfolder of the current source folder that has a
# CMakeLists.txt, so modules written by different people never edit a shared list.
# CONFIGURE_DEPENDS: a new folder is its own commit and edits no CMake file
# that would make the build configure again; the build checks the listing.
macro(bc_add_subfolders)
  file(GLOB _bc_children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _bc_children)
  foreach(_bc_child ${_bc_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_bc_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_bc_child}/CMakeLists.txt)
      add_subdirectory(${_bc_child})
    endif()
  endforeach()
endmacro()

# Every library sees the repository root, so includes read "engine/core/object.hpp".
function(bc_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# bc_add_fuzzer(<name> SOURCES ... [LIBS ...]) -> target fuzz_<name>.
# Only built in the clang fuzzing configuration (scripts/fuzz, BC_FUZZ=ON); in
# the normal build it registers a ctest test that runs that fuzzer for a
# bounded time, so CI fuzzes every parser on every run.
function(bc_add_fuzzer name)
  cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  if(BC_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  elseif(BC_BUILD_TESTS)
    # The fuzzers share one build directory: fuzz_build (bc_add_fuzz_build)
    # builds them all in one parallel run first, then they fuzz side by side.
    set_property(GLOBAL APPEND PROPERTY BC_FUZZERS ${name})
    # The clang build, corpus and crash inputs live in this build folder.
    add_test(NAME fuzz_${name}
             COMMAND ${CMAKE_COMMAND} -E env BC_FUZZ_PREBUILT=1 FUZZ_BUILD_DIR=${PROJECT_BINARY_DIR}/fuzz-clang
                     ${PROJECT_SOURCE_DIR}/scripts/fuzz ${name} ${F_SECONDS})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS unit TIMEOUT 900 FIXTURES_REQUIRED fuzz_targets)
  endif()
endfunction()

# After every bc_add_fuzzer: the test that builds all fuzzers for the fuzz tests.
function(bc_add_fuzz_build)
  get_property(fuzzers GLOBAL PROPERTY BC_FUZZERS)
  if(fuzzers AND BC_BUILD_TESTS AND NOT BC_FUZZ)
    add_test(NAME fuzz_build
             COMMAND ${CMAKE_COMMAND} -E env FUZZ_BUILD_DIR=${PROJECT_BINARY_DIR}/fuzz-clang
                     "FUZZ_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
                     ${PROJECT_SOURCE_DIR}/scripts/fuzz --build ${fuzzers})
    set_tests_properties(fuzz_build PROPERTIES LABELS unit TIMEOUT 1800 FIXTURES_SETUP fuzz_targets)
  endif()
endfunction()

# bc_add_generated_doc(<file.md> <generator target>)
# Docs that describe the code are written by a program from the code itself:
# the build writes <build>/docs/<file.md> (the generator prints it on stdout),
# and the test docs_<file>_current fails while the committed docs/<file.md>
# differs, saying which command brings it up to date.
function(bc_add_generated_doc file generator)
  string(REGEX REPLACE "\\.md$" "" stem "${file}")
  string(REPLACE "-" "_" stem "${stem}")
  set(out "${PROJECT_BINARY_DIR}/docs/${file}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/docs"
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:${generator}> -DOUT=${out}
            -P "${PROJECT_SOURCE_DIR}/cmake/write_generated_doc.cmake"
    DEPENDS ${generator} "${PROJECT_SOURCE_DIR}/cmake/write_generated_doc.cmake"
    COMMENT "Writing docs/${file}")
  add_custom_target(doc_${stem} ALL DEPENDS "${out}")
  add_test(NAME docs_${stem}_current
           COMMAND ${CMAKE_COMMAND} -DGENERATED=${out} -DCOMMITTED=${PROJECT_SOURCE_DIR}/docs/${file}
                   -P "${PROJECT_SOURCE_DIR}/cmake/compare_generated_doc.cmake")
  set_tests_properties(docs_${stem}_current PROPERTIES LABELS unit TIMEOUT 60)
endfunction()
