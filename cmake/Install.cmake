# SPDX-License-Identifier: GPL-3.0-or-later
# Installation (the two programs, their manual pages, the command line's bash completion, the
# desktop entry with its icons, AppStream metainfo and the STL sources' MIME type, copyright and
# changelog) and the Debian package.
include(GNUInstallDirs)

# Manual pages and the changelog are installed compressed, as Debian wants them: gzip -9n
# (best compression, no name and time stamp, so the same text gives the same bytes). They are
# made when configuring: configure_file() reconfigures when a page changes, and so a build of
# just the two programs installs them too.
find_program(GZIP gzip REQUIRED)
function(velkamorin_gzip in out)
  execute_process(COMMAND "${GZIP}" -9n -c "${in}" OUTPUT_FILE "${out}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velkamorin)
configure_file(${PROJECT_SOURCE_DIR}/dist/changelog ${PROJECT_BINARY_DIR}/dist/changelog COPYONLY)
velkamorin_gzip(${PROJECT_BINARY_DIR}/dist/changelog ${PROJECT_BINARY_DIR}/dist/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${PROJECT_BINARY_DIR}/dist/changelog.gz DESTINATION ${doc_dir})

# The pages are German, the programs' language: they go to the default place and to de.
function(velkamorin_manpage program)
  set(page ${PROJECT_BINARY_DIR}/dist/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/dist/${program}.1.in ${page} @ONLY)
  velkamorin_gzip(${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
endfunction()

install(TARGETS velkamorin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
velkamorin_manpage(velkamorin-cli)
# Where bash-completion loads it on demand; it asks the program for its commands and options.
install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velkamorin-cli)
if(TARGET velkamorin)
  install(TARGETS velkamorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  velkamorin_manpage(velkamorin)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The images scripts/icons.sh renders from the SVG, for desktops and menus that take no SVG.
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/dist/icons/${size}x${size}/velkamorin.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          RENAME example.velkamorin.Velkamorin.metainfo.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/velkamorin-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME velkamorin.xml)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkamorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velkamorin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "keeps the bit alarms of an S7 data block and a WinCC flexible alarm list in step")
# The control file takes the lines as they are: each stays under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Velkamorin converts between the STL (AWL) data-block source that declares"
  "the bit alarms of a Siemens S7 PLC and the alarm list of a WinCC flexible"
  "or TIA Portal operator panel. From one source per language it writes the"
  "alarm import file of WinCC flexible or the DiscreteAlarms sheet (.xlsx)"
  "of TIA Portal; it generates a pre-filled source for a new project, turns"
  "an exported alarm list or sheet back into a source, compares the panel's"
  "list with the sources alarm by trigger bit (Abgleich), and updates the"
  "list from changed sources while keeping what only the panel has: help"
  "and info texts, field info, groups, logging and classes."
  ""
  "The windows are German; velkamorin-cli runs the same operations from the"
  "command line, with bash completion.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velkamorin Developer <dev@velkamorin.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the runtime packages of the libraries the programs really link (Qt 6,
# the C++ runtime); the window loads Qt's own German texts, which come in a package of their own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET velkamorin)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
endif()
# The sheet's libraries are loaded by name with the first sheet, so dpkg-shlibdeps does not see
# them: their packages are named here, as dpkg knows them (the file may be listed under /lib).
foreach(library XLSXWRITER MINIZIP EXPAT)
  if(VELKAMORIN_${library}_SONAME)
    get_filename_component(dir ${VELKAMORIN_${library}_FILE} DIRECTORY)
    get_filename_component(arch ${dir} NAME)
    execute_process(COMMAND dpkg-query -S "*/${arch}/${VELKAMORIN_${library}_SONAME}"
                    OUTPUT_VARIABLE owner ERROR_QUIET)
    if(owner MATCHES "^([^:, ]+)")
      list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Stripped programs keep the package small; the folders get the usual modes whatever the umask.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
