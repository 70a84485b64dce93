#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A save in place under Wine, cut short half way: by Ctrl+C (Wine hands a SIGINT to the
# console's handler), after which the file holds its earlier content again and no backup copy
# is left; and by SIGKILL, after which the backup copy beside it holds the earlier content and
# the next reading names it.
#   interrupted_save.sh WINEPREFIX INTERRUPTED_SAVE_EXE WORK_DIR
set -euo pipefail

prefix=$1 program=$2 work=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$work"
mkdir -p "$work"
cd "$work"

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

head -c 300000 /dev/zero | tr '\0' e >earlier
for signal in INT KILL; do
    rm -f quelle.awl link.awl quelle.awl.velkamorin-sicherung bereit
    cp earlier quelle.awl
    ln quelle.awl link.awl  # a second name: the save goes in place
    wine "$program" save quelle.awl >out.txt 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        [ -e bereit ] && break
        sleep 0.1
    done
    if [ ! -e bereit ]; then
        fail "SIG$signal: the save never got half way: $(cat out.txt)"
        kill -KILL "$pid" 2>/dev/null || true
        continue
    fi
    cmp -s earlier quelle.awl.velkamorin-sicherung || fail "SIG$signal: no backup copy before the file changed"
    if cmp -s earlier quelle.awl; then fail "SIG$signal: nothing written half way"; fi
    kill -"$signal" "$pid"
    wait "$pid" || true
    if [ "$signal" = INT ]; then
        cmp -s earlier quelle.awl || fail "SIGINT: the earlier content is not back"
        [ ! -e quelle.awl.velkamorin-sicherung ] || fail "SIGINT: the backup copy is left"
    else
        cmp -s earlier quelle.awl.velkamorin-sicherung || fail "SIGKILL: the backup copy lost the earlier content"
        wine "$program" read quelle.awl >read.txt 2>&1 || true
        expected="quelle.awl: Speichern nicht abgeschlossen, Inhalt möglicherweise unvollständig; frühere Fassung in "
        grep -q "^$expected.*quelle\.awl\.velkamorin-sicherung (zum Wiederherstellen über die Datei kopieren, danach" \
            read.txt ||
            fail "SIGKILL: the next reading does not name the copy: $(cat read.txt)"
        cp quelle.awl.velkamorin-sicherung quelle.awl  # over the file, which keeps its second name
        rm quelle.awl.velkamorin-sicherung
        wine "$program" read quelle.awl >read.txt 2>&1 || true
        [ "$(tr -d '\r' <read.txt)" = gelesen ] || fail "SIGKILL: the copy taken back is not read: $(cat read.txt)"
    fi
    cmp -s quelle.awl link.awl || fail "SIG$signal: the two names are two files"
    echo "SIG$signal: done"
done
[ "$failures" -eq 0 ] || exit 1
echo "interrupted saves: earlier content kept"
