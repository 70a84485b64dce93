#pragma once
// Helpers shared by the tests: a temporary folder per test and whole-file access.

#include <filesystem>
#include <string>

namespace testutil {

/// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
/// Number of entries in a folder (to see that no temporary file was left).
int countEntries(const std::filesystem::path& dir);

}  // namespace testutil
