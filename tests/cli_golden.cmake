# SPDX-License-Identifier: GPL-3.0-or-later
# One session of velkamorin-cli, compared byte for byte with the files and message lines
# kept in EXPECTED. The Linux build and the Windows build (under Wine) run the same
# session against the same bytes, so both give identical results.
#   -DCLI=program  -DEXPECTED=folder  -DWORK=scratch folder
#   -DEMULATOR=a|b|c  command prefix ("|" between its words), e.g. Wine
#   -DUPDATE=ON  writes EXPECTED from this run instead of comparing (review the diff)
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

# Runs the program with the words given; checks its exit status and that standard output
# holds exactly <step>.out.
function(step name status)
  execute_process(COMMAND ${emulator} "${CLI}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${status}")
    string(APPEND failures "${name}: exit status ${rc}, expected ${status}; standard error: ${err}\n")
  endif()
  if(UPDATE)
    file(WRITE "${EXPECTED}/${name}.out" "${out}")
  else()
    file(READ "${EXPECTED}/${name}.out" want)
    if(NOT out STREQUAL want)
      string(APPEND failures "${name}: standard output\n${out}\nexpected\n${want}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
  set(stderr "${err}" PARENT_SCOPE)
endfunction()

# The file the program wrote, byte for byte.
function(same_file written expected)
  if(NOT EXISTS "${WORK}/${written}")
    string(APPEND failures "${written}: not written\n")
  elseif(UPDATE)
    file(COPY_FILE "${WORK}/${written}" "${EXPECTED}/${expected}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${written}" "${EXPECTED}/${expected}"
                    RESULT_VARIABLE differ)
    if(differ)
      string(APPEND failures "${written}: differs from ${expected}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

step(new-source 0 new-source "Störmeldungen.AWL" --ack-hmi --ack-plc --first 101 --class Warnings)
same_file("Störmeldungen.AWL" new-source.AWL)
# The English source: the German one with its language line changed.
file(COPY "${EXPECTED}/en-US.AWL" "${EXPECTED}/Export.txt" DESTINATION "${WORK}")
file(WRITE "${WORK}/Meldungen.csv" "an earlier file, replaced\n")
step(import 0 import "Meldungen.csv" "Störmeldungen.AWL" en-US.AWL --db 120)
same_file(Meldungen.csv import.csv)

# Saved through a symbolic link, the file it points to is replaced and the link stays.
file(WRITE "${WORK}/Ziel.csv" "an earlier file, replaced\n")
file(CREATE_LINK Ziel.csv "${WORK}/Verweis.csv" SYMBOLIC)
step(import-through-link 0 import Verweis.csv "Störmeldungen.AWL" en-US.AWL --db 120)
same_file(Ziel.csv import.csv)
if(NOT IS_SYMLINK "${WORK}/Verweis.csv")
  string(APPEND failures "import-through-link: the link was replaced\n")
endif()

# A file with a second (hard) name stays one file under both names.
file(WRITE "${WORK}/Erstname.csv" "an earlier file, replaced\n")
file(CREATE_LINK "${WORK}/Erstname.csv" "${WORK}/Zweitname.csv")
step(import-hard-link 0 import Erstname.csv "Störmeldungen.AWL" en-US.AWL --db 120)
same_file(Zweitname.csv import.csv)

# Texts beyond Windows-1252 through a UTF-8 source (byte-order mark, as TIA Portal writes it):
# every character in the import file's UTF-16, and the source written again from that list
# in UTF-8 is the source read.
file(COPY "${EXPECTED}/pl-PL.AWL" DESTINATION "${WORK}")
step(import-pl 0 import Polski.csv pl-PL.AWL)
same_file(Polski.csv import-pl.csv)
step(export-pl 0 export-to-source "Zurück-pl.AWL" Polski.csv --encoding utf-8)
same_file("Zurück-pl.AWL" pl-PL.AWL)

step(analyse 0 analyse Export.txt)
step(export-to-source 0 export-to-source "Rückgelesen.AWL" Export.txt --pick-trigger 1 --pick-language en-US --ack-plc)
same_file("Rückgelesen.AWL" export-to-source.AWL)

# The panel's list with help texts, field info, groups, logging and a class of its own, a text
# corrected there, an alarm no longer in the sources and one missing: written anew from the
# sources, every alarm of both keeps what only the panel has.
file(COPY "${EXPECTED}/Panel.csv" DESTINATION "${WORK}")
step(update 0 update Aktualisiert.csv Panel.csv "Störmeldungen.AWL" en-US.AWL --db 120)
same_file(Aktualisiert.csv update.csv)

# The TIA sheet of the same sources: its rows as the sheet's parts hold them (the workbook's
# properties carry the time it was written) and as openpyxl reads them, then read back.
step(tia-sheet 0 tia-sheet "Störmeldungen.xlsx" "Störmeldungen.AWL" en-US.AWL --db 120)
if(EXISTS "${WORK}/Störmeldungen.xlsx")
  file(ARCHIVE_EXTRACT INPUT "${WORK}/Störmeldungen.xlsx" DESTINATION "${WORK}/sheet"
       PATTERNS xl/worksheets/sheet1.xml xl/sharedStrings.xml)
endif()
same_file(sheet/xl/worksheets/sheet1.xml tia-sheet-rows.xml)
same_file(sheet/xl/sharedStrings.xml tia-sheet-texts.xml)
# Debian's python3-openpyxl belongs to the system's interpreter, whatever else is on the path.
find_program(PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PYTHON3 NAMES python3 REQUIRED)
execute_process(
  COMMAND ${PYTHON3} -c [[
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1])["DiscreteAlarms"].iter_rows(values_only=True):
    print("|".join(repr(v) for v in row))
]] "${WORK}/Störmeldungen.xlsx"
  RESULT_VARIABLE rc OUTPUT_VARIABLE rows ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND failures "tia-sheet: openpyxl failed (python3-openpyxl installed?): ${err}\n")
elseif(UPDATE)
  file(WRITE "${EXPECTED}/tia-sheet.rows" "${rows}")
else()
  file(READ "${EXPECTED}/tia-sheet.rows" want)
  if(NOT rows STREQUAL want)
    string(APPEND failures "tia-sheet: openpyxl reads\n${rows}\nexpected\n${want}\n")
  endif()
endif()
step(analyse-sheet 0 analyse "Störmeldungen.xlsx")
step(sheet-to-source 0 export-to-source "Aus der Tabelle.AWL" "Störmeldungen.xlsx" --pick-language en-US)
same_file("Aus der Tabelle.AWL" sheet-to-source.AWL)

# A missing input: exit 2, the name and the program's own German words in the one line on
# standard error, whatever language the system speaks.
step(missing-input 2 analyse "Fehlt.txt")
if(NOT stderr STREQUAL "velkamorin-cli: Fehlt.txt: Datei oder Ordner nicht gefunden\n")
  string(APPEND failures "missing-input: standard error: ${stderr}\n")
endif()

# Refused outputs, with the same words on both systems: a folder, a read-only file.
file(MAKE_DIRECTORY "${WORK}/Ordner")
step(refused-folder 2 new-source Ordner)
if(NOT stderr STREQUAL "velkamorin-cli: Ordner: Ist ein Ordner\n")
  string(APPEND failures "refused-folder: standard error: ${stderr}\n")
endif()
file(WRITE "${WORK}/Schreibgeschützt.AWL" "bleibt\n")
file(CHMOD "${WORK}/Schreibgeschützt.AWL" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
step(refused-read-only 2 new-source "Schreibgeschützt.AWL")
if(NOT stderr STREQUAL "velkamorin-cli: Schreibgeschützt.AWL: Keine Berechtigung\n")
  string(APPEND failures "refused-read-only: standard error: ${stderr}\n")
endif()
file(READ "${WORK}/Schreibgeschützt.AWL" kept)
if(NOT kept STREQUAL "bleibt\n")
  string(APPEND failures "refused-read-only: the file was changed\n")
endif()

if(UPDATE)
  message(STATUS "written: ${EXPECTED}")
elseif(failures)
  message(FATAL_ERROR "${failures}")
endif()
