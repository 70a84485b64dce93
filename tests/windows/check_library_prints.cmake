# SPDX-License-Identifier: GPL-3.0-or-later
# Runs library_prints (-DPROGRAM, under -DEMULATOR, "|" between its words): one German file error on
# standard output, and on standard error only what the program wrote after the failed call.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}")
endif()
if(NOT out MATCHES "^Temporäre Arbeitsmappe fehlt/Arbeitsmappe\\.xlsx: nicht angelegt: [^\n]+\n$")
  message(FATAL_ERROR "standard output: ${out}")
endif()
if(NOT err STREQUAL "danach\n")
  message(FATAL_ERROR "standard error: ${err}")
endif()
