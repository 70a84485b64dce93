// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the worksheet DiscreteAlarms: the ZIP container through minizip from memory, the
// XML parts through expat. Only the parts needed are inflated, against one budget, so a
// bomb ends as a message; every other problem is a message too.

#include <algorithm>
#include <array>

#include "workbook/reading.h"
#include "workbook/workbook.h"

namespace workbook {

bool isWorkbook(std::string_view firstBytes) { return firstBytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

namespace {

using namespace detail;

/// Reads one part; false with the message when it is damaged, too big or (if needed) missing.
bool readPart(Zip& zip, const std::string& name, bool needed, std::string& out, Reading& s, const Limits& limits) {
    switch (zip.read(name, out)) {
        case Zip::Part::Ok:
            return true;
        case Zip::Part::Missing:
            if (needed) s.report.reportLoss(damagedMsg(name + " fehlt"));
            return !needed;
        case Zip::Part::Damaged:
            s.report.reportLoss(damagedMsg(name + " nicht lesbar"));
            return false;
        case Zip::Part::TooBig:
            s.report.reportLoss("Arbeitsmappe zu groß: " + name + " entpackt über " + mib(limits.inflatedMax));
            return false;
    }
    return false;
}

}  // namespace

Sheet readSheet(std::string_view bytes, model::Report& report, const Limits& limits) {
    Reading s(report);
    if (!isWorkbook(bytes)) {
        s.report.reportLoss("keine Arbeitsmappe (kein ZIP-Archiv)");
        return s;
    }
    Zip zip(bytes, limits.inflatedMax);
    if (!zip.opened()) {
        s.report.reportLoss(damagedMsg("kein gültiges ZIP-Archiv"));
        return s;
    }
    std::string doc;
    Relations rels;
    if (!readPart(zip, "xl/_rels/workbook.xml.rels", true, doc, s, limits) ||
        !parsePart("xl/_rels/workbook.xml.rels", doc, rels, s))
        return s;
    SheetList sheets;
    if (!readPart(zip, "xl/workbook.xml", true, doc, s, limits) || !parsePart("xl/workbook.xml", doc, sheets, s))
        return s;
    if (!sheets.relation) {
        s.report.reportLoss("Arbeitsblatt " + std::string(SHEET_NAME) + " fehlt");
        return s;
    }
    const auto target = rels.targetById.find(*sheets.relation);
    if (target == rels.targetById.end()) {
        s.report.reportLoss(damagedMsg("Verweis auf Arbeitsblatt " + std::string(SHEET_NAME) + " fehlt"));
        return s;
    }

    SharedStrings shared(limits.sharedStringsMax);
    if (!rels.sharedStrings.empty()) {
        const std::string name = partName(rels.sharedStrings);
        if (!readPart(zip, name, true, doc, s, limits)) return s;
        if (!parsePart(name, doc, shared, s)) return s;
        if (shared.tooMany) {
            s.report.reportLoss("Arbeitsmappe: mehr als " + std::to_string(limits.sharedStringsMax) + " Texte in " +
                                name);
            return s;
        }
    }
    Styles styles;
    if (!rels.styles.empty()) {
        const std::string name = partName(rels.styles);
        if (!readPart(zip, name, false, doc, s, limits)) return s;
        if (!doc.empty() && !parsePart(name, doc, styles, s)) return s;
    }

    const std::string name = partName(target->second);
    if (!readPart(zip, name, true, doc, s, limits)) return s;
    s.complete = readWorksheet(name, doc, shared, styles, limits, s);
    return s;
}

Sheet readSheet(text::InputFile& file, model::Report& report, const Limits& limits) {
    std::string bytes;
    std::array<char, 65536> buf;
    for (;;) {
        const std::size_t n = file.read(buf.data(), buf.size());
        if (n == 0) break;
        if (n > limits.fileMax - std::min(bytes.size(), limits.fileMax)) {
            report.reportLoss("Arbeitsmappe größer als " + mib(limits.fileMax));
            return Sheet{};
        }
        bytes.append(buf.data(), n);
    }
    return readSheet(bytes, report, limits);
}

}  // namespace workbook
