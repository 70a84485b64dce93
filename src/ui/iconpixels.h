// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window icon's images as pixels, decoded from its PNG images when the program is built.

#include <cstddef>
#include <cstdint>

namespace ui {

/// One image of the icon: premultiplied ARGB, one 32-bit value per pixel, row by row.
struct IconPixels {
    int width;
    int height;
    const std::uint32_t* pixels;
};

extern const IconPixels ICON_PIXELS[];
extern const std::size_t ICON_PIXELS_COUNT;

}  // namespace ui
