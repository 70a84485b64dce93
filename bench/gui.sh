#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# GUI start of the program against an empty Qt window of the same size and style, and the
# first click on "Lese AWLQuelle" against the later ones. Without a display it runs on Xvfb.
#   bench/gui.sh [--runs N] [BUILD_DIR]
# Start: CPU time (user + sys) of the process until its window is visible and it is idle,
# and the wall time until the window is visible, as the mean of N starts each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=10 build=build/dev
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        *) build=$1; shift ;;
    esac
done
build=$(cd "$build" && pwd)
prog=$build/src/velkamorin/velkamorin
work=$(mktemp -d "${TMPDIR:-/tmp}/velkamorin_gui_XXXXXX")
xpid=
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display number itself and writes it to the file once it listens.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
fi
tick=$(getconf CLK_TCK)

# Starts "$@" and waits until its window is visible; sets pid, win and t0. A start that died
# before its window showed ends the run with its messages, not a wait forever. The poll's own
# X connections can crowd the server for a moment: a client it turned away is started again.
launch() {
    local tries=0 rc
    while :; do
        : >"$work/stderr"
        t0=$(date +%s%N)
        "$@" >/dev/null 2>>"$work/stderr" &
        pid=$!
        win=
        until win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$win" ]; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.002
        done
        [ -n "$win" ] && return 0
        wait "$pid" && rc=0 || rc=$?
        tries=$((tries + 1))
        if [ "$tries" -lt 3 ] && grep -q "could not connect to display" "$work/stderr"; then continue; fi
        echo "$1 ended before its window was visible (exit status $rc):" >&2
        cat "$work/stderr" >&2
        exit 1
    done
}

# One start: prints "CPU-ms wall-ms window-id".
start() {
    local t0 t1 pid win
    launch "$@"
    t1=$(date +%s%N)
    sleep 0.5  # painted and idle
    # The scheduler's account of every thread, in nanoseconds: the clock ticks of
    # /proc/PID/stat come in 10 ms steps, each field cut down, which shrinks a 100 ms figure by
    # several per cent. The ticks stay the floor, as they also count threads already ended.
    local ns=0 f run ut st
    for f in /proc/"$pid"/task/*/schedstat; do
        read -r run _ <"$f" && ns=$((ns + run))
    done
    read -r ut st < <(cut -d ' ' -f 14,15 "/proc/$pid/stat")
    if [ $(((ut + st) * 1000000000 / tick)) -gt "$ns" ]; then ns=$(((ut + st) * 1000000000 / tick)); fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((ns + 500000) / 1000000)) $(((t1 - t0) / 1000000)) $win"
}

# The size of the program's window, for the empty one.
launch "$prog"
read -r width height < <(xwininfo -id "$win" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
kill "$pid"
wait "$pid" 2>/dev/null || true

mean() { awk -v col="$1" '{ s += $col } END { printf "%.0f", s / NR }'; }
# The same window with one line of text: what drawing any caption costs the start.
caption="Lese AWLQuelle: Störmeldungen"
for _ in $(seq "$runs"); do
    start "$prog" >>"$work/product"
    start "$build/bench/emptywindow" "$width" "$height" >>"$work/empty"
    start "$build/bench/emptywindow" "$width" "$height" "$caption" >>"$work/text"
done
pc=$(mean 1 <"$work/product") pw=$(mean 2 <"$work/product")
ec=$(mean 1 <"$work/empty") ew=$(mean 2 <"$work/empty")
tc=$(mean 1 <"$work/text") tw=$(mean 2 <"$work/text")
echo "GUI start (window ${width}x${height}, mean of $runs, the three taking turns):"
awk -v pc="$pc" -v ec="$ec" -v pw="$pw" -v ew="$ew" -v tc="$tc" -v tw="$tw" 'BEGIN {
    printf "  CPU to idle:      program %5d ms, empty window %5d ms, ratio %.2fx\n", pc, ec, pc / ec
    printf "  wall to visible:  program %5d ms, empty window %5d ms, ratio %.2fx\n", pw, ew, pw / ew
    printf "  one line of text: CPU %5d ms (%.2fx the empty window; the program %.2fx it), wall %5d ms\n", tc, tc / ec, pc / tc, tw }'

# The first click on a source of 10000 alarms against the later ones.
python3 "$here/make_inputs.py" "$build/src/cli/velkamorin-cli" "$work/in" >/dev/null
# One start knows one first click: the program is started $runs times, six clicks each, and the
# medians of the first clicks and of the later ones are compared.
for _ in $(seq "$runs"); do
    "$build/bench/firstclick" "$work/in/Quelle_de-DE.AWL" 6 2>/dev/null >>"$work/clicks"
done
echo "Lese AWLQuelle, 10000 alarms ($runs starts, six clicks each):"
awk '/^click 1:/ { f[nf++] = $3 } /^click [2-9]:/ { l[nl++] = $3 } /^last message:/ { last = $0 }
    function median(a, n,   i, j, t) {
        for (i = 1; i < n; i++) for (j = i; j > 0 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
    }
    END {
        fm = median(f, nf); lm = median(l, nl)
        printf "  first click %.1f ms, later clicks %.1f ms (medians), ratio %.2fx\n", fm, lm, fm / lm
        printf "  %s\n", last
    }' "$work/clicks"
