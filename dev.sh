#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build, run and test on Debian 12.
#   ./dev.sh run    install what is missing, build the program alone, start it
#   ./dev.sh test   install what is missing, build, run every test (the quick loop without the
#                   Debian package: ctest --preset dev -LE package)
#   ./dev.sh asan   the same tests under AddressSanitizer and UBSan
#   ./dev.sh bench  build and run the benchmarks: Google Benchmark, bench/roads.sh, bench/gui.sh
#   ./dev.sh package  build the two programs (Release, Debian's build flags) and the Debian
#                     package build/package/package/velkamorin_*.deb, and run lintian on it
#   ./dev.sh fuzz [SECONDS]  build the libFuzzer targets (clang) and run each for SECONDS (60)
#   ./dev.sh windows  cross-build velkamorin.exe and velkamorin-cli.exe (MinGW-w64) with the sheet's
#                     libraries built from Debian's sources (scripts/windows_libs.sh), test them under
#                     Wine (the windows on a private X server), pack the zip
#   ./dev.sh format  lay out the C++ sources as .clang-format says (the tests check it)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-translations-l10n desktop-file-utils dpkg-dev file lintian libxlsxwriter-dev libminizip-dev
          libexpat1-dev python3-openpyxl clang-format appstream shared-mime-info libglib2.0-bin)

# shellcheck source=scripts/install_missing.sh
source scripts/install_missing.sh

# build PRESET [TARGET...]: configures and builds the preset, or only the targets named.
build() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    if [ $# -gt 0 ]; then
        cmake --build --preset "$preset" --target "$@"
    else
        cmake --build --preset "$preset"
    fi
}

fuzz_targets=(stlreader exportreader conversions scanners newsource workbook)
# Inputs as long as the capacities need: 10000 alarm lines, 10000 units a line, 100 tags.
declare -A fuzz_max_len=([stlreader]=393216 [exportreader]=1048576 [conversions]=65536 [scanners]=65536
                         [newsource]=65536 [workbook]=1048576)

# Runs every fuzz target for $1 seconds on a fresh copy of its seeds (the checked-in seeds
# stay untouched); a crash, a broken property, a leak, a timeout or too much memory fails.
fuzz_all() {
    local seconds=$1 dir=build/fuzz failed=0 passed=0 findings_total=0
    for t in "${fuzz_targets[@]}"; do
        local work="$dir/corpus/$t" findings="$dir/findings/$t" log="$dir/logs/$t.log" status=ok
        rm -rf "$work" "$findings"
        mkdir -p "$work" "$findings" "$dir/logs"
        cp fuzz/corpus/"$t"/* "$work"/
        # The seeds at the capacities, written by the build, are read but never added to.
        local large=()
        [ -d "$dir/fuzz/seeds/$t" ] && large=("$dir/fuzz/seeds/$t")
        if ! "$dir/fuzz/${t}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
                -max_len="${fuzz_max_len[$t]}" -print_final_stats=1 -artifact_prefix="$findings/" \
                "$work" "${large[@]}" >"$log" 2>&1; then
            status=FINDING
            failed=1
        fi
        local runs rate
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
        printf '%-13s %-7s %10s executions, %6s per second\n' "$t" "$status" "${runs:-?}" "${rate:-?}"
        if [ "$status" = ok ]; then passed=$((passed + 1)); else findings_total=$((findings_total + 1)); fi
        if [ "$status" != ok ]; then
            grep -m 5 -E "property broken|ERROR:|runtime error|SUMMARY" "$log" || true
            tail -n 25 "$log"
            echo "Reproducer(s) in $findings/; full log in $log"
        fi
    done
    echo "fuzz: $passed passed, $findings_total failed"
    return "$failed"
}

case "${1:-}" in
    run)
        # The program and what it links, not the tests and benchmarks.
        install_missing "${packages[@]}"
        build dev velkamorin
        exec build/dev/src/velkamorin/velkamorin
        ;;
    test)
        install_missing "${packages[@]}"
        build dev
        ctest --preset dev
        ;;
    asan)
        install_missing "${packages[@]}"
        build asan
        ctest --preset asan
        ;;
    bench)
        # hyperfine and jq time the roads; Xvfb, xdotool and x11-utils the GUI start.
        install_missing "${packages[@]}" hyperfine jq xvfb xdotool x11-utils
        build dev
        build/dev/bench/velkamorin_bench
        bench/roads.sh build/dev
        bench/gui.sh build/dev
        ;;
    package)
        install_missing "${packages[@]}"
        build package
        (cd build/package && cpack -G DEB)
        deb=(build/package/package/velkamorin_*.deb)
        dpkg-deb --info "${deb[@]}"
        lintian --fail-on error,warning "${deb[@]}"
        ;;
    fuzz)
        seconds="${2:-60}"
        if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
            echo "usage: $0 fuzz [SECONDS]" >&2
            exit 2
        fi
        # libFuzzer comes with clang; Qt Core is only looked up when configuring.
        packages=(cmake ninja-build pkg-config qt6-base-dev clang-14 libclang-rt-14-dev libxlsxwriter-dev libminizip-dev
                  libexpat1-dev)
        install_missing "${packages[@]}"
        build fuzz
        fuzz_all "$seconds"
        ;;
    windows)
        # velkamorin.exe and velkamorin-cli.exe cross-built, tested under Wine (the programs
        # alone, the windows driven on Xvfb, then cli_test built for Linux driving the CLI),
        # and packed as a zip.
        packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libxlsxwriter-dev libminizip-dev
                  libexpat1-dev g++-mingw-w64-x86-64-posix wine wine64 zip dpkg-dev patch libz-mingw-w64-dev
                  python3-openpyxl xvfb xauth)
        install_missing "${packages[@]}"
        scripts/windows_libs.sh
        build windows
        ctest --preset windows
        build windows-host
        ctest --preset windows-host
        cmake --build --preset windows --target windows_zip
        zip -sf build/windows/velkamorin-[0-9]*-windows.zip
        ;;
    format)
        install_missing clang-format
        git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format -i --style=file
        ;;
    *)
        echo "usage: $0 run|test|asan|bench|package|fuzz [SECONDS]|windows|format" >&2
        exit 2
        ;;
esac
