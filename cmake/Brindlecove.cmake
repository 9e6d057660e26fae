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
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()

# bc_add_bench(<area> SOURCES ... [LIBS ...]) -> target bench_<area>
function(bc_add_bench area)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${area} ${B_SOURCES})
  target_link_libraries(bench_${area} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
