// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outputs.h"

namespace app {

namespace {

/// The kind of a file as a message names it, with its article ("eine AWL-Quelle").
std::string kindName(text::FileKind kind) {
    switch (kind) {
        case text::FileKind::StlSource:
            return "eine AWL-Quelle";
        case text::FileKind::AlarmList:
            return "eine Alarmliste";
        case text::FileKind::Workbook:
            return "eine TIA-Tabelle (Arbeitsmappe)";
        case text::FileKind::Other:
            break;
    }
    return "eine andere Datei";
}

}  // namespace

std::optional<std::string> otherKind(text::FileSystem& fs, const std::string& path, text::FileKind writes) {
    const text::FileKind kind = text::kindOfFile(fs, path);
    if (kind == text::FileKind::Other || kind == writes) return std::nullopt;
    return kindName(kind);
}

std::unique_ptr<text::OutputFile> OutputGuard::create(const std::string& path) {
    if (inputs_ != nullptr)
        for (const std::string& input : *inputs_)
            if (fs_.sameFile(path, input)) throw RefusedOutput(path, "eine gelesene AWL-Quelle");
    if (list_ != nullptr && fs_.sameFile(path, *list_)) throw RefusedOutput(path, "die gelesene Alarmliste");
    if (const auto other = otherKind(fs_, path, writes_)) throw RefusedOutput(path, *other);
    return fs_.create(path);
}

}  // namespace app
