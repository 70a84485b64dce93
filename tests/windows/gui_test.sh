#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velkamorin.exe under Wine on a private X server, driven like a user: the driver clicks at
# the controls' places, types into the focused field and picks rows of the dropped-down
# lists. What the windows write must be the bytes the command-line program writes.
#   gui_test.sh WINEPREFIX VELKAMORIN_EXE DRIVE_EXE CLI_EXE GOLDEN_DIR WORK_DIR
set -euo pipefail

if [ -z "${VELKAMORIN_GUI_TEST_INNER:-}" ]; then
    exec env VELKAMORIN_GUI_TEST_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

prefix=$1 gui=$2 drive=$3 cli=$4 golden=$5 work=$6
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
rm -rf "$work"
mkdir -p "$work"
cd "$work"

pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

failures=0
same() {
    if cmp -s "$1" "$2"; then
        echo "same bytes: $1"
    else
        echo "FAILED: $1 differs from $2"
        failures=$((failures + 1))
    fi
}
drive() { wine "$drive" "$@"; }
# The display's DPI: Wine takes it when its server starts.
dpi() {
    if [ "$1" = 96 ]; then
        wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
    else
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    fi
    wineserver -w
}
# Waits for the program to end after ENDE.
ended() {
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAILED: the program still runs after ENDE"
        failures=$((failures + 1))
    fi
    pid=
}
# Replaces the text of a field as a user does: click into it, select it all, type.
retype() { echo click "$1" key Home key shift+End type "$2"; }

# The inputs: the sources the command-line test reads, and an export with two trigger tags
# (alarms 17 to 32 moved to a second tag, of a long name) in two languages.
long=PT_Warnungen_der_Foerderanlage_Halle_Nord_Linie_3_Station_17
longpath=C:/Projekte/Anlage_Nord/Halle_3/Linie_17/Station_4/Steuerung/Quellen/Meldungen/Stoermeldungen_der_Foerderanlage_Stand_2026.AWL
cp "$golden/new-source.AWL" "Störmeldungen.AWL"
cp "$golden/en-US.AWL" en-US.AWL
iconv -f UTF-16LE -t UTF-8 "$golden/Export.txt" |
    awk -F'\t' -v long="$long" 'BEGIN { OFS = "\t" }
        $1 == "\"D\"" { n = substr($2, 2, length($2) - 2); b = substr($5, 2, length($5) - 2)
                        if (n + 0 > 16) { $4 = "\"" long "\""; $5 = "\"" (b - 16) "\"" } } { print }' |
    iconv -f UTF-8 -t UTF-16LE >Zwei.txt
wine "$cli" export-to-source Erwartet.AWL Zwei.txt --pick-trigger 2 --pick-language 2 >/dev/null
wine "$cli" export-to-source Erwartet-utf8.AWL Zwei.txt --pick-trigger 2 --pick-language 2 --encoding utf-8 \
    >/dev/null
# The panel's list with help texts in both languages, and the command-line program's update of
# it from the two sources the main window reads.
iconv -f UTF-16LE -t UTF-8 "$golden/import.csv" |
    awk -F'\t' 'BEGIN { OFS = "\t" }
        $1 == "\"D\"" { n = substr($2, 2, length($2) - 2); $14 = "\"de-DE=Hilfe " n "\""; $17 = "\"en-US=help " n "\"" }
        { print }' |
    iconv -f UTF-8 -t UTF-16LE >Hilfe.txt
wine "$cli" update Erwartet-aktualisiert.csv Hilfe.txt Störmeldungen.AWL en-US.AWL >/dev/null
# The new source in UTF-8: the golden one's characters, after the byte-order mark.
{ printf '\357\273\277'; iconv -f WINDOWS-1252 -t UTF-8 "$golden/new-source.AWL"; } >Neu-erwartet-utf8.AWL

dpi 96
wine "$gui" &
pid=$!

# Main window: a long name shows whole over the feedback line; a missing source, read with
# Alt+L, is a message box titled with the program's name that says so in the program's own
# German words, whatever Wine's language; then both sources read (fields filled in yellow), two
# lines of the message list copied with Ctrl+C, the trigger DB given, the import file written.
# shellcheck disable=SC2046
drive window Velkamorin \
    $(retype AWL_Quelle_Name_Edit "$longpath") hover Feedback_1 tip "$longpath" \
    $(retype AWL_Quelle_Name_Edit Fehlt.AWL) key alt+L \
    message Velkamorin "Fehlt.AWL: Datei oder Ordner nicht gefunden" \
    $(retype AWL_Quelle_Name_Edit Störmeldungen.AWL) text AWL_Quelle_Name_Edit Störmeldungen.AWL \
    click LeseAWLQuelle_Button text Feedback_1 "AWL-Quelle gelesen : 16 Meldungen" \
    colour Edit_Meldenummer FFFF00 text Edit_Meldenummer 101 \
    $(retype AWL_Quelle_Name_Edit en-US.AWL) click LeseAWLQuelle_Button \
    row ListBox1 -4 key shift+Down key shift+Down key ctrl+C copied ListBox1 -4 -3 -2 \
    $(retype TriggerDB_Nr_Edit 120) \
    $(retype WinFlex_AlarmsName_Edit Meldungen.csv) click Schreibe_WinCCF_Button file Meldungen.csv
same Meldungen.csv "$golden/import.csv"

# New-source window: Return in a field is editing done (a count that is no multiple of 16 is
# corrected, in red), leaving a field too (a first number the generator would refuse turns
# red); the check boxes clicked; a refused DB-Nr turns normal once the source is written with
# it corrected; then the same source again in the encoding clicked in the dropped-down list
# beside the name; Escape closes the window.
# shellcheck disable=SC2046
drive window Velkamorin click Erzeuge_neue_AWLQuelle_Button window "Velkamorin AWL-Quelle Erzeugen" \
    $(retype AWL_Name_Edit Neu.AWL) click Ack_hmi_Checkbox click Ack_plc_Checkbox \
    $(retype MeldeAnzahl_Edit 20) key Return text MeldeAnzahl_Edit 16 colour MeldeAnzahl_Edit FF0000 \
    colour Feedback_1 FF0000 \
    $(retype Edit_Meldenummer 0) click Meldeklasse_Edit colour Edit_Meldenummer FF0000 \
    text Feedback_1 "Meldenummer (Anfang) »0«: Integer-Zahl 1 .. 2147483647 erforderlich" \
    $(retype Edit_Meldenummer 101) click Meldeklasse_Edit colour Edit_Meldenummer 00FFFF \
    $(retype Meldeklasse_Edit Warnings) $(retype TriggerDB_Nr_Edit -1) click AWL_Gen_Strt_Button \
    colour TriggerDB_Nr_Edit FF0000 $(retype TriggerDB_Nr_Edit 92) click AWL_Gen_Strt_Button file Neu.AWL \
    colour TriggerDB_Nr_Edit FFFFFF \
    text Kodierung_ComboBox "Windows-1252 (STEP 7)" click Kodierung_ComboBox pick Kodierung_ComboBox 1 \
    text Kodierung_ComboBox "UTF-8 (TIA Portal)" text Feedback_1 "Kodierung der AWL-Quelle: UTF-8 (TIA Portal)" \
    colour Feedback_1 00FFFF \
    $(retype AWL_Name_Edit Neu-utf8.AWL) click AWL_Gen_Strt_Button file Neu-utf8.AWL key Escape hidden
same Neu.AWL "$golden/new-source.AWL"
same Neu-utf8.AWL Neu-erwartet-utf8.AWL

# Export window: it opens without its two pick lists; the export chosen in the system's Open
# dialog (F4 in the field, which offers lists first) and read with Tab to the button beside and
# Return on it; then the second trigger tag (its rows wider than the field, for its long name)
# and the second language clicked in the dropped-down lists, the new source's name given in the
# Save dialog (a double click on the field) and the source generated, in aqua, the trigger
# list's button yellow for the other tag; a right click on the last line and "Kopieren" copy that
# line, not the one selected before; then again in UTF-8 clicked in the list beside the name;
# Escape closes the window.
# shellcheck disable=SC2046
drive window Velkamorin click Wcc_zu_AWL window "WCC lesen" invisible ComboBox1 invisible Land_ComboBox \
    click WinFlex_AlarmsName_Edit key F4 filters "Alarmlisten (*.csv *.txt)|TIA-Tabellen (*.xlsx)|Alle Dateien (*)" \
    answer Zwei.txt key Tab key Return \
    click Trigger_OpenCombo wider ComboBox1 pick ComboBox1 2 text ComboBox1 "$long" \
    click Sprache_OpenCombo pick Land_ComboBox 2 text Land_ComboBox en-US \
    dclick AWL_Name_Edit filters "AWL-Quellen (*.AWL *.awl *.db)|Alle Dateien (*)" answer Rückgelesen.AWL \
    click AWL_Gen_Strt_Button file Rückgelesen.AWL text Feedback_1 "AWL-Quelle erzeugt" colour Feedback_1 00FFFF \
    colour Trigger_OpenCombo FFFF00 \
    row ListBox1 -3 rclick ListBox1 -1 menu 1 copied ListBox1 -1 \
    click Kodierung_ComboBox pick Kodierung_ComboBox 1 text Kodierung_ComboBox "UTF-8 (TIA Portal)" \
    $(retype AWL_Name_Edit Rückgelesen-utf8.AWL) click AWL_Gen_Strt_Button file Rückgelesen-utf8.AWL \
    key Escape hidden
same Rückgelesen.AWL Erwartet.AWL
same Rückgelesen-utf8.AWL Erwartet-utf8.AWL

# "Liste aktualisieren" beside "Abgleich mit AWL-Quellen": the list with help texts read in the
# export window against the sources read in the main window above; the update named in the
# system's Save dialog, which offers the import file first and the sheet in both layouts. The file
# is the command-line program's update, help texts kept.
# shellcheck disable=SC2046
drive window Velkamorin click Wcc_zu_AWL window "WCC lesen" \
    $(retype WinFlex_AlarmsName_Edit Hilfe.txt) click WinFlex_lesen \
    text Feedback_1 "WinCC flexible Exportdatei gelesen : 16 Meldungen" \
    click Aktualisieren_Button \
    filters "Importdatei für WinCC flexible (*.csv *.txt)|TIA-Tabelle, Spalten »Event text« (*.xlsx)|TIA-Tabelle bis V15.1, Spalten »Alarm text« (*.xlsx)" \
    answer Aktualisiert.csv file Aktualisiert.csv \
    text Feedback_1 "Alarmliste aktualisiert: 16 Meldungen geschrieben (0 neu, 0 geändert, 16 unverändert)" \
    colour Feedback_1 00FFFF key Escape hidden
same Aktualisiert.csv Erwartet-aktualisiert.csv

# ENDE closes the main window and ends the program.
drive window Velkamorin client 875 618 size Ende_Button 90 32 click Ende_Button
ended

# A list given at start opens the export window with it, ready to read.
wine "$gui" Zwei.txt &
pid=$!
drive window "WCC lesen" text WinFlex_AlarmsName_Edit Zwei.txt click WinFlex_lesen \
    text Feedback_1 "WinCC flexible Exportdatei gelesen : 32 Meldungen" key Escape hidden \
    window Velkamorin click Ende_Button
ended

# Without a console, --version answers in a message box titled with the program's name, exit 0;
# a mistake on the command line is one too, exit 2.
for run in "--version 0" "--Version 2"; do
    read -r arg want <<<"$run"
    wine "$gui" "$arg" &
    pid=$!
    drive dialog Velkamorin
    status=0
    wait "$pid" || status=$?
    pid=
    if [ "$status" != "$want" ]; then
        echo "FAILED: velkamorin.exe $arg ended with $status, expected $want"
        failures=$((failures + 1))
    fi
done

# At 150 % the program lays itself out at 144 dpi (it declares itself DPI-aware): the window,
# its controls and its fonts grow by half. A source given at start stands in the source field.
dpi 144
wine "$gui" Störmeldungen.AWL &
pid=$!
drive window Velkamorin client 1313 927 size Ende_Button 135 48 size AWL_Quelle_Name_Edit 846 36 \
    text AWL_Quelle_Name_Edit Störmeldungen.AWL click Ende_Button
ended
dpi 96
[ "$failures" -eq 0 ]
