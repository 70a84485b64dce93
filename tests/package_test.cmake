# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks its name, its files, that it depends on the Qt 6
# runtime packages and Qt's translations, never on a development package, and, when lintian is
# installed, that lintian reports no error and no warning on it.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DOUT=<scratch folder> -P package_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -G DEB -B "${OUT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs "${OUT}/*.deb")
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB gave ${rc} and ${count} packages:\n${out}")
endif()

execute_process(COMMAND dpkg-deb --field ${debs} Package Depends RESULT_VARIABLE rc OUTPUT_VARIABLE fields)
if(NOT rc EQUAL 0 OR NOT fields MATCHES "Package: velkamorin\n")
  message(FATAL_ERROR "package fields:\n${fields}")
endif()
foreach(runtime libqt6core6 libqt6gui6 libqt6widgets6 qt6-translations-l10n libxlsxwriter libminizip libexpat)
  if(NOT fields MATCHES "Depends:.*${runtime}")
    message(FATAL_ERROR "the package does not depend on ${runtime}:\n${fields}")
  endif()
endforeach()
if(fields MATCHES "-dev[ ,(\n]")
  message(FATAL_ERROR "the package depends on a development package:\n${fields}")
endif()

execute_process(COMMAND dpkg-deb --contents ${debs} OUTPUT_VARIABLE contents)
foreach(f usr/bin/velkamorin usr/bin/velkamorin-cli usr/share/applications/velkamorin.desktop
          usr/share/icons/hicolor/scalable/apps/velkamorin.svg
          usr/share/doc/velkamorin/copyright usr/share/doc/velkamorin/changelog.gz
          usr/share/man/man1/velkamorin.1.gz usr/share/man/man1/velkamorin-cli.1.gz
          usr/share/man/de/man1/velkamorin.1.gz usr/share/man/de/man1/velkamorin-cli.1.gz)
  if(NOT contents MATCHES " \\./${f}\n")
    message(FATAL_ERROR "${f} is not in the package:\n${contents}")
  endif()
endforeach()

find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(STATUS "lintian not found (Debian package lintian): package not checked")
  return()
endif()
execute_process(COMMAND "${LINTIAN}" --fail-on none --tag-display-limit 0 ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian gave ${rc}:\n${out}${err}")
endif()
message(STATUS "lintian:\n${out}")
