# Runs render-board with ARGS (words separated by "|") and checks its exit status, and that
# MESSAGE (a regular expression) matches what it wrote: standard error, or standard output for
# status 0. With OUT, standard output goes to that file (such as /dev/full) instead. A refusal
# is one short line on standard error and nothing on standard output.
string(REPLACE "|" ";" arguments "${ARGS}")
if(OUT)
  execute_process(COMMAND "${RENDER_BOARD}" ${arguments} RESULT_VARIABLE status
                  OUTPUT_FILE "${OUT}" ERROR_VARIABLE err)
  set(out "")
else()
  execute_process(COMMAND "${RENDER_BOARD}" ${arguments} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()

set(what "render-board ${ARGS}")
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "${what} exited with ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(STATUS EQUAL 0)
  set(said "${out}")
else()
  set(said "${err}")
  if(NOT out STREQUAL "" AND NOT out MATCHES "^title ")
    message(FATAL_ERROR "${what} failed but printed to stdout:\n${out}")
  endif()
  string(LENGTH "${err}" length)
  if(length GREATER 200 OR NOT err MATCHES "^[^\n]*\n$")
    message(FATAL_ERROR "${what} should say what is wrong in one short line, not:\n${err}")
  endif()
endif()
string(STRIP "${said}" said)
if(NOT said MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${what} wrote\n${said}\nwhich does not match\n${MESSAGE}")
endif()
