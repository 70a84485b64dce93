# Installs the build into a fresh prefix and checks the installed tree: the command-line
# program runs from there, and the desktop entry is valid and names an installed program and
# an installed icon.
#   cmake -DBUILD=<build folder> -DPREFIX=<scratch folder> -DGUI=ON|OFF -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

execute_process(COMMAND "${PREFIX}/bin/velkamorin-cli" --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "new-source")
  message(FATAL_ERROR "the installed velkamorin-cli --help gave ${rc}:\n${out}")
endif()
if(NOT GUI)
  return()
endif()

set(entry "${PREFIX}/share/applications/velkamorin.desktop")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "no desktop entry at ${entry}")
endif()
file(READ "${entry}" text)
foreach(required "Type=Application" "Exec=velkamorin" "Icon=velkamorin" "Categories=Development\;Engineering\;"
                 "Name=[^\n]+" "Comment=[^\n]+")
  if(NOT text MATCHES "\n${required}\n")
    message(FATAL_ERROR "the desktop entry has no line ${required}:\n${text}")
  endif()
endforeach()

# What the entry names is there.
foreach(installed bin/velkamorin share/icons/hicolor/scalable/apps/velkamorin.svg)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "${installed} was not installed")
  endif()
endforeach()
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/velkamorin.svg" icon)
if(NOT icon MATCHES "<svg [^>]*viewBox=" OR NOT icon MATCHES "</svg>[ \n]*$")
  message(FATAL_ERROR "the icon is not a complete scalable SVG")
endif()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out MATCHES "error|warning")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not found (Debian package desktop-file-utils): entry not validated")
endif()
