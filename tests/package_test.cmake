# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks its name, its files, that it depends on the Qt 6
# runtime packages and Qt's translations, never on a development package; what it installs for
# the desktop (AppStream metainfo that appstreamcli validates, with the README's screenshots; the
# icons at every size; the STL sources' MIME type as shared-mime-info and GIO read it) and for the
# shell (bash completion of commands, options, values and file names, asking the packaged
# program); that its texts and the Windows README say what the program does; and, when lintian is
# installed, that lintian reports no error and no warning on it.
#   cmake -DCPACK=<cpack> -DBUILD=<build folder> -DSOURCE=<source tree> -DOUT=<scratch folder>
#         -P package_test.cmake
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
set(sizes 16 22 24 32 48 64 128 256)
set(icons "")
foreach(size IN LISTS sizes)
  list(APPEND icons usr/share/icons/hicolor/${size}x${size}/apps/velkamorin.png)
endforeach()
set(metainfo usr/share/metainfo/example.velkamorin.Velkamorin.metainfo.xml)
foreach(f usr/bin/velkamorin usr/bin/velkamorin-cli usr/share/applications/velkamorin.desktop
          usr/share/icons/hicolor/scalable/apps/velkamorin.svg ${icons} ${metainfo}
          usr/share/mime/packages/velkamorin.xml usr/share/bash-completion/completions/velkamorin-cli
          usr/share/doc/velkamorin/copyright usr/share/doc/velkamorin/changelog.gz
          usr/share/man/man1/velkamorin.1.gz usr/share/man/man1/velkamorin-cli.1.gz
          usr/share/man/de/man1/velkamorin.1.gz usr/share/man/de/man1/velkamorin-cli.1.gz)
  if(NOT contents MATCHES " \\./${f}\n")
    message(FATAL_ERROR "${f} is not in the package:\n${contents}")
  endif()
endforeach()

set(root "${OUT}/root")
execute_process(COMMAND dpkg-deb -x ${debs} "${root}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x gave ${rc}")
endif()

# The icons: PNG images of the size their folder names (the IHDR chunk's width and height).
foreach(size IN LISTS sizes)
  file(READ "${root}/usr/share/icons/hicolor/${size}x${size}/apps/velkamorin.png" head LIMIT 24 HEX)
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" hex "${hex}")
  string(LENGTH "${hex}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(want "89504e470d0a1a0a0000000d49484452${zeros}${hex}${zeros}${hex}")
  if(NOT head STREQUAL want)
    message(FATAL_ERROR "the ${size}x${size} icon is no PNG of that size: ${head}")
  endif()
endforeach()

# AppStream: valid, with the package's version as its latest release, launching the packaged
# desktop entry, and showing the screenshots the README shows.
find_program(APPSTREAMCLI appstreamcli)
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli not found (Debian package appstream): the metainfo cannot be validated")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${root}/${metainfo}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "appstreamcli validate gave ${rc}:\n${out}")
endif()
file(READ "${root}/${metainfo}" info)
execute_process(COMMAND dpkg-deb --field ${debs} Version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT info MATCHES "<releases>[ \n]*<release version=\"${version}\"")
  message(FATAL_ERROR "the metainfo's latest release is not ${version}")
endif()
if(NOT info MATCHES "<launchable type=\"desktop-id\">velkamorin.desktop</launchable>")
  message(FATAL_ERROR "the metainfo launches no velkamorin.desktop")
endif()
file(READ "${SOURCE}/README.md" readme)
string(REGEX MATCHALL "!\\[[^]]*\\]\\(docs/[a-z-]+\\.png\\)" shown "${readme}")
string(REGEX MATCHALL "<image>https://velkamorin\\.example/docs/[a-z-]+\\.png</image>" images "${info}")
set(linux_shots "")
foreach(s IN LISTS shown)
  string(REGEX REPLACE ".*\\(docs/([a-z-]+)\\.png\\)" "\\1" name "${s}")
  if(NOT name MATCHES "-windows$")
    list(APPEND linux_shots "${name}")
  endif()
endforeach()
set(info_shots "")
foreach(i IN LISTS images)
  string(REGEX REPLACE ".*/docs/([a-z-]+)\\.png.*" "\\1" name "${i}")
  list(APPEND info_shots "${name}")
  if(NOT EXISTS "${SOURCE}/docs/${name}.png")
    message(FATAL_ERROR "the metainfo shows docs/${name}.png, which is not there")
  endif()
endforeach()
if(NOT linux_shots STREQUAL info_shots OR info_shots STREQUAL "")
  message(FATAL_ERROR "the metainfo's screenshots (${info_shots}) are not the README's (${linux_shots})")
endif()

# The MIME type as the desktop sees it: shared-mime-info's database with the package's file,
# asked through GIO. TIA Portal's *.db sources are known by their content, SQLite's *.db stay
# SQLite's.
find_program(UPDATE_MIME update-mime-database)
find_program(GIO gio)
if(NOT UPDATE_MIME OR NOT GIO)
  message(FATAL_ERROR "update-mime-database or gio not found (Debian packages shared-mime-info, libglib2.0-bin)")
endif()
set(mime "${OUT}/mime")
file(MAKE_DIRECTORY "${mime}/share/mime/packages" "${mime}/files")
file(COPY /usr/share/mime/packages/freedesktop.org.xml "${root}/usr/share/mime/packages/velkamorin.xml"
     DESTINATION "${mime}/share/mime/packages")
execute_process(COMMAND "${UPDATE_MIME}" "${mime}/share/mime" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "update-mime-database gave ${rc}:\n${out}")
endif()
file(WRITE "${mime}/files/Alarme.AWL" "DATA_BLOCK DB 92\r\nTITLE = x\r\n")
file(WRITE "${mime}/files/klein.awl" "// eine Quelle\r\nDATA_BLOCK DB 93\r\n")
execute_process(COMMAND printf "\\357\\273\\277DATA_BLOCK \"Alarme\"\\r\\n" OUTPUT_FILE "${mime}/files/Alarme.db")
execute_process(COMMAND printf "SQLite format 3\\0\\0\\0" OUTPUT_FILE "${mime}/files/Datenbank.db")
foreach(pair "Alarme.AWL=text/x-step7-awl" "klein.awl=text/x-step7-awl" "Alarme.db=text/x-step7-awl"
             "Datenbank.db=application/vnd.sqlite3")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 type)
  execute_process(COMMAND env "XDG_DATA_HOME=${mime}/share" "XDG_DATA_DIRS=${mime}/share"
                          "${GIO}" info -a standard::content-type "${mime}/files/${name}"
                  OUTPUT_VARIABLE out ERROR_QUIET)
  if(NOT out MATCHES "standard::content-type: ${type}\n")
    message(FATAL_ERROR "${name} is not ${type}:\n${out}")
  endif()
endforeach()

# Bash completion from the package, asking the packaged program: commands, their options, the
# values an option lists, and file names.
file(MAKE_DIRECTORY "${OUT}/shell")
file(WRITE "${OUT}/shell/Alarme_de.AWL" "")
file(WRITE "${OUT}/shell/Alarme_en.AWL" "")
file(WRITE "${OUT}/shell/Export.txt" "")
# complete.sh COMPLETION WORD... completes the last word ("_" stands for an empty one).
file(WRITE "${OUT}/complete.sh" [=[
source "$1"
complete -p velkamorin-cli
shift
COMP_WORDS=()
for w; do
    [[ $w == _ ]] && w=""
    COMP_WORDS+=("$w")
done
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_velkamorin_cli
printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
]=])
# "WORDS|OFFERED": the words after the program's name, and what completing the last one offers.
foreach(case "im|import"
             "_|analyse compare export-to-source import new-source tia-sheet"
             "--|--help --version"
             "tia-sheet --tia|--tia-header"
             "tia-sheet out.xlsx --tia-header _|alarm event"
             "import --q|--quiet"
             "export-to-source a.AWL Export.txt --pick-|--pick-language --pick-trigger"
             "import Alarme.csv Alarme_|Alarme_de.AWL Alarme_en.AWL"
             "compare Export.txt Alarme_de.AWL --report Exp|Export.txt"
             "import --first _|")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 words)
  list(LENGTH parts n)
  set(want "")
  if(n GREATER 1)
    list(GET parts 1 want)
  endif()
  string(REPLACE " " ";" words "${words}")
  execute_process(COMMAND env "PATH=${root}/usr/bin:$ENV{PATH}" bash "${OUT}/complete.sh"
                          "${root}/usr/share/bash-completion/completions/velkamorin-cli" velkamorin-cli ${words}
                  WORKING_DIRECTORY "${OUT}/shell" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^complete -F _velkamorin_cli velkamorin-cli\n")
    message(FATAL_ERROR "the completion is not installed for velkamorin-cli (${rc}):\n${out}${err}")
  endif()
  string(REGEX REPLACE "^complete -F _velkamorin_cli velkamorin-cli\n" "" got "${out}")
  string(STRIP "${got}" got)
  # The commands and options may grow: each one expected must be offered.
  string(REPLACE " " ";" wanted "${want}")
  string(REPLACE " " ";" offered "${got}")
  foreach(w IN LISTS wanted)
    if(NOT w IN_LIST offered)
      message(FATAL_ERROR "completing '${case}' offers '${got}', not ${w}:\n${err}")
    endif()
  endforeach()
  if(want STREQUAL "" AND NOT got STREQUAL "")
    message(FATAL_ERROR "completing '${case}' offers '${got}', expected nothing")
  endif()
endforeach()

# The package's texts say what the program does today: the description, the changelog's latest
# entry and both manual pages name the TIA sheet, the Abgleich and the update.
execute_process(COMMAND dpkg-deb --field ${debs} Description OUTPUT_VARIABLE description)
execute_process(COMMAND gzip -dc "${root}/usr/share/doc/velkamorin/changelog.gz" OUTPUT_VARIABLE changelog)
string(REGEX REPLACE "\n -- .*" "" latest "${changelog}")
execute_process(COMMAND gzip -dc "${root}/usr/share/man/man1/velkamorin-cli.1.gz" OUTPUT_VARIABLE cli_page)
execute_process(COMMAND gzip -dc "${root}/usr/share/man/man1/velkamorin.1.gz" OUTPUT_VARIABLE gui_page)
string(REPLACE "\\-" "-" cli_page "${cli_page}")
foreach(check "description|TIA Portal|Abgleich|updates"
              "latest|TIA Portal|Abgleich|update|German"
              "cli_page|\\.BI? update|\\.BI? tia-sheet|\\.BI? compare|--quiet|--encoding|Standardeingabe|Standardausgabe"
              "gui_page|TIA-Tabelle|Abgleich|Liste aktualisieren")
  string(REPLACE "|" ";" words "${check}")
  list(POP_FRONT words text)
  foreach(w IN LISTS words)
    if(NOT "${${text}}" MATCHES "${w}")
      message(FATAL_ERROR "${text} does not name ${w}:\n${${text}}")
    endif()
  endforeach()
endforeach()

# The Windows zip's README: UTF-8 with byte-order mark and CR LF line ends, as Notepad shows it,
# naming the Abgleich and the update with their commands.
file(READ "${SOURCE}/dist/README-windows.txt" bom LIMIT 3 HEX)
if(NOT bom STREQUAL "efbbbf")
  message(FATAL_ERROR "dist/README-windows.txt does not start with UTF-8's byte-order mark")
endif()
# The bytes as hex, a blank before each: " 0a" is an LF, " 0d 0a" a CR LF (a text read drops CRs).
file(READ "${SOURCE}/dist/README-windows.txt" windows_hex HEX)
string(REGEX REPLACE "(..)" " \\1" windows_hex "${windows_hex}")
string(REGEX MATCHALL " 0a" lf "${windows_hex}")
string(REGEX MATCHALL " 0d 0a" crlf "${windows_hex}")
list(LENGTH lf lf)
list(LENGTH crlf crlf)
if(lf EQUAL 0 OR NOT lf EQUAL crlf OR NOT windows_hex MATCHES " 0d 0a$")
  message(FATAL_ERROR "dist/README-windows.txt: ${lf} line ends, ${crlf} of them CR LF")
endif()
file(READ "${SOURCE}/dist/README-windows.txt" windows_text)
foreach(w "Abgleich" "velkamorin-cli compare " "Liste aktualisieren" "velkamorin-cli update ")
  if(NOT windows_text MATCHES "${w}")
    message(FATAL_ERROR "dist/README-windows.txt does not name ${w}")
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
