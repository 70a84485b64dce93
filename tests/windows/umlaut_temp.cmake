# SPDX-License-Identifier: GPL-3.0-or-later
# The Wine prefix's temporary folder gets a name outside ASCII, as under a Windows user named
# "Jürgen": the sheet's temporary workbook, opened by libxlsxwriter through the C library's
# narrow fopen (ANSI code page 1252 here), must still be found there.
#   -DEMULATOR=a|b|c (with "|" between its words)  -DPREFIX=the prefix's folder
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(MAKE_DIRECTORY "${PREFIX}/drive_c/Temp Jürgen")
foreach(variable TEMP TMP)
  execute_process(COMMAND ${emulator} reg add "HKCU\\Environment" /v ${variable} /d "C:\\Temp Jürgen" /f
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "reg add ${variable}: exit status ${rc}")
  endif()
endforeach()
