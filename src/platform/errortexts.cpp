// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errortexts.h"

#include <cerrno>
#include <cstring>

#include "text/textfile.h"

namespace platform {

namespace {

enum class Failure {
    NotFound,
    NoPermission,
    DiskFull,
    QuotaExhausted,
    ReadOnly,
    IsFolder,
    NotFolder,
    Exists,
    Busy,
    NameTooLong,
    TooManyLinks,
    LinkLoop,
};

const char* germanText(Failure f) {
    switch (f) {
        case Failure::NotFound:
            return "Datei oder Ordner nicht gefunden";
        case Failure::NoPermission:
            return "Keine Berechtigung";
        case Failure::DiskFull:
            return "Kein Platz mehr auf dem Datenträger";
        case Failure::QuotaExhausted:
            return "Speicherkontingent erschöpft";
        case Failure::ReadOnly:
            return "Dateisystem ist schreibgeschützt";
        case Failure::IsFolder:
            return "Ist ein Ordner";
        case Failure::NotFolder:
            return "Ein Teil des Pfads ist kein Ordner";
        case Failure::Exists:
            return "Datei existiert bereits";
        case Failure::Busy:
            return "Datei ist belegt oder von einem anderen Programm gesperrt";
        case Failure::NameTooLong:
            return "Dateiname zu lang";
        case Failure::TooManyLinks:
            return "Zu viele Links auf die Datei";
        case Failure::LinkLoop:
            return "Zu viele symbolische Links hintereinander";
    }
    return "";
}

struct ErrnoEntry {
    int err;
    Failure failure;
};

// MinGW's errno.h lacks a few of them; Windows reports those failures by its own codes below.
const ErrnoEntry ERRNO_FAILURES[] = {
    {ENOENT, Failure::NotFound},
    {EACCES, Failure::NoPermission},
    // An immutable file, or an owner the user may not give: to the user, no permission.
    {EPERM, Failure::NoPermission},
    {ENOSPC, Failure::DiskFull},
#ifdef EDQUOT
    {EDQUOT, Failure::QuotaExhausted},
#endif
    {EROFS, Failure::ReadOnly},
    {EISDIR, Failure::IsFolder},
    {ENOTDIR, Failure::NotFolder},
    {EEXIST, Failure::Exists},
    {EBUSY, Failure::Busy},
#ifdef ETXTBSY
    {ETXTBSY, Failure::Busy},
#endif
    {ENAMETOOLONG, Failure::NameTooLong},
    {EMLINK, Failure::TooManyLinks},
#ifdef ELOOP
    {ELOOP, Failure::LinkLoop},
#endif
};

struct WindowsEntry {
    std::uint32_t code;
    Failure failure;
};

// The numbers of winerror.h, kept here as numbers so that the table is the same on every
// system the program is built on.
const WindowsEntry WINDOWS_FAILURES[] = {
    {2, Failure::NotFound},           // ERROR_FILE_NOT_FOUND
    {3, Failure::NotFound},           // ERROR_PATH_NOT_FOUND
    {15, Failure::NotFound},          // ERROR_INVALID_DRIVE
    {53, Failure::NotFound},          // ERROR_BAD_NETPATH
    {67, Failure::NotFound},          // ERROR_BAD_NET_NAME
    {5, Failure::NoPermission},       // ERROR_ACCESS_DENIED
    {39, Failure::DiskFull},          // ERROR_HANDLE_DISK_FULL
    {112, Failure::DiskFull},         // ERROR_DISK_FULL
    {1295, Failure::QuotaExhausted},  // ERROR_DISK_QUOTA_EXCEEDED
    {19, Failure::ReadOnly},          // ERROR_WRITE_PROTECT
    {336, Failure::IsFolder},         // ERROR_DIRECTORY_NOT_SUPPORTED
    {267, Failure::NotFolder},        // ERROR_DIRECTORY
    {80, Failure::Exists},            // ERROR_FILE_EXISTS
    {183, Failure::Exists},           // ERROR_ALREADY_EXISTS
    {32, Failure::Busy},              // ERROR_SHARING_VIOLATION: another program has it open
    {33, Failure::Busy},              // ERROR_LOCK_VIOLATION
    {170, Failure::Busy},             // ERROR_BUSY
    {1224, Failure::Busy},            // ERROR_USER_MAPPED_FILE
    {111, Failure::NameTooLong},      // ERROR_BUFFER_OVERFLOW: "The file name is too long."
    {206, Failure::NameTooLong},      // ERROR_FILENAME_EXCED_RANGE
    {1142, Failure::TooManyLinks},    // ERROR_TOO_MANY_LINKS
    {1921, Failure::LinkLoop},        // ERROR_CANT_RESOLVE_FILENAME
};

}  // namespace

std::optional<std::string> germanErrnoText(int err) {
    for (const ErrnoEntry& e : ERRNO_FAILURES)
        if (e.err == err) return germanText(e.failure);
    return std::nullopt;
}

std::optional<std::string> germanWindowsText(std::uint32_t code) {
    for (const WindowsEntry& e : WINDOWS_FAILURES)
        if (e.code == code) return germanText(e.failure);
    return std::nullopt;
}

std::string errnoText(int err) {
    if (auto german = germanErrnoText(err)) return *german;
    return std::strerror(err);
}

void throwFileError(const std::string& path, int err) {
    if (path.empty()) throw text::FileError(text::NO_FILE_NAME);
    throw text::FileError(text::shownName(path) + ": " + errnoText(err));
}

}  // namespace platform
