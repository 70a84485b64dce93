#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's screenshots: starts the real program under Xvfb, drives it with xdotool like a
# user (typing the file names, pressing the buttons) on example files that velkamorin-cli makes,
# and captures each window with ImageMagick's import into docs/.
#   scripts/screenshots.sh [BUILD]   BUILD: the build folder (default build/dev, built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xauth xdotool imagemagick fonts-dejavu-core)

# shellcheck source=scripts/install_missing.sh
source scripts/install_missing.sh

if [ -z "${VELKAMORIN_SCREENSHOTS_INNER:-}" ]; then
    install_missing "${packages[@]}"
    build="${1:-build/dev}"
    if [ ! -x "$build/src/velkamorin/velkamorin" ] || [ ! -x "$build/src/cli/velkamorin-cli" ]; then
        cmake --preset dev >/dev/null
        cmake --build --preset dev --target velkamorin velkamorin-cli
        build=build/dev
    fi
    # A private X server of its own for the whole run, gone when the script ends.
    exec env VELKAMORIN_SCREENSHOTS_INNER=1 xvfb-run -a -s "-screen 0 1800x1400x24 -nolisten tcp" "$0" "$build"
fi

build="$1"
gui="$build/src/velkamorin/velkamorin"
cli="$build/src/cli/velkamorin-cli"
# A folder with a plain name: its paths show in the windows.
work="${TMPDIR:-/tmp}/Velkamorin-Beispiel"
rm -rf "$work"
mkdir -p "$work"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Example files, made by the tool itself: a new source whose first placeholder texts get real
# alarm texts (the source is Windows-1252), and the alarm list written from it, which the
# export window reads as WinCC flexible would export it.
"$cli" new-source "$work/Anlage.AWL" --ack-hmi --ack-plc --ack-write-bit 32 --count 32 --first 101 >/dev/null
iconv -f UTF-8 -t CP1252 >"$work/texts.sed" <<'TEXTS'
s|// stoertext 0101|// Not-Halt betätigt|
s|// stoertext 0102|// Schutztür Station 1 offen|
s|// stoertext 0103|// Motorschutz Förderband 1 ausgelöst|
s|// stoertext 0104|// Druckluft zu niedrig|
s|// stoertext 0105|// Füllstand Tank 2 zu hoch|
s|// stoertext 0106|// Temperatur Schaltschrank zu hoch|
s|// stoertext 0107|// Kommunikation zum Umrichter gestört|
s|// stoertext 0108|// Lichtschranke Einlauf verschmutzt|
TEXTS
LC_ALL=C sed -i -f "$work/texts.sed" "$work/Anlage.AWL"
"$cli" import "$work/Export.txt" "$work/Anlage.AWL" >/dev/null

"$gui" &
pid=$!

window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
# Pointer and keyboard go to the window: there is no window manager to give it the focus.
click() {
    xdotool windowfocus --sync "$1" mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}
# Clicks into an edit field, replaces its text and leaves it with Enter (editing done).
typein() {
    click "$1" "$2" "$3"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 8 "$4"
    xdotool key Return
    sleep 0.3
}
capture() {
    local wid=$1 out=$2 X Y WIDTH HEIGHT
    # shellcheck disable=SC2034  # getwindowgeometry also sets SCREEN and WINDOW
    local SCREEN WINDOW
    # Away from the buttons, so that none is drawn hovered.
    xdotool mousemove 1790 1390
    sleep 0.6
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$out"
    echo "$out: $(stat -c %s "$out") bytes"
}

main=$(window Velkamorin)
xdotool windowmove --sync "$main" 0 0

# Main window: read the source, write the import file.
typein "$main" 400 87 "$work/Anlage.AWL"
click "$main" 780 87
typein "$main" 400 304 "$work/Anlage.csv"
click "$main" 780 304
capture "$main" docs/hauptfenster.png

# New-source window: name, first alarm number, acknowledge-write bit, count, both
# acknowledgements, generate.
click "$main" 350 594
new=$(window "Velkamorin AWL-Quelle Erzeugen")
xdotool windowmove --sync "$new" 900 0
typein "$new" 450 121 "$work/Neu.AWL"
typein "$new" 214 160 "201"
typein "$new" 512 297 "32"
typein "$new" 421 160 "32"
click "$new" 22 252
click "$new" 22 298
click "$new" 698 326
capture "$new" docs/neue-quelle.png

# Export window: read the exported list, take the suggestion, generate the source.
click "$main" 597 594
exp=$(window "WCC lesen")
xdotool windowmove --sync "$exp" 0 650
typein "$exp" 440 113 "$work/Export.txt"
click "$exp" 774 113
typein "$exp" 440 350 "$work/Aus_Export.AWL"
click "$exp" 774 350
capture "$exp" docs/export.png
