#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The TIA sheet's libraries for velkamorin-cli.exe: libxlsxwriter, minizip and expat from the
# Debian source packages the Linux build's -dev packages come from (apt-get source), compiled
# as static libraries with MinGW-w64 against Debian's zlib for MinGW (libz-mingw-w64-dev).
# Sources and libraries stay in build/windows-libs; a second run downloads and builds nothing.
# The libraries land in build/windows-libs/prefix/{include,lib}.
set -euo pipefail
cd "$(dirname "$0")/.."

top=$PWD/build/windows-libs
prefix=$top/prefix
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
ar=$triple-ar
cflags=(-O2 -DNDEBUG)

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# What is built, and how: another script or patch builds anew.
recipe=$(cat scripts/windows_libs.sh scripts/windows-libs/*.patch | sha256sum | cut -c1-16)
if [ -e "$prefix/built-$recipe" ]; then
    echo "Windows libraries: up to date in $prefix"
    exit 0
fi

# deb-src entries beside the machine's deb entries of Debian's archive (same URIs, suites,
# components and keys), written only where apt knows no source packages yet.
add_source_entries() {
    local list=/etc/apt/sources.list.d/velkamorin-deb-src
    local stanzas="" lines="" found
    for f in /etc/apt/sources.list.d/*.sources; do
        if [ ! -e "$f" ] || [ "$f" = "$list.sources" ]; then continue; fi
        found=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian(-security)?\/?($|[ \n])/ {
                gsub(/(^|\n)#[^\n]*/, ""); sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")
        [ -z "$found" ] || stanzas+=$found$'\n\n'
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        if [ ! -e "$f" ] || [ "$f" = "$list.list" ]; then continue; fi
        found=$(sed -n 's/^[[:space:]]*deb[[:space:]]\(.*\/debian\(-security\)\?\/\?[[:space:]].*\)$/deb-src \1/p' "$f")
        [ -z "$found" ] || lines+=$found$'\n'
    done
    if [ -z "$stanzas$lines" ]; then
        echo "No deb entries of Debian's archive to add deb-src entries for" >&2
        exit 1
    fi
    if [ -n "$stanzas" ]; then printf '%s' "$stanzas" | "${sudo[@]}" tee "$list.sources" >/dev/null; fi
    if [ -n "$lines" ]; then printf '%s' "$lines" | "${sudo[@]}" tee "$list.list" >/dev/null; fi
    echo "Added deb-src entries in $list.*"
    "${sudo[@]}" apt-get update -qq
}

# Unpacks into build/windows-libs/sources/NAME the source package that the Debian package
# $1 is built from, in the version installed for Linux where the archive still has it, else
# in the newest version the archive serves whole; prints the unpacked folder.
fetch() {
    local package=$1 dir=$top/sources/$1
    local tree
    tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)
    if [ -n "$tree" ]; then
        echo "$tree"
        return
    fi
    local source version
    source=$(dpkg-query -W -f='${source:Package}' "$package")
    version=$(dpkg-query -W -f='${source:Version}' "$package")
    [ -n "$(apt-cache showsrc "$source" 2>/dev/null)" ] || add_source_entries >&2
    local versions
    versions=$( (echo "$version"; apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -r -V) | awk '!seen[$0]++')
    rm -rf "$dir.part"
    mkdir -p "$dir.part"
    for v in $versions; do
        # Mirrors may lack files of a version they list: the next one is tried.
        if (cd "$dir.part" && apt-get source -qq "$source=$v" >&2 2>"$top/fetch-$source.log"); then
            mv "$dir.part" "$dir"
            find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
            return
        fi
        rm -rf "${dir:?}.part"/*
    done
    echo "apt-get source $source failed for every version ($versions): see $top/fetch-$source.log" >&2
    exit 1
}

mkdir -p "$top"
rm -rf "$prefix" "$top/work"
mkdir -p "$prefix/include/minizip" "$prefix/lib" "$top/work"

minizip=$(fetch libminizip-dev)
expat=$(fetch libexpat1-dev)
xlsxwriter=$(fetch libxlsxwriter-dev)

# minizip: its Makefile.am's library for a Windows host, headers under minizip/ as installed.
echo "Building minizip ($minizip)"
mkdir -p "$top/work/minizip"
for f in ioapi mztools unzip zip iowin32; do
    "$cc" "${cflags[@]}" -c "$minizip/$f.c" -o "$top/work/minizip/$f.o"
done
"$ar" rcs "$prefix/lib/libminizip.a" "$top/work/minizip"/*.o
cp "$minizip"/{crypt,ioapi,mztools,unzip,zip,iowin32}.h "$prefix/include/minizip/"

# expat: its CMake build, as a static library.
echo "Building expat ($expat)"
cp -r "$expat/expat" "$top/work/expat-src"
patch -s -d "$top/work/expat-src" -p1 <scripts/windows-libs/expat-xml-dtd.patch
cmake -S "$top/work/expat-src" -B "$top/work/expat" -G Ninja -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_RC_COMPILER=$triple-windres -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="${cflags[*]}" -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_SHARED_LIBS=OFF \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_PKGCONFIG=OFF >"$top/work/expat.log"
cmake --build "$top/work/expat" >>"$top/work/expat.log"
cmake --install "$top/work/expat" >>"$top/work/expat.log"

# libxlsxwriter: the sources its CMake build compiles for a static MinGW library, with the
# minizip above (as Debian's build uses the system's) and its own MD5 (Debian's uses OpenSSL).
echo "Building libxlsxwriter ($xlsxwriter)"
mkdir -p "$top/work/xlsxwriter"
for f in "$xlsxwriter"/src/*.c "$xlsxwriter"/third_party/tmpfileplus/tmpfileplus.c "$xlsxwriter"/third_party/md5/md5.c; do
    "$cc" "${cflags[@]}" -DUSE_SYSTEM_MINIZIP -DUSE_FILE32API -I"$xlsxwriter/include" -I"$prefix/include" \
        -c "$f" -o "$top/work/xlsxwriter/$(basename "$f" .c).o"
done
"$ar" rcs "$prefix/lib/libxlsxwriter.a" "$top/work/xlsxwriter"/*.o
cp -r "$xlsxwriter/include/xlsxwriter.h" "$xlsxwriter/include/xlsxwriter" "$prefix/include/"

rm -rf "$top/work"
touch "$prefix/built-$recipe"
echo "Windows libraries built in $prefix"
