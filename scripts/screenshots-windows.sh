#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's screenshots of velkamorin.exe: the Windows build under Wine on Xvfb, driven like
# a user by the Windows tests' driver (clicks at the controls, keys into the fields) on example
# files that velkamorin-cli.exe makes, each window captured with ImageMagick's import into docs/.
#   scripts/screenshots-windows.sh [BUILD]   BUILD: the windows preset's build folder (default
#                                            build/windows, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xauth imagemagick wine wine64 g++-mingw-w64-x86-64-posix cmake ninja-build)

# shellcheck source=scripts/install_missing.sh
source scripts/install_missing.sh

if [ -z "${VELKAMORIN_SCREENSHOTS_INNER:-}" ]; then
    install_missing "${packages[@]}"
    build="${1:-build/windows}"
    if [ ! -f "$build/src/win32/velkamorin.exe" ] || [ ! -f "$build/tests/windows/drive.exe" ]; then
        cmake --preset windows >/dev/null
        cmake --build --preset windows --target velkamorin velkamorin-cli drive
        build=build/windows
    fi
    exec env VELKAMORIN_SCREENSHOTS_INNER=1 xvfb-run -a -s "-screen 0 1800x1400x24 -nolisten tcp" "$0" "$build"
fi

build=$(realpath "$1")
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
gui="$build/src/win32/velkamorin.exe"
cli="$build/src/cli/velkamorin-cli.exe"
drive="$build/tests/windows/drive.exe"
wine wineboot --init
# A folder on drive C: its Windows paths show in the windows.
work="$WINEPREFIX/drive_c/Velkamorin-Beispiel"
win='C:\Velkamorin-Beispiel'
rm -rf "$work"
mkdir -p "$work"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# The example files of the Linux screenshots: a new source whose first placeholder texts get
# real alarm texts (the source is Windows-1252), and the alarm list written from it.
wine "$cli" new-source Anlage.AWL --ack-hmi --ack-plc --ack-write-bit 32 --count 32 --first 101 >/dev/null
iconv -f UTF-8 -t CP1252 >texts.sed <<'TEXTS'
s|// stoertext 0101|// Not-Halt betätigt|
s|// stoertext 0102|// Schutztür Station 1 offen|
s|// stoertext 0103|// Motorschutz Förderband 1 ausgelöst|
s|// stoertext 0104|// Druckluft zu niedrig|
s|// stoertext 0105|// Füllstand Tank 2 zu hoch|
s|// stoertext 0106|// Temperatur Schaltschrank zu hoch|
s|// stoertext 0107|// Kommunikation zum Umrichter gestört|
s|// stoertext 0108|// Lichtschranke Einlauf verschmutzt|
TEXTS
LC_ALL=C sed -i -f texts.sed Anlage.AWL
wine "$cli" import Export.txt Anlage.AWL >/dev/null

wine "$gui" &
pid=$!

drive() { wine "$drive" "$@"; }
# Clicks into a field, replaces its text and leaves it with Return (editing done).
typein() { echo click "$1" key Home key shift+End type "$2" key Return; }
capture() {
    local id
    id=$(xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t || ($2 " " $3 == t) || ($2 " " $3 " " $4 == t) { print $1; exit }')
    import -window "$id" +repage -strip "$2"
    echo "$2: $(stat -c %s "$2") bytes"
}
cd - >/dev/null

# Main window: read the source, write the import file. Then the pointer to the heading, so
# that no button is drawn hovered.
# shellcheck disable=SC2046
drive window Velkamorin $(typein AWL_Quelle_Name_Edit "$win\\Anlage.AWL") click LeseAWLQuelle_Button \
    $(typein WinFlex_AlarmsName_Edit "$win\\Anlage.csv") click Schreibe_WinCCF_Button file "$win\\Anlage.csv" \
    click Label1
capture Velkamorin docs/hauptfenster-windows.png

# New-source window: name, first alarm number, acknowledge-write bit, count, both
# acknowledgements, generate.
# shellcheck disable=SC2046
drive window Velkamorin click Erzeuge_neue_AWLQuelle_Button window "Velkamorin AWL-Quelle Erzeugen" \
    $(typein AWL_Name_Edit "$win\\Neu.AWL") $(typein Edit_Meldenummer 201) $(typein QuittierbitSchreiben_Edit 32) \
    $(typein MeldeAnzahl_Edit 32) click Ack_hmi_Checkbox click Ack_plc_Checkbox click AWL_Gen_Strt_Button \
    file "$win\\Neu.AWL" click Label1
capture "Velkamorin AWL-Quelle Erzeugen" docs/neue-quelle-windows.png
drive window "Velkamorin AWL-Quelle Erzeugen" key Escape hidden

# Export window: read the exported list, take the suggestion, generate the source.
# shellcheck disable=SC2046
drive window Velkamorin click Wcc_zu_AWL window "WCC lesen" \
    $(typein WinFlex_AlarmsName_Edit "$win\\Export.txt") click WinFlex_lesen \
    $(typein AWL_Name_Edit "$win\\Aus_Export.AWL") click AWL_Gen_Strt_Button file "$win\\Aus_Export.AWL" click Label1
capture "WCC lesen" docs/export-windows.png
