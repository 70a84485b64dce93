#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start time of velkamorin.exe under Wine on Xvfb against an empty Win32 window built the same
# way: from the start of `wine` until the window is shown on the X server, the median of RUNS.
#   bench/windows_start.sh [BUILD [RUNS]]   BUILD: the windows preset's build folder (build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VELKAMORIN_START_INNER:-}" ]; then
    build="${1:-build/windows}"
    cmake --build "$build" --target velkamorin emptywindow >/dev/null
    exec env VELKAMORIN_START_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "${2:-7}"
fi

build=$(realpath "$1")
runs=$2
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
# The Wine server lingers a few seconds after its last client, so it stays up from one run to
# the next, as on a desktop where Wine already runs.
wine wineboot --init

# Milliseconds from the start until a window of that title is viewable.
start_ms() {
    local exe=$1 title=$2 t0 pid
    t0=$(date +%s%N)
    wine "$exe" &
    pid=$!
    until xwininfo -name "$title" 2>/dev/null | grep -q IsViewable; do sleep 0.005; done
    echo $((($(date +%s%N) - t0) / 1000000))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for what in "emptywindow.exe|$build/tests/windows/emptywindow.exe|Leeres Fenster" \
            "velkamorin.exe|$build/src/win32/velkamorin.exe|Velkamorin"; do
    IFS='|' read -r name exe title <<<"$what"
    start_ms "$exe" "$title" >/dev/null  # the first start fills the caches
    times=$(for _ in $(seq "$runs"); do start_ms "$exe" "$title"; done)
    echo "$name: median $(median <<<"$times") ms of $runs starts ($(echo $times))"
done
