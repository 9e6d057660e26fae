# SPDX-License-Identifier: MIT
# Runs GENERATOR and writes its output to OUT; a failing generator fails the build.
execute_process(COMMAND "${GENERATOR}" OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${rc}): ${err}")
endif()
file(WRITE "${OUT}" "${text}")
