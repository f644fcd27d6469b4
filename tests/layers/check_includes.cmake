# Script mode: fails when a source includes a header its layer may not see.
#
#   cmake -DROOT=<tree> [-DEXPECTED=<file>] -P check_includes.cmake
#
# The arrows run one way only. The puzzle (core/) and the toolkit contract (toolkit/) stand on
# nothing: core/ includes only core/, toolkit/ only toolkit/. The game (game/) is written against
# both and includes game/, toolkit/ and core/. A back-end in platform/<name>/ fulfils the contract
# and includes its own folder and toolkit/, nothing of game/, core/ or another back-end.
# tools/, bench/ and headless/ include no test code. An include is a project header
# when it names a file next to the includer or under ROOT; anything else is a system header.
# With EXPECTED, the wrong includes found must be exactly those listed there, one
# "includer: included" a line; this checks the checker on a tree built to break every rule.

cmake_minimum_required(VERSION 3.25)

# Sets <out> to the project headers <file> includes, as paths relative to ROOT.
function(project_includes file out)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" name "${line}")
    if(EXISTS "${ROOT}/${dir}/${name}" AND NOT IS_DIRECTORY "${ROOT}/${dir}/${name}")
      set(path "${dir}/${name}")
    elseif(EXISTS "${ROOT}/${name}" AND NOT IS_DIRECTORY "${ROOT}/${name}")
      set(path "${name}")
    else()
      continue()
    endif()
    cmake_path(NORMAL_PATH path)
    list(APPEND found "${path}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/core/*" "${ROOT}/toolkit/*" "${ROOT}/game/*" "${ROOT}/platform/*"
     "${ROOT}/tools/*" "${ROOT}/bench/*" "${ROOT}/headless/*")
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|c|cc|cpp)$")
list(SORT sources)

# Sets <out> to TRUE when the layer of <file> may include <path>.
function(may_include file path out)
  set(allowed FALSE)
  if(file MATCHES "^core/")
    if(path MATCHES "^core/")
      set(allowed TRUE)
    endif()
  elseif(file MATCHES "^toolkit/")
    if(path MATCHES "^toolkit/")
      set(allowed TRUE)
    endif()
  elseif(file MATCHES "^game/")
    if(path MATCHES "^(game|toolkit|core)/")
      set(allowed TRUE)
    endif()
  elseif(file MATCHES "^(platform/[^/]+/)")
    set(own "${CMAKE_MATCH_1}")
    string(FIND "${path}" "${own}" at)
    if(at EQUAL 0 OR path MATCHES "^toolkit/")
      set(allowed TRUE)
    endif()
  elseif(NOT path MATCHES "^tests/")  # tools, bench and headless
    set(allowed TRUE)
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

set(wrong "")
foreach(file IN LISTS sources)
  project_includes("${file}" included)
  foreach(path IN LISTS included)
    may_include("${file}" "${path}" allowed)
    if(NOT allowed)
      list(APPEND wrong "${file}: ${path}")
    endif()
  endforeach()
endforeach()

if(DEFINED EXPECTED)
  file(STRINGS "${EXPECTED}" expected)
  if(NOT wrong STREQUAL expected)
    string(REPLACE ";" "\n  " wrong "${wrong}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "Wrong includes found:\n  ${wrong}\nexpected:\n  ${expected}")
  endif()
elseif(wrong)
  string(REPLACE ";" "\n  " wrong "${wrong}")
  message(FATAL_ERROR "These includes run against the layers (see docs/architecture.md):\n  ${wrong}")
endif()
