#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon as PNG images at the sizes desktops ask for, rendered from dist/velkamorin.svg
# into dist/icons/ (checked in, so that a build needs no SVG renderer). Run it after changing the
# SVG; it needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p dist/icons/"${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png dist/velkamorin.svg \
        --output dist/icons/"${size}x${size}"/velkamorin.png
done
