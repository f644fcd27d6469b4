# One way to check a command-line tool: its exit status and what it says, for every tool's table.
#
#   wendrel_add_tool_test(NAME TOOL ARGS STATUS EXPECT [OUT])
#
# Adds the CTest test NAME, which runs TOOL (a path or generator expression) with ARGS, words
# separated by "|" (NONE for no argument at all, "" for one empty argument), and wants exit
# status STATUS. EXPECT is either a file that standard output must equal, or a regular expression
# for what the tool said: standard output when it succeeds, standard error when it fails. With
# OUT, standard output goes to that file (such as /dev/full) instead. A tool that fails writes
# nothing on standard output and says why in one short line (or shows its usage). The time limit
# turns a hang into a failure.
set(WENDREL_CHECK_TOOL "${CMAKE_CURRENT_LIST_DIR}/check_tool.cmake")

function(wendrel_add_tool_test name tool arguments status expect)
  set(out "")
  if(ARGC GREATER 5)
    set(out "${ARGV5}")
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} "-DTOOL=${tool}" "-DARGS=${arguments}" "-DSTATUS=${status}"
                   "-DEXPECT=${expect}" "-DOUT=${out}" -P "${WENDREL_CHECK_TOOL}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 20)
endfunction()
