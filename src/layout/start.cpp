// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/start.h"

#include "text/encoding.h"

namespace layout {

Start startOf(const std::vector<std::string>& args, bool toolkitLeft) {
    Start start;
    bool options = true;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--help" || a == "-h")) {
            return {Start::Ask::Help, std::nullopt, {}};
        } else if (options && a == "--version") {
            return {Start::Ask::Version, std::nullopt, {}};
        } else if (toolkitLeft) {
            continue;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return {Start::Ask::Refused, std::nullopt, "unbekannte Option »" + a + "«"};
        } else if (start.file) {
            return {Start::Ask::Refused, std::nullopt, "nur eine Datei, nicht auch »" + a + "«"};
        } else {
            start.file = a;
        }
    }
    return start;
}

std::optional<Answer> answerOf(const Start& start, const std::string& program, const std::string& version) {
    switch (start.ask) {
        case Start::Ask::Help:
            return Answer{"Aufruf: " + program +
                          " [DATEI]\n"
                          "Hält die Bitmeldungen eines S7-Datenbausteins (AWL-Quelle) und die Meldeliste des\n"
                          "Bediengeräts (WinCC flexible, TIA Portal) gleich: lesen, erzeugen, abgleichen.\n"
                          "\n"
                          "  DATEI      öffnet das Programm mit dieser Datei: eine AWL-Quelle steht im\n"
                          "             Hauptfenster zum Lesen bereit, eine Alarmliste oder TIA-Tabelle im\n"
                          "             Fenster »WCC lesen«, das sich mit öffnet (erkannt am Inhalt)\n"
                          "  --help     zeigt diese Hilfe und endet\n"
                          "  --version  zeigt die Version und endet\n"
                          "\n"
                          "Ohne Fenster arbeitet velkamorin-cli (velkamorin-cli --help).\n"};
        case Start::Ask::Version:
            return Answer{program + " " + version +
                          "\n"
                          "Copyright (C) 2026 Velkamorin Developer\n"
                          "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
                          "Dies ist freie Software: Sie können sie verändern und weitergeben.\n"
                          "Es gibt KEINE GARANTIE, soweit gesetzlich zulässig.\n"};
        case Start::Ask::Refused:
            return Answer{program + ": " + start.refusal + "\n»" + program + " --help« zeigt den Aufruf.\n", true, 2};
        case Start::Ask::Windows:
            break;
    }
    return std::nullopt;
}

WindowId openGiven(app::Application& application, text::FileSystem& fs, const std::string& path) {
    const text::FileKind kind = text::kindOfFile(fs, path);
    // Taken as the field's file dialog would answer: the name shown, chosen, in aqua.
    if (kind == text::FileKind::AlarmList || kind == text::FileKind::Workbook) {
        application.exportWindow.WinFlex_AlarmsName_OnDblClick(path);
        return WindowId::Export;
    }
    application.main.Hole_AWL_DateiName_ButtonClick(path);
    return WindowId::Main;
}

}  // namespace layout
