#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times each road of velkamorin-cli at capacity as a whole process against a streaming
# iconv(3) program (bench/baseline.c) that reads the same bytes in 64 KiB blocks and writes
# an output of the product's size, the two taking turns in rounds of hyperfine runs; prints
# CPU time (user + sys, the median of the rounds), the ratio, and peak memory against the
# streaming floor's and against the floor of a program that holds its whole input (converted
# to UTF-8) before it writes, as every road must whose output depends on all of its input.
#   bench/roads.sh [--runs N] [--save DIR] [--compare DIR] [BUILD_DIR]
# --save keeps every output, standard output, standard error and exit status of the
# roads in DIR; --compare checks them byte for byte against a DIR saved earlier.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=10 save='' compare='' build=build/dev
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --save) save=$2; shift 2 ;;
        --compare) compare=$2; shift 2 ;;
        *) build=$1; shift ;;
    esac
done
cli=$(cd "$build" && pwd)/src/cli/velkamorin-cli
[ -x "$cli" ] || { echo "roads.sh: $cli fehlt (zuerst bauen)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/velkamorin_roads_XXXXXX")
trap 'rm -rf "$work"' EXIT
in=$work/in out=$work/out
mkdir -p "$in" "$out"
cc -O2 -o "$work/baseline" "$here/baseline.c"
python3 "$here/make_inputs.py" "$cli" "$in"
sources=("$in"/Quelle_*.AWL)

# name | product arguments (OUTPUT stands for the road's output file) | output | baseline FROM TO | inputs
roads=(
    "import|import OUTPUT ${sources[*]}|file|CP1252 UTF-16LE|${sources[*]}"
    "new-source-10000|new-source OUTPUT --ack-write-bit 10000 --count 10000|file|UTF-8 CP1252|"
    "new-source-16|new-source OUTPUT|file|UTF-8 CP1252|"
    "analyse|analyse $in/Export.txt|stdout|UTF-16LE UTF-8|$in/Export.txt"
    "export-to-source|export-to-source OUTPUT $in/Export.txt --pick-trigger 1 --pick-language de-DE|file|UTF-16LE CP1252|$in/Export.txt"
    # The same list with every column WinCC flexible exports (field info, help texts, groups),
    # all of it kept with its alarm.
    "analyse-help|analyse $in/Export_Hilfe.txt|stdout|UTF-16LE UTF-8|$in/Export_Hilfe.txt"
    # Both sides at capacity and in step, so every pair is compared whole; the floor reads
    # both inputs alone, each in its own encoding.
    "compare|compare $in/Export.txt ${sources[*]} --trigger-tag PT_Störmeldungen --ack-hmi --ack-read-tag PT_Quittierung --ack-plc --ack-write-bit 10000|stdout|UTF-16LE UTF-8|$in/Export.txt from=CP1252 ${sources[*]}"
    # The list with every column WinCC flexible exports, written anew from the ten sources:
    # every alarm paired and unchanged, its field info, help texts and group kept. The floor
    # reads both inputs and writes an import file's size in UTF-16.
    "update|update OUTPUT $in/Export_Hilfe.txt ${sources[*]} --trigger-tag PT_Störmeldungen --ack-hmi --ack-read-tag PT_Quittierung --ack-plc --ack-write-bit 10000|file|UTF-16LE UTF-16LE|$in/Export_Hilfe.txt from=CP1252 ${sources[*]}"
)

failed=0
printf '%-18s %10s %10s %7s %10s %10s %7s %10s %7s\n' road product baseline ratio "peak RSS" baseline ratio whole ratio
for road in "${roads[@]}"; do
    IFS='|' read -r name args kind codes inputs <<<"$road"
    output=$out/$name.out
    # shellcheck disable=SC2086
    set -- ${args/OUTPUT/$output}
    # The product once on its own: it must run, end with 0 and leave its output.
    rc=0
    "$cli" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" || rc=$?
    echo "$rc" >"$out/$name.rc"
    if [ "$rc" -ne 0 ]; then
        echo "roads.sh: $name endete mit $rc:" >&2
        cat "$out/$name.stderr" >&2
        failed=1
        continue
    fi
    if [ "$kind" = stdout ]; then size=$(stat -c %s "$out/$name.stdout"); else size=$(stat -c %s "$output"); fi
    # shellcheck disable=SC2206 # the codes and the inputs are lists
    base=("$work/baseline" $codes "$size" "$work/$name.base" $inputs)
    # Product and baseline take turns, two runs each per round: this machine's speed drifts over
    # seconds, and one long block of each would carry the drift into the ratio.
    rounds=$(((runs + 1) / 2))
    for r in $(seq "$rounds"); do
        hyperfine -N --style none --runs 2 --warmup 1 --export-json "$work/$name.$r.json" \
            --command-name product "$cli $*" --command-name baseline "${base[*]}" >/dev/null
    done
    # The median of the rounds: a run the machine stalled for a moment counts as one round.
    cpu() {
        jq -s -r "[.[].results[] | select(.command == \"$1\") | .user + .system] | sort |
            if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end" \
            "$work/$name".*.json
    }
    p=$(cpu product) b=$(cpu baseline)
    prss=$(/usr/bin/time -f %M "$cli" "$@" 2>&1 >/dev/null | tail -n 1)
    brss=$(/usr/bin/time -f %M "${base[@]}" 2>&1 >/dev/null | tail -n 1)
    # shellcheck disable=SC2206
    whole=("$work/baseline" --whole $codes "$size" "$work/$name.whole" $inputs)
    wrss=$(/usr/bin/time -f %M "${whole[@]}" 2>&1 >/dev/null | tail -n 1)
    awk -v n="$name" -v p="$p" -v b="$b" -v pr="$prss" -v br="$brss" -v wr="$wrss" \
        'BEGIN { printf "%-18s %9.4fs %9.4fs %6.2fx %7.1f MB %7.1f MB %6.1fx %7.1f MB %6.1fx\n", n, p, b, p / b,
                 pr / 1024, br / 1024, pr / br, wr / 1024, pr / wr }'
done
echo "CPU = user + sys, median of $rounds rounds of two runs each, the two taking turns; baseline = read(2) 64 KiB blocks + iconv(3) + write(2) of the same size"
echo "peak RSS = maximum resident set (time -f %M) of one cold run each, same bytes; whole = the baseline"
echo "  holding its whole input as UTF-8 before it writes (baseline --whole), the floor of a road that must see all of it"

if [ -n "$save" ]; then
    mkdir -p "$save"
    cp "$out"/* "$save"/
fi
if [ -n "$compare" ]; then
    for f in "$out"/*; do
        if ! cmp -s "$f" "$compare/$(basename "$f")"; then
            echo "roads.sh: $(basename "$f") weicht ab" >&2
            failed=1
        fi
    done
    [ "$failed" -eq 0 ] && echo "outputs identical to $compare"
fi
exit "$failed"
