# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when src/ uses an upper-case name that docs/code-glossary.md does not list, and names
# each one with the first file that uses it. The rule (CONTRIBUTING.md): a name of two or more
# characters made of capitals, digits and underscores, in code (comments and string and
# character literals do not count), must stand in the first column of a glossary table, in the
# line of plain words or in the line of names from outside ("PREFIX*" takes every name so
# beginning).
#   cmake -DROOT=<source tree> -P check_glossary.cmake

cmake_minimum_required(VERSION 3.25)
set(glossary ${ROOT}/docs/code-glossary.md)
if(NOT EXISTS ${glossary})
  message(FATAL_ERROR "${glossary} is missing")
endif()

set(known "")
set(prefixes "")
file(STRINGS ${glossary} lines ENCODING UTF-8)
foreach(line IN LISTS lines)
  set(cell "")
  if(line MATCHES "^\\|([^|]*)\\|")
    set(cell "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^(Plain words|Names from outside):(.*)$")
    set(cell "${CMAKE_MATCH_2}")
  endif()
  string(REGEX MATCHALL "`[A-Z0-9_]+\\*?`" names "${cell}")
  foreach(name IN LISTS names)
    string(REPLACE "`" "" name "${name}")
    if(name MATCHES "^(.*)\\*$")
      list(APPEND prefixes "${CMAKE_MATCH_1}")
    else()
      list(APPEND known "${name}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT sources)
set(missing "")
set(report "")
foreach(source IN LISTS sources)
  file(READ ${source} code)
  # Literals first, in one pass, so that "//" in a text and a quote in a comment are taken right.
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'|//[^\n]*" " " code "${code}")
  string(REGEX MATCHALL "[A-Za-z0-9_]+" words "${code}")
  list(FILTER words INCLUDE REGEX "^[A-Z][A-Z0-9_]+$")
  list(REMOVE_DUPLICATES words)
  foreach(word IN LISTS words)
    if(word IN_LIST known OR word IN_LIST missing)
      continue()
    endif()
    set(outside FALSE)
    foreach(prefix IN LISTS prefixes)
      string(FIND "${word}" "${prefix}" at)
      if(at EQUAL 0)
        set(outside TRUE)
        break()
      endif()
    endforeach()
    if(NOT outside)
      list(APPEND missing ${word})
      file(RELATIVE_PATH where ${ROOT} ${source})
      string(APPEND report "  ${word}  (${where})\n")
    endif()
  endforeach()
endforeach()

if(missing)
  list(LENGTH missing count)
  message(FATAL_ERROR "${count} upper-case names in src/ are missing from docs/code-glossary.md:\n${report}"
                      "Give each a line there (CONTRIBUTING.md says how).")
endif()
