// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input as a file the readers take: read whole, so that a list from a pipe is
// detected from its first bytes as a file of that content would be.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/errortexts.h"
#include "platform/process.h"
#include "text/textfile.h"

namespace platform {

std::string readStandardInput(std::size_t limit) {
#ifdef _WIN32
    // In text mode the C library would turn CR LF into LF and stop at the byte 0x1A.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(buf, 1, sizeof buf, stdin);
        bytes.append(buf, got);
        if (bytes.size() > limit)
            throw text::FileError("Standardeingabe: mehr als " + std::to_string(limit >> 20) +
                                  " MiB, zu groß für eine Alarmliste, Tabelle oder AWL-Quelle");
        if (got == sizeof buf) continue;
        if (std::ferror(stdin)) throw text::FileError("Standardeingabe: " + errnoText(errno != 0 ? errno : EIO));
        return bytes;
    }
}

}  // namespace platform
