# SPDX-License-Identifier: MIT
# Fails while the committed document differs from what the build generated.
if(NOT EXISTS "${COMMITTED}")
  message(FATAL_ERROR "${COMMITTED} is missing; create it with:\n  cp ${GENERATED} ${COMMITTED}")
endif()
file(READ "${GENERATED}" generated)
file(READ "${COMMITTED}" committed)
if(NOT generated STREQUAL committed)
  execute_process(COMMAND diff -u "${COMMITTED}" "${GENERATED}")
  message(FATAL_ERROR "${COMMITTED} is out of date with the code; bring it up to date with:\n  cp ${GENERATED} ${COMMITTED}")
endif()
