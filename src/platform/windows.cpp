// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows half of the seam: files, Ctrl+C, library loading, the command line. The core speaks UTF-8 names; here
// they become the wide names Windows takes, so a name like "Störmeldungen.AWL" works whatever the ANSI code page.
// Failures of a system call carry the program's German text where it has one (errortexts.h), else the system's.
#ifdef _WIN32

#include "platform/winapi.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "platform/errortexts.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/saving.h"
#include "platform/wide.h"

namespace platform {

namespace {

using text::FileError;

std::string utf8(const wchar_t* w, std::size_t len) {
    if (len == 0) return {};
    const int wl = static_cast<int>(len);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, wl, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, wl, s.data(), n, nullptr, nullptr);
    return s;
}

/// The description of a Windows error: the program's own German one for the failures users meet,
/// else the system's, in UTF-8, without the line end it comes with.
std::string describe(DWORD err) {
    if (auto german = germanWindowsText(err)) return *german;  // whatever language Windows speaks
    wchar_t* msg = nullptr;
    const DWORD len =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, err, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
    std::string text = len != 0 ? utf8(msg, len) : "Fehler " + std::to_string(err);
    if (msg) ::LocalFree(msg);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

[[noreturn]] void throwWinError(const std::string& path, DWORD err) {
    if (path.empty()) throw FileError(text::NO_FILE_NAME);
    throw FileError(text::shownName(path) + ": " + describe(err));
}

/// An owned handle.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }
    /// Closes; false (GetLastError set) when closing failed.
    bool close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || ::CloseHandle(h) != 0;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsInputFile final : public text::InputFile {
public:
    WindowsInputFile(std::string path, HANDLE h) : path_(std::move(path)), h_(h) {}
    std::size_t read(char* buf, std::size_t n) override {
        DWORD got = 0;
        const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        if (!::ReadFile(h_.get(), buf, want, &got, nullptr)) throwWinError(path_, ::GetLastError());
        return got;
    }

private:
    std::string path_;
    Handle h_;
};

// What the console's handler undoes (Ctrl+C, Ctrl+Break, the console closed, logoff,
// shutdown): the temporary files of the saves under way, and the files being written in place
// with their earlier content and backup copy. The handler runs on a thread of its own, beside
// the saving one: fixed buffers and lock-free flags, as on POSIX.
constexpr int SLOT_FREE = 0;
constexpr int SLOT_FILLING = 1;
constexpr int SLOT_ARMED = 2;
/// A restore slot whose file is whole: the handler only removes the backup copy.
constexpr int SLOT_WHOLE = 3;
struct TempSlot {
    std::atomic<int> state{SLOT_FREE};
    wchar_t name[32768];
};
TempSlot tempSlots[8];
struct RestoreSlot {
    std::atomic<int> state{SLOT_FREE};
    detail::Turns turns;
    HANDLE h = INVALID_HANDLE_VALUE;
    const char* bytes = nullptr;
    std::size_t size = 0;
    wchar_t backup[32768];
};
RestoreSlot restoreSlots[4];

int armTemp(const std::wstring& name) {
    if (name.size() >= std::size(tempSlots[0].name)) return -1;
    for (int i = 0; i < static_cast<int>(std::size(tempSlots)); ++i) {
        int expected = SLOT_FREE;
        if (!tempSlots[i].state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
        name.copy(tempSlots[i].name, name.size());
        tempSlots[i].name[name.size()] = L'\0';
        tempSlots[i].state.store(SLOT_ARMED);
        return i;
    }
    return -1;
}

void disarmTemp(int& slot) {
    if (slot >= 0) tempSlots[slot].state.store(SLOT_FREE);
    slot = -1;
}

int claimRestore() { return detail::claimSlot(restoreSlots, SLOT_FREE, SLOT_FILLING); }

/// A change of the saving thread to its file or its restore slot, as the handler sees it.
class Turn final : public detail::Turn {
public:
    explicit Turn(int slot)
        : detail::Turn(slot >= 0 ? &restoreSlots[slot].turns : nullptr, [] { ::Sleep(INFINITE); }) {}
};

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

void undo(RestoreSlot& r) {
    if (r.state.load() < SLOT_ARMED) return;
    // The handler runs on a thread of its own.
    detail::takeOver(r.turns, false, [] { ::Sleep(1); });
    const int state = r.state.load();
    bool whole = state == SLOT_WHOLE;
    if (state == SLOT_ARMED) {
        std::size_t done = 0;
        while (done < r.size) {
            OVERLAPPED o = at(done);
            const std::size_t left = r.size - done;
            const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
            DWORD put = 0;
            if (!::WriteFile(r.h, r.bytes + done, chunk, &put, &o) || put == 0) break;
            done += put;
        }
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(r.size);
        whole = done == r.size && ::SetFileInformationByHandle(r.h, FileEndOfFileInfo, &end, sizeof end) &&
                ::FlushFileBuffers(r.h);
    }
    // Where the file could not be made whole, its backup copy stays for the next run.
    if (whole && r.backup[0] != L'\0') ::DeleteFileW(r.backup);
}

std::atomic<int> ending{0};
std::atomic<int> cleanedUp{0};

// Temporary files are open with FILE_SHARE_DELETE: deleting one here takes effect when the
// process ends and its handles close. FALSE lets the default handler end the process; a
// second event meanwhile (on a thread of its own) waits for the first one's clean-up.
BOOL WINAPI cleanUp(DWORD) {
    if (ending.exchange(1) != 0) {
        while (!cleanedUp.load()) ::Sleep(1);
        return FALSE;
    }
    for (auto& s : tempSlots)
        if (s.state.load() == SLOT_ARMED) ::DeleteFileW(s.name);
    for (auto& r : restoreSlots) undo(r);
    cleanedUp.store(1);
    return FALSE;
}

/// The temporary twin of `target`, beside it: ".<name>.<process>.<n>".
std::wstring tempStem(const std::wstring& target) {
    std::size_t cut = target.find_last_of(L"/\\");
    if (cut == std::wstring::npos && target.size() >= 2 && target[1] == L':') cut = 1;  // "C:name"
    const std::size_t baseStart = cut == std::wstring::npos ? 0 : cut + 1;
    return target.substr(0, baseStart) + L"." + target.substr(baseStart, 200) + L"." +
           std::to_wstring(::GetCurrentProcessId()) + L".";
}

HANDLE createTemp(const std::wstring& target, std::wstring& name) {
    static std::atomic<unsigned> counter{0};
    const std::wstring stem = tempStem(target);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = stem + std::to_wstring(counter++);
        const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The name made absolute against the current folder (and drive): ReplaceFileW under Wine
// takes no relative name, and the temporary file's name is then plain to build.
std::wstring fullPath(const std::wstring& path) {
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD len = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (len == 0 || len >= n) return path;
    full.resize(len);
    return full;
}

// Through a symbolic link the file it points to is saved, not the link. Every existing
// target is resolved: under Wine a Unix link shows no reparse point.
std::wstring followLink(const std::wstring& path) {
    Handle h(::CreateFileW(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) return path;
    std::wstring final(32768, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (n == 0 || n >= final.size()) return path;
    final.resize(n);
    return final;
}

/// Writes all n bytes at the file's position; false (GetLastError set) when a write fails.
bool writeAll(HANDLE h, const char* data, std::size_t n) {
    while (n > 0) {
        const DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        DWORD put = 0;
        if (!::WriteFile(h, data, chunk, &put, nullptr)) return false;
        data += put;
        n -= put;
    }
    return true;
}

/// A name as messages show it: without the "\\?\" that a name the system resolved starts with.
std::string shown(const std::string& path) {
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// One save at a time per file: a second save of the same file (in this or another process)
// waits until the first has ended, and so does a reading of a file a save is writing in place.
// A lock held far longer than any save takes is reported.
void lockFile(HANDLE h, const std::string& path, DWORD how = LOCKFILE_EXCLUSIVE_LOCK) {
    const ULONGLONG giveUp = ::GetTickCount64() + 30000;
    for (;;) {
        OVERLAPPED whole{};
        if (::LockFileEx(h, how | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) return;
        // A file system without locks saves as before.
        if (::GetLastError() != ERROR_LOCK_VIOLATION) return;
        if (::GetTickCount64() > giveUp)
            throw FileError(text::shownName(path) + ": wird von einem anderen Programm gespeichert");
        ::Sleep(20);
    }
}

// Writes the save's bytes to a temporary file put in place at commit, or straight into a device.
class WindowsOutputFile final : public text::OutputFile {
public:
    // The temporary file `tmp`, open as h, put over `target` at commit (replacing an existing
    // one); `lock` held until then.
    WindowsOutputFile(std::string path, std::wstring target, std::wstring tmp, HANDLE h, bool replaces, HANDLE lock)
        : path_(std::move(path)),
          target_(std::move(target)),
          tmp_(std::move(tmp)),
          h_(h),
          lock_(lock),
          replaces_(replaces) {
        slot_ = armTemp(tmp_);
    }
    // A device, written as it comes.
    WindowsOutputFile(std::string path, HANDLE h) : path_(std::move(path)), h_(h) {}
    ~WindowsOutputFile() override { discard(); }
    void write(const char* data, std::size_t n) override {
        if (!writeAll(h_.get(), data, n)) fail(::GetLastError());
    }
    void commit() override {
        const bool replace = !tmp_.empty();
        if (replace && !::FlushFileBuffers(h_.get())) fail(::GetLastError());
        if (!h_.close()) fail(::GetLastError());
        if (replace) {
            // ReplaceFileW keeps the replaced file's attributes and permissions, as the
            // POSIX save keeps the mode; a new file simply takes the name. The lock's handle
            // shares deletion, so the replaced file may go while it is held.
            const bool moved = replaces_ ? ::ReplaceFileW(target_.c_str(), tmp_.c_str(), nullptr,
                                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                                         : ::MoveFileExW(tmp_.c_str(), target_.c_str(),
                                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            if (!moved) fail(::GetLastError());
        }
        disarmTemp(slot_);
        tmp_.clear();
        lock_.close();
    }

private:
    // A failed save leaves nothing behind.
    [[noreturn]] void fail(DWORD err) {
        discard();
        throwWinError(path_, err);
    }
    void discard() noexcept {
        h_.close();
        if (!tmp_.empty()) ::DeleteFileW(tmp_.c_str());
        disarmTemp(slot_);
        tmp_.clear();
        lock_.close();
    }
    std::string path_;
    std::wstring target_;
    std::wstring tmp_;
    Handle h_;
    Handle lock_;
    int slot_ = -1;
    bool replaces_ = false;
};

// The backup copy of a file written in place: written to a temporary twin beside the file and
// renamed to its name, so that a copy under that name is always whole; in the user's temporary
// folder under its final name where the file's folder takes no new file.
class WindowsBackup final : public Backup {
public:
    explicit WindowsBackup(const std::wstring& target) : wname_(wide(backupName(utf8(target.data(), target.size())))) {
        h_.reset(createTemp(wname_, tmp_));
        if (!h_.valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
            beside_ = false;
            wchar_t dir[MAX_PATH + 1];
            const DWORD n = ::GetTempPathW(MAX_PATH + 1, dir);
            if (n != 0 && n <= MAX_PATH) {
                const std::size_t cut = wname_.find_last_of(L"/\\");
                const std::wstring base = wname_.substr(cut == std::wstring::npos ? 0 : cut + 1, 200);
                static std::atomic<unsigned> counter{0};
                for (int attempt = 0; attempt < 1000 && !h_.valid(); ++attempt) {
                    wname_ = std::wstring(dir, n) + L"velkamorin-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                             std::to_wstring(counter++) + L"-" + base;
                    h_.reset(::CreateFileW(wname_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
                    if (!h_.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
                }
            }
        }
        const DWORD err = ::GetLastError();
        name_ = shown(utf8(wname_.data(), wname_.size()));
        if (!h_.valid()) throwWinError(name_, err);
        slot_ = armTemp(beside_ ? tmp_ : wname_);
    }
    ~WindowsBackup() override {
        if (committed_) return;
        h_.close();
        ::DeleteFileW(beside_ && !renamed_ ? tmp_.c_str() : wname_.c_str());
        disarmTemp(slot_);
    }
    const std::string& name() const override { return name_; }
    const std::wstring& wideName() const { return wname_; }
    void write(const char* data, std::size_t n) override {
        if (!writeAll(h_.get(), data, n)) throwWinError(name_, ::GetLastError());
    }
    void commit() override {
        if (!::FlushFileBuffers(h_.get())) throwWinError(name_, ::GetLastError());
        if (!h_.close()) throwWinError(name_, ::GetLastError());
        if (beside_) {
            if (!::MoveFileExW(tmp_.c_str(), wname_.c_str(), MOVEFILE_WRITE_THROUGH))
                throwWinError(name_, ::GetLastError());
            renamed_ = true;
        }
        disarmTemp(slot_);
        committed_ = true;
    }
    void remove() override { ::DeleteFileW(wname_.c_str()); }

private:
    std::wstring wname_;
    std::string name_;
    std::wstring tmp_;
    Handle h_;
    int slot_ = -1;
    bool beside_ = true;
    bool renamed_ = false;
    bool committed_ = false;
};

// A target written in place: opened for reading and writing, locked for the save.
class WindowsTarget final : public Target {
public:
    WindowsTarget(std::string path, std::wstring target, HANDLE h)
        : path_(std::move(path)), target_(std::move(target)), h_(h) {}
    ~WindowsTarget() override { guard(nullptr, nullptr); }
    std::uint64_t size() override {
        LARGE_INTEGER n{};
        if (!::GetFileSizeEx(h_.get(), &n)) throwWinError(path_, ::GetLastError());
        return static_cast<std::uint64_t>(n.QuadPart);
    }
    std::size_t readAt(char* buf, std::size_t n, std::uint64_t offset) override {
        OVERLAPPED o = at(offset);
        DWORD got = 0;
        const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        if (!::ReadFile(h_.get(), buf, want, &got, &o)) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_HANDLE_EOF) return 0;
            throwWinError(path_, err);
        }
        return got;
    }
    void writeAt(const char* data, std::size_t n, std::uint64_t offset) override {
        while (n > 0) {
            OVERLAPPED o = at(offset);
            const DWORD chunk = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
            DWORD put = 0;
            BOOL ok = FALSE;
            {
                const Turn turn(slot_);
                ok = ::WriteFile(h_.get(), data, chunk, &put, &o);
            }
            if (!ok) throwWinError(path_, ::GetLastError());
            data += put;
            n -= put;
            offset += put;
        }
    }
    bool reserve(std::uint64_t bytes) override {
        // The allocation grows without moving the end of the file.
        FILE_ALLOCATION_INFO info{};
        info.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes);
        if (::SetFileInformationByHandle(h_.get(), FileAllocationInfo, &info, sizeof info)) return true;
        const DWORD err = ::GetLastError();
        // Wine, for one, has not implemented it.
        if (err == ERROR_INVALID_FUNCTION || err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_PARAMETER ||
            err == ERROR_CALL_NOT_IMPLEMENTED)
            return false;
        throwWinError(path_, err);
    }
    void truncate(std::uint64_t bytes) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
        BOOL ok = FALSE;
        {
            const Turn turn(slot_);
            ok = ::SetFileInformationByHandle(h_.get(), FileEndOfFileInfo, &end, sizeof end);
        }
        if (!ok) throwWinError(path_, ::GetLastError());
    }
    void sync() override {
        if (!::FlushFileBuffers(h_.get())) throwWinError(path_, ::GetLastError());
    }
    std::unique_ptr<Backup> backup() override { return std::make_unique<WindowsBackup>(target_); }
    void guard(const std::string* earlier, const Backup* backup) override {
        const bool armed = earlier != nullptr || backup != nullptr;
        if (slot_ < 0 && armed) slot_ = claimRestore();
        if (slot_ < 0) return;
        RestoreSlot& r = restoreSlots[slot_];
        const std::wstring name = backup != nullptr ? wide(backup->name()) : std::wstring();
        {
            const Turn turn(slot_);
            r.h = h_.get();
            r.bytes = earlier != nullptr ? earlier->data() : nullptr;
            r.size = earlier != nullptr ? earlier->size() : 0;
            // A name too long for the slot: the copy stays after an interruption, and is named.
            const std::size_t len = name.size() < std::size(r.backup) ? name.size() : 0;
            name.copy(r.backup, len);
            r.backup[len] = L'\0';
            r.state.store(earlier != nullptr ? SLOT_ARMED : backup != nullptr ? SLOT_WHOLE : SLOT_FREE);
        }
        if (!armed) slot_ = -1;
    }

private:
    std::string path_;
    std::wstring target_;
    Handle h_;
    int slot_ = -1;
};

class WindowsTemporaryFile final : public text::TemporaryFile {
public:
    explicit WindowsTemporaryFile(const std::string& suffix) {
        wchar_t dir[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, dir);
        if (n == 0 || n > MAX_PATH) throwWinError("%TEMP%", ::GetLastError());
        static std::atomic<unsigned> counter{0};
        const std::wstring stem =
            std::wstring(dir, n) + L"velkamorin-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
        for (int attempt = 0; attempt < 1000; ++attempt) {
            wname_ = stem + std::to_wstring(counter++) + wide(suffix);
            h_.reset(::CreateFileW(wname_.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY, nullptr));
            if (h_.valid() || ::GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (!h_.valid()) throwWinError(utf8(dir, n), ::GetLastError());
        name_ = utf8(wname_.data(), wname_.size());
        slot_ = armTemp(wname_);
    }
    ~WindowsTemporaryFile() override {
        h_.close();
        if (!kept_) ::DeleteFileW(wname_.c_str());
        disarmTemp(slot_);
    }
    const std::string& name() const override { return name_; }
    std::unique_ptr<text::InputFile> openRead() override {
        Handle h(::CreateFileW(wname_.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!h.valid()) throwWinError(name_, ::GetLastError());
        return std::make_unique<WindowsInputFile>(name_, h.release());
    }
    void write(const char* data, std::size_t n) override {
        if (!writeAll(h_.get(), data, n)) throwWinError(name_, ::GetLastError());
    }
    void sync() override {
        if (!::FlushFileBuffers(h_.get())) throwWinError(name_, ::GetLastError());
    }
    void keep() override {
        kept_ = true;
        disarmTemp(slot_);
    }

private:
    std::wstring wname_;
    std::string name_;
    Handle h_;
    int slot_ = -1;
    bool kept_ = false;
};

/// Volume and file index of an existing file, links followed; false when it cannot be looked up.
bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle h(
        ::CreateFileW(wide(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.valid() && ::GetFileInformationByHandle(h.get(), &info) != 0;
}

void installCtrlHandlerOnce() {
    static const bool installed = (::SetConsoleCtrlHandler(cleanUp, TRUE), true);
    (void)installed;
}

}  // namespace

std::unique_ptr<text::InputFile> SystemFileSystem::openRead(const std::string& path) {
    if (path.empty()) throw FileError(text::NO_FILE_NAME);
    const std::wstring name = wide(path);
    const DWORD attrs = ::GetFileAttributesW(name.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) throwFileError(path, EISDIR);
    Handle h(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.valid()) throwWinError(path, ::GetLastError());
    // A console, a pipe or a device may never end; the system has no error for it.
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) throw FileError(text::shownName(path) + ": Keine reguläre Datei");
    const std::string real = utf8(followLink(fullPath(name)));
    if (isBackupName(path) || isBackupName(real)) detail::throwBackupGiven(path, true);
    if (const std::string backup = backupName(real); exists(backup)) {
        // A save in place under way holds the file's lock: its end is waited for.
        lockFile(h.get(), path, 0);
        OVERLAPPED whole{};
        ::UnlockFileEx(h.get(), 0, MAXDWORD, MAXDWORD, &whole);
        if (exists(backup)) detail::throwPending(path, shown(backup));
    }
    return std::make_unique<WindowsInputFile>(path, h.release());
}

std::unique_ptr<text::OutputFile> SystemFileSystem::create(const std::string& path) {
    installCtrlHandlerOnce();
    if (path.empty()) throw FileError(text::NO_FILE_NAME);
    std::wstring target = fullPath(wide(path));
    DWORD attrs = ::GetFileAttributesW(target.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        target = followLink(target);
        attrs = ::GetFileAttributesW(target.c_str());
    }
    const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD err = ::GetLastError();
        // A missing folder, a name the system cannot take: fails here.
        if (err != ERROR_FILE_NOT_FOUND) throwWinError(path, err);
    }
    if (isBackupName(path) || isBackupName(utf8(target))) detail::throwBackupGiven(path, false);
    // Checked with the file's lock held: a save in place under way has then ended.
    const auto refusePending = [&] {
        if (const std::string backup = backupName(utf8(target)); platform::exists(backup))
            detail::throwPending(path, shown(backup));
    };
    const auto inPlaceSave = [&] {
        Handle h(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid()) throwWinError(path, ::GetLastError());
        lockFile(h.get(), path);
        refusePending();
        return saveInPlace(inPlace(path, std::make_unique<WindowsTarget>(path, target, h.release())));
    };
    Handle lock;
    if (exists) {
        // Windows has no error of its own for these two: the C runtime's texts, as on Linux.
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) throwFileError(path, EISDIR);
        if (attrs & FILE_ATTRIBUTE_READONLY) throwFileError(path, EACCES);
        Handle probe(::CreateFileW(target.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!probe.valid()) throwWinError(path, ::GetLastError());
        // A device is the destination itself; opened without truncating.
        if (::GetFileType(probe.get()) != FILE_TYPE_DISK) {
            Handle h(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!h.valid()) throwWinError(path, ::GetLastError());
            return std::make_unique<WindowsOutputFile>(path, h.release());
        }
        // A new file would split a hard link.
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(probe.get(), &info) && info.nNumberOfLinks > 1) return inPlaceSave();
        // The file replaced is locked as the one written in place is: the second save
        // replaces only after the first has.
        lock.reset(::CreateFileW(target.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr));
        if (lock.valid()) lockFile(lock.get(), path);
    }
    refusePending();
    std::wstring name;
    Handle h(createTemp(target, name));
    if (!h.valid()) {
        const DWORD err = ::GetLastError();
        // A folder that takes no new file may still hold a file we may write.
        if (exists && err == ERROR_ACCESS_DENIED) {
            lock.close();
            return inPlaceSave();
        }
        throwWinError(path, err);
    }
    return std::make_unique<WindowsOutputFile>(path, target, name, h.release(), exists, lock.release());
}

std::unique_ptr<text::TemporaryFile> SystemFileSystem::createTemporary(const std::string& suffix) {
    installCtrlHandlerOnce();
    return std::make_unique<WindowsTemporaryFile>(suffix);
}

bool SystemFileSystem::sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!identify(a, ia) || !identify(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

SystemFileSystem& systemFileSystem() {
    static SystemFileSystem fs;
    return fs;
}

bool exists(const std::string& path) { return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isFolder(const std::string& path) {
    const DWORD attrs = ::GetFileAttributesW(wide(path).c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> commandLineWords(int, char*[]) {
    // The C runtime's argv is in the ANSI code page, which cannot hold every name: the wide
    // command line can.
    int n = 0;
    wchar_t** w = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> words;
    for (int i = 1; w && i < n; ++i) words.push_back(utf8(w[i], std::wcslen(w[i])));
    if (w) ::LocalFree(w);
    return words;
}

void binaryStandardStreams() {
    // UTF-8 bytes and "\n" line ends pass unchanged, as on Linux.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void closedPipesFailWrites() {}

// msvcrt's stderr cannot be assigned: descriptor 2 is pointed at NUL and back (which moves the
// process's standard error handle along).
struct StandardErrorDropped::Saved {
    int descriptor = -1;
};

StandardErrorDropped::StandardErrorDropped() : saved_(std::make_unique<Saved>()) {
    std::fflush(stderr);
    const int nul = _open("NUL", _O_WRONLY | _O_BINARY);
    if (nul < 0) return;
    saved_->descriptor = _dup(2);
    if (saved_->descriptor >= 0 && _dup2(nul, 2) != 0) {
        _close(saved_->descriptor);
        saved_->descriptor = -1;
    }
    _close(nul);
}

StandardErrorDropped::~StandardErrorDropped() {
    if (saved_->descriptor < 0) return;
    std::fflush(stderr);
    _dup2(saved_->descriptor, 2);
    _close(saved_->descriptor);
}

std::string narrowName(const std::string& path) {
    const auto ansi = [](const std::wstring& w, bool& exact) {
        BOOL defaulted = FALSE;
        const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr,
                                            0, nullptr, &defaulted);
        std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
        if (n > 0)
            ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out.data(), n,
                                  nullptr, &defaulted);
        exact = n > 0 && !defaulted;
        return out;
    };
    if (::GetACP() == CP_UTF8) return path;
    const std::wstring w = wide(path);
    bool exact = false;
    std::string out = ansi(w, exact);
    if (exact) return out;
    std::wstring shortName(32768, L'\0');
    const DWORD n = ::GetShortPathNameW(w.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
    if (n == 0 || n >= shortName.size()) return path;
    shortName.resize(n);
    out = ansi(shortName, exact);
    return exact ? out : path;
}

void preferLargePages(void*, std::size_t) {}  // large pages need a privilege users do not have
void preferLargeHeap() {}

void* libraryFunction(const std::string& name, const char* symbol) {
    // Never freed: the functions stay in use until the process ends.
    const HMODULE library = ::LoadLibraryW(wide(name).c_str());
    if (library == nullptr) throwWinError(name, ::GetLastError());
    const FARPROC f = ::GetProcAddress(library, symbol);
    if (f == nullptr) throw FileError(name + ": " + symbol + " fehlt");
    return reinterpret_cast<void*>(f);
}

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string utf8(const std::wstring& w) { return utf8(w.data(), w.size()); }

}  // namespace platform

#endif  // _WIN32
