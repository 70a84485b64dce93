// SPDX-License-Identifier: GPL-3.0-or-later
#include "testutil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testutil {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velkamorin-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string systemText(int err) {
    switch (err) {
        case ENOENT:
            return "Datei oder Ordner nicht gefunden";
        case EACCES:
        case EPERM:
            return "Keine Berechtigung";
        case ENOSPC:
            return "Kein Platz mehr auf dem Datenträger";
        case EROFS:
            return "Dateisystem ist schreibgeschützt";
        case EISDIR:
            return "Ist ein Ordner";
        case ENOTDIR:
            return "Ein Teil des Pfads ist kein Ordner";
        case EEXIST:
            return "Datei existiert bereits";
        case EBUSY:
            return "Datei ist belegt oder von einem anderen Programm gesperrt";
        case ENAMETOOLONG:
            return "Dateiname zu lang";
        case EMLINK:
            return "Zu viele Links auf die Datei";
        case ELOOP:
            return "Zu viele symbolische Links hintereinander";
        default:
            return std::strerror(err);
    }
}

std::string fileErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const text::FileError& e) {
        return e.what();
    }
    return {};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

int countEntries(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace testutil
