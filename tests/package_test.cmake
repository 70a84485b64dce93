# Builds the Debian package and checks its name, its files and that it depends on the Qt 6
# runtime packages, never on a development package.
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
foreach(runtime libqt6core6 libqt6gui6 libqt6widgets6)
  if(NOT fields MATCHES "Depends:.*${runtime}")
    message(FATAL_ERROR "the package does not depend on ${runtime}:\n${fields}")
  endif()
endforeach()
if(fields MATCHES "-dev[ ,(\n]")
  message(FATAL_ERROR "the package depends on a development package:\n${fields}")
endif()

execute_process(COMMAND dpkg-deb --contents ${debs} OUTPUT_VARIABLE contents)
foreach(f usr/bin/velkamorin usr/bin/velkamorin-cli usr/share/applications/velkamorin.desktop
          usr/share/icons/hicolor/scalable/apps/velkamorin.svg)
  if(NOT contents MATCHES " \\./${f}\n")
    message(FATAL_ERROR "${f} is not in the package:\n${contents}")
  endif()
endforeach()
