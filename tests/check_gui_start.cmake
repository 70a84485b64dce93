# SPDX-License-Identifier: GPL-3.0-or-later
# The window program's command line: --help and --version answer in German without a display
# (Qt would abort without one), exit 0; a mistake is named on standard error in two lines, exit 2.
#   cmake -DGUI=<velkamorin> -DVERSION=<version> -P check_gui_start.cmake
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
set(ENV{QT_QPA_PLATFORM} "xcb")

function(expect args status out_pattern err_pattern)
  execute_process(COMMAND ${GUI} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "velkamorin ${args}: exit status ${rc}, expected ${status}\n${out}${err}")
  endif()
  if(NOT out MATCHES "${out_pattern}")
    message(FATAL_ERROR "velkamorin ${args}: standard output\n${out}")
  endif()
  if(NOT err MATCHES "${err_pattern}")
    message(FATAL_ERROR "velkamorin ${args}: standard error\n${err}")
  endif()
endfunction()

string(REPLACE "." "\\." version "${VERSION}")
set(version_text "^velkamorin ${version}\nCopyright \\(C\\) [0-9]+ [^\n]+\nLizenz GPLv3\\+: GNU GPL [^\n]+\n[^\n]+\nEs gibt KEINE GARANTIE[^\n]+\n$")
expect("--version" 0 "${version_text}" "^$")
expect("--help" 0 "^Aufruf: velkamorin \\[DATEI\\]\n.*\n  --version  zeigt die Version und endet\n" "^$")
# Asked for after a file or one of Qt's options: answered all the same.
expect("-platform;xcb;Meldungen.AWL;-h" 0 "^Aufruf: velkamorin" "^$")
set(ENV{QT_QPA_PLATFORM} "offscreen")
expect("--bogus" 2 "^$" "velkamorin: unbekannte Option »--bogus«\n»velkamorin --help« zeigt den Aufruf\\.\n$")
expect("a.AWL;b.AWL" 2 "^$" "velkamorin: nur eine Datei, nicht auch »b\\.AWL«\n»velkamorin --help« zeigt den Aufruf\\.\n$")
