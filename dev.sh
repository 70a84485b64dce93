#!/usr/bin/env bash
# Set-up, build, run and test on Debian 12.
#   ./dev.sh run    install what is missing, build, start the program
#   ./dev.sh test   install what is missing, build, run every test
#   ./dev.sh asan   the same tests under AddressSanitizer and UBSan
#   ./dev.sh bench  build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}

case "${1:-}" in
    run)
        install_missing
        build dev
        exec build/dev/src/ui/velkamorin
        ;;
    test)
        install_missing
        build dev
        ctest --preset dev
        ;;
    asan)
        install_missing
        build asan
        ctest --preset asan
        ;;
    bench)
        install_missing
        build dev
        build/dev/bench/velkamorin_bench
        ;;
    *)
        echo "usage: $0 run|test|asan|bench" >&2
        exit 2
        ;;
esac
