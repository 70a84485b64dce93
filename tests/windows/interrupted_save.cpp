// SPDX-License-Identifier: GPL-3.0-or-later
// A save in place cut short from outside, under Wine: the program writes half of the new
// content into the file (which has a second hard name, so it is written in place), creates
// "bereit" beside it and waits, for interrupted_save.sh to end it as Ctrl+C does.
//   interrupted_save save FILE   saves 400000 bytes "n" into FILE, stopping half way
//   interrupted_save read FILE   prints "gelesen" or the file error of opening FILE

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/winapi.h"
#include "testutil.h"
#include "text/textfile.h"

namespace {

class Halt final : public testutil::ForwardingTarget {
public:
    explicit Halt(std::unique_ptr<platform::Target> real) : ForwardingTarget(std::move(real)) {}
    void writeAt(const char* data, std::size_t n, std::uint64_t at) override {
        real_->writeAt(data, n / 2, at);
        const HANDLE ready =
            ::CreateFileW(L"bereit", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ::CloseHandle(ready);
        ::Sleep(INFINITE);
    }
};

class Halted final : public platform::SystemFileSystem {
protected:
    std::unique_ptr<platform::Target> inPlace(const std::string&, std::unique_ptr<platform::Target> t) override {
        return std::make_unique<Halt>(std::move(t));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    platform::binaryStandardStreams();
    const std::vector<std::string> words = platform::commandLineWords(argc, argv);
    if (words.size() != 2) return 2;
    Halted fs;
    try {
        if (words[0] == "read") {
            fs.openRead(words[1]);
            std::puts("gelesen");
            return 0;
        }
        text::BufferedWriter out(fs.create(words[1]));
        out.write(std::string(400000, 'n'));
        out.close();
        std::puts("nicht unterbrochen");
    } catch (const text::FileError& e) {
        std::printf("%s\n", e.what());
    }
    return 1;
}
