// SPDX-License-Identifier: GPL-3.0-or-later
// The ZIP container of a workbook, read from memory through minizip.

#include <algorithm>
#include <array>
#include <cstring>

#include "workbook/loaded.h"
#include "workbook/reading.h"

namespace workbook::detail {

namespace {

voidpf ZCALLBACK memOpen(voidpf, const void* stream, int) { return const_cast<void*>(stream); }
uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* m = static_cast<MemoryStream*>(stream);
    const std::size_t n = std::min<std::size_t>(size, m->bytes.size() - m->pos);
    if (n > 0) std::memcpy(buf, m->bytes.data() + m->pos, n);
    m->pos += n;
    return static_cast<uLong>(n);
}
uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }
long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<MemoryStream*>(stream);
    std::uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = m->pos;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = m->bytes.size();
            break;
        default:
            return -1;
    }
    if (offset > m->bytes.size() || base + offset > m->bytes.size()) return -1;
    m->pos = static_cast<std::size_t>(base + offset);
    return 0;
}
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

#ifdef VELKAMORIN_MINIZIP
#define MINIZIP(f) WORKBOOK_LOADED(VELKAMORIN_MINIZIP, f)
#else
#define MINIZIP(f) &::f
#endif
struct Minizip {
    decltype(&::unzOpen2_64) open = MINIZIP(unzOpen2_64);
    decltype(&::unzClose) close = MINIZIP(unzClose);
    decltype(&::unzLocateFile) locate = MINIZIP(unzLocateFile);
    decltype(&::unzGetCurrentFileInfo64) info = MINIZIP(unzGetCurrentFileInfo64);
    decltype(&::unzOpenCurrentFile) openPart = MINIZIP(unzOpenCurrentFile);
    decltype(&::unzReadCurrentFile) readPart = MINIZIP(unzReadCurrentFile);
    decltype(&::unzCloseCurrentFile) closePart = MINIZIP(unzCloseCurrentFile);
};
#undef MINIZIP

const Minizip& minizip() { return loadedOnce<Minizip>(); }

}  // namespace

Zip::Zip(std::string_view bytes, std::size_t budget) : stream_{bytes, 0}, budget_(budget) {
    zlib_filefunc64_def io{};
    io.zopen64_file = memOpen;
    io.zread_file = memRead;
    io.zwrite_file = memWrite;
    io.ztell64_file = memTell;
    io.zseek64_file = memSeek;
    io.zclose_file = memClose;
    io.zerror_file = memError;
    zip_ = minizip().open(&stream_, &io);
}

Zip::~Zip() {
    if (zip_ != nullptr) minizip().close(zip_);
}

Zip::Part Zip::read(const std::string& name, std::string& out) {
    out.clear();
    if (minizip().locate(zip_, name.c_str(), 2) != UNZ_OK) return Part::Missing;
    unz_file_info64 info{};
    if (minizip().info(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return Part::Damaged;
    if ((info.flag & 1u) != 0) return Part::Damaged;  // encrypted
    if (minizip().openPart(zip_) != UNZ_OK) return Part::Damaged;
    std::array<char, 65536> buf;
    Part result = Part::Ok;
    for (;;) {
        const int n = minizip().readPart(zip_, buf.data(), static_cast<unsigned>(buf.size()));
        if (n < 0) {
            result = Part::Damaged;
            break;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > budget_) {
            result = Part::TooBig;
            break;
        }
        budget_ -= static_cast<std::size_t>(n);
        out.append(buf.data(), static_cast<std::size_t>(n));
    }
    // Reports a wrong checksum only when the whole part was read.
    if (minizip().closePart(zip_) != UNZ_OK && result == Part::Ok) result = Part::Damaged;
    if (result != Part::Ok) out.clear();
    return result;
}

}  // namespace workbook::detail
