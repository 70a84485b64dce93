// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own German words for the file failures users meet, on both systems.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/errortexts.h"
#include "testutil.h"

namespace {

TEST(ErrorTexts, TheFailuresUsersMeetAreGermanTheRestKeepsTheSystemsText) {
    for (const int err :
         {ENOENT, EACCES, EPERM, ENOSPC, EROFS, EISDIR, ENOTDIR, EEXIST, EBUSY, ENAMETOOLONG, EMLINK, ELOOP}) {
        SCOPED_TRACE(err);
        EXPECT_EQ(platform::germanErrnoText(err), testutil::systemText(err));
        EXPECT_EQ(platform::errnoText(err), testutil::systemText(err));
    }
    EXPECT_EQ(platform::errnoText(ETXTBSY), "Datei ist belegt oder von einem anderen Programm gesperrt");
    EXPECT_EQ(platform::errnoText(EDQUOT), "Speicherkontingent erschöpft");
    for (const int err : {EIO, EFBIG, EMFILE, ENXIO}) {
        SCOPED_TRACE(err);
        EXPECT_EQ(platform::germanErrnoText(err), std::nullopt);
        EXPECT_EQ(platform::errnoText(err), std::strerror(err));
    }
}

// Windows reports the same failures by codes of its own; Wine runs these through the program,
// the table is checked here on every system.
TEST(ErrorTexts, WindowsCodesGetTheSameWords) {
    const char* const notFound = "Datei oder Ordner nicht gefunden";
    const char* const busy = "Datei ist belegt oder von einem anderen Programm gesperrt";
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {2, notFound},                                        // ERROR_FILE_NOT_FOUND
        {3, notFound},                                        // ERROR_PATH_NOT_FOUND
        {15, notFound},                                       // ERROR_INVALID_DRIVE
        {53, notFound},                                       // ERROR_BAD_NETPATH
        {67, notFound},                                       // ERROR_BAD_NET_NAME
        {5, "Keine Berechtigung"},                            // ERROR_ACCESS_DENIED
        {39, "Kein Platz mehr auf dem Datenträger"},          // ERROR_HANDLE_DISK_FULL
        {112, "Kein Platz mehr auf dem Datenträger"},         // ERROR_DISK_FULL
        {1295, "Speicherkontingent erschöpft"},               // ERROR_DISK_QUOTA_EXCEEDED
        {19, "Dateisystem ist schreibgeschützt"},             // ERROR_WRITE_PROTECT
        {336, "Ist ein Ordner"},                              // ERROR_DIRECTORY_NOT_SUPPORTED
        {267, "Ein Teil des Pfads ist kein Ordner"},          // ERROR_DIRECTORY
        {80, "Datei existiert bereits"},                      // ERROR_FILE_EXISTS
        {183, "Datei existiert bereits"},                     // ERROR_ALREADY_EXISTS
        {32, busy},                                           // ERROR_SHARING_VIOLATION
        {33, busy},                                           // ERROR_LOCK_VIOLATION
        {170, busy},                                          // ERROR_BUSY
        {1224, busy},                                         // ERROR_USER_MAPPED_FILE
        {111, "Dateiname zu lang"},                           // ERROR_BUFFER_OVERFLOW
        {206, "Dateiname zu lang"},                           // ERROR_FILENAME_EXCED_RANGE
        {1142, "Zu viele Links auf die Datei"},               // ERROR_TOO_MANY_LINKS
        {1921, "Zu viele symbolische Links hintereinander"},  // ERROR_CANT_RESOLVE_FILENAME
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(platform::germanWindowsText(c.code), c.text);
    }
    // The system words everything else: an invalid handle, a device not ready, no error.
    for (const std::uint32_t code : {0u, 6u, 21u, 87u})
        EXPECT_EQ(platform::germanWindowsText(code), std::nullopt) << code;
}

TEST(ErrorTexts, AFileErrorNamesTheFileInOneLine) {
    EXPECT_EQ(testutil::fileErrorOf([] { platform::throwFileError("Störmeldungen.AWL", ENOENT); }),
              "Störmeldungen.AWL: Datei oder Ordner nicht gefunden");
    EXPECT_EQ(testutil::fileErrorOf([] { platform::throwFileError("neue\nZeile.csv", EACCES); }),
              "\"neue\\nZeile.csv\": Keine Berechtigung");
    EXPECT_EQ(testutil::fileErrorOf([] { platform::throwFileError("", ENOENT); }), "Dateiname fehlt");
}

}  // namespace
