# One way to check a command-line tool: its exit status and what it says, for every tool's table.
#
#   wendrel_tool_test(TOOL NAME ARGS STATUS EXPECT [OUT])
#
# Adds the CTest test <TOOL>.NAME (puzzle_dump.zero for puzzle-dump's test zero), which runs the
# program of the target TOOL with ARGS, words
# separated by "|" (NONE for no argument at all, "" for one empty argument), and wants exit
# status STATUS. EXPECT is either a file that standard output must equal, or a regular expression
# for what the tool said: standard output when it succeeds, standard error when it fails. With
# OUT, standard output goes to that file (such as /dev/full) instead. A tool that fails writes
# nothing on standard output and says why in one short line (or shows its usage). The time limit
# turns a hang into a failure.
set(WENDREL_CHECK_TOOL "${CMAKE_CURRENT_LIST_DIR}/check_tool.cmake")

function(wendrel_tool_test tool name arguments status expect)
  set(out "")
  if(ARGC GREATER 5)
    set(out "${ARGV5}")
  endif()
  string(REPLACE "-" "_" test "${tool}.${name}")
  add_test(NAME ${test}
           COMMAND ${CMAKE_COMMAND} "-DTOOL=$<TARGET_FILE:${tool}>" "-DARGS=${arguments}"
                   "-DSTATUS=${status}" "-DEXPECT=${expect}" "-DOUT=${out}" -P "${WENDREL_CHECK_TOOL}")
  set_tests_properties(${test} PROPERTIES TIMEOUT 20)
endfunction()
