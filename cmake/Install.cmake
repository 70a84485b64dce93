# Installation (the two programs, the desktop entry and the icon) and the Debian package.
include(GNUInstallDirs)

install(TARGETS velkamorin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET velkamorin)
  install(TARGETS velkamorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkamorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velkamorin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step")
set(CPACK_PACKAGE_DESCRIPTION
    "Velkamorin converts between the STL (AWL) data-block source that declares the bit alarms of a Siemens S7 \
PLC and the alarm list of a WinCC flexible operator panel: it writes the alarm import file from one source per \
language, generates a pre-filled source for a new project, and turns an exported alarm list back into a source. \
The windows are German; velkamorin-cli runs the same operations from the command line.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velkamorin Developer <dev@velkamorin.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the runtime packages of the libraries the programs really link (Qt 6,
# the C++ runtime); stripped programs keep the package small.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
