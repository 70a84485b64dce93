// SPDX-License-Identifier: GPL-3.0-or-later
// The new-source window driven as a user would: field texts typed in any order, each
// followed by the field's check where it has one, the boxes ticked or not, the encoding
// picked, then the generator writing into memory. The input is a sequence of steps separated by NUL bytes;
// the first byte of a step picks the field and the boxes, the rest is the text typed.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzutil.h"
#include "model/tables.h"
#include "newsource/neueawlquelleerzeugen.h"
#include "stlsource/writer.h"
#include "text/encoding.h"
#include "text/stringc.h"

namespace {

using fuzzutil::check;
using model::FieldColour;
using newsource::NeueAwlQuelleErzeugen;

const std::string COUNT_NOT_DIVISIBLE = "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert";

fuzzutil::MemoryFileSystem& files() {
    static fuzzutil::MemoryFileSystem fs;
    return fs;
}

bool isInteger(const std::string& s) { return text::toInteger(s).has_value(); }

/// The count check leaves an integer that is a multiple of 16 (or negative) and at most
/// the capacity; a correction shows in red.
void countChecked(NeueAwlQuelleErzeugen& w, const std::string& typed) {
    const std::size_t before = w.ListBox1.lines().size();
    w.MeldeAnzahl_EditChange();
    const std::string& now = w.MeldeAnzahl_Edit.text();
    check(isInteger(now), "the count check leaves an integer");
    const std::int32_t N = text::integerValue(now);
    check(N <= model::DSET_MAX, "the count check keeps the count within the capacity");
    check(N < 0 || N % 16 == 0, "the count check leaves a multiple of 16");
    if (isInteger(typed)) check(w.MELDEANZAHL == N, "MELDEANZAHL is the count the field shows");
    if (now != typed) check(w.ListBox1.lines().size() > before, "a corrected count is reported");
    if (w.ListBox1.lines().size() > before)
        check(w.Feedback_1.colour == FieldColour::Red && w.Feedback_1.text == w.ListBox1.lines().back(),
              "the last message is the red feedback");
    else
        check(w.Feedback_1.text.empty() && w.MeldeAnzahl_Edit.colour == FieldColour::Aqua,
              "an accepted count is marked as edited");
    if (text::integerValue(typed) % 16 > 0 && isInteger(typed))
        check(w.ListBox1.lines()[before] == COUNT_NOT_DIVISIBLE, "a count not divisible by 16 is named first");
}

/// The acknowledge-write check: at most three messages, the last one in red.
void ackWriteChecked(NeueAwlQuelleErzeugen& w) {
    const std::size_t before = w.ListBox1.lines().size();
    w.QuittierbitSchreiben_EditEditingDone();
    const std::size_t added = w.ListBox1.lines().size() - before;
    check(added <= 3, "the acknowledge-write check gives at most three messages");
    if (added > 0)
        check(w.Feedback_1.colour == FieldColour::Red && w.Feedback_1.text == w.ListBox1.lines().back(),
              "the last message is the red feedback");
    else
        check(w.Feedback_1.text.empty() && w.QuittierbitSchreiben_Edit.colour == FieldColour::Aqua,
              "an accepted start bit is marked as edited");
}

/// The trigger start bit is warned about in yellow, never corrected.
void triggerBitChecked(NeueAwlQuelleErzeugen& w) {
    const std::string before = w.TriggerBitNr_Edit.text();
    w.TriggerBitNr_EditChange();
    check(w.TriggerBitNr_Edit.text() == before, "the trigger start bit is not corrected");
    const bool warned = text::integerValue(before) % 16 > 0;
    check(warned ? w.Feedback_1.colour == FieldColour::Yellow : w.Feedback_1.text.empty(),
          "a start bit not divisible by 16 is warned about");
}

/// The first number is never corrected: one from 1 whose alarms end within 32 bits (when the
/// count field holds an integer) is only marked, any other refused in red.
void firstNumberChecked(const NeueAwlQuelleErzeugen& w, const std::string& typed) {
    check(w.Edit_Meldenummer.text() == typed, "the first number is not corrected");
    const auto first = text::toInteger(typed);
    const auto count = text::toInteger(w.MeldeAnzahl_Edit.text());
    const bool generated = first && *first >= 1 && (!count || std::int64_t{*first} + *count - 1 <= INT32_MAX);
    if (generated)
        check(w.Feedback_1.text.empty() && w.Edit_Meldenummer.colour == FieldColour::Aqua,
              "a first number the generator takes is only marked");
    else
        check(w.Edit_Meldenummer.colour == FieldColour::Red && w.Feedback_1.colour == FieldColour::Red &&
                  w.Feedback_1.text == w.ListBox1.lines().back(),
              "a first number the generator refuses is refused in red");
}

/// The lines of a generated source: every line ends with CR LF, no CR, LF or 0x1A stands
/// alone, and there are the header, N trigger elements, N acknowledge elements when the
/// PLC acknowledges, and the tail.
void checkSource(const NeueAwlQuelleErzeugen& w, const std::string& written) {
    // UTF-8 as chosen: the byte-order mark first, and every byte after it part of a character.
    const bool utf8 = stlsource::encodingOf(w.Kodierung_ComboBox) == stlsource::SourceEncoding::Utf8;
    check(written.starts_with("\xEF\xBB\xBF") == utf8, "a UTF-8 source, and only one, starts with its mark");
    const std::string src = utf8 ? written.substr(3) : written;
    if (utf8) check(text::validUtf8Prefix(src, false) == src.size(), "a UTF-8 source is UTF-8 throughout");
    std::size_t lines = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        check(c != '\x1a', "no end-of-file byte in a source");
        if (c == '\r') {
            check(i + 1 < src.size() && src[i + 1] == '\n', "a CR only before its LF");
            check(i - lineStart <= stlsource::SOURCE_LINE_MAX, "no line longer than the reader takes");
            ++lines;
            ++i;
            lineStart = i + 1;
        } else {
            check(c != '\n', "no LF without its CR");
        }
    }
    check(!src.empty() && src.back() == '\n', "the source ends with its line end");
    const std::int32_t N = std::max(0, text::integerValue(w.MeldeAnzahl_Edit.text()));
    const std::size_t elements = static_cast<std::size_t>(N) * (w.Ack_plc_Checkbox ? 2 : 1);
    check(lines == 28 + elements, "a source has its header, its elements and its tail");
    // Every number in decimal, the value of the field's text, whatever prefix it took.
    const auto decimal = [](const model::EditField& f) { return std::to_string(text::integerValue(f.text())); };
    check(src.rfind("DATA_BLOCK DB " + decimal(w.TriggerDB_Nr_Edit) + "\r\n", 0) == 0,
          "a source starts with its block, numbered in decimal");
    for (const std::string& line : {"//  Meldungsanzahl " + std::to_string(N) + "\r\n",
                                    "//  Meldenummer-Start " + decimal(w.Edit_Meldenummer) + "\r\n",
                                    "//  Triggerbit-Start " + decimal(w.TriggerBitNr_Edit) + "\r\n"})
        check(src.find(line) != std::string::npos, "the header's numbers are written in decimal");
    static const std::string tail = "  END_STRUCT ;\r\n\r\n\r\nBEGIN\r\nEND_DATA_BLOCK\r\n\r\n\r\n";
    check(src.size() >= tail.size() && src.compare(src.size() - tail.size(), tail.size(), tail) == 0,
          "a source ends with its block tail");
    const std::string S =
        text::STRLNULLINT(stlsource::elementNumber(text::integerValue(w.Edit_Meldenummer.text()), 0), 4);
    if (N > 0)
        check(src.find("\r\n   stoer_" + S + " : BOOL ; // stoertext " + S + "\r\n") != std::string::npos,
              "the first element carries its number and placeholder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in = fuzzutil::bytesOf(data, size);
    fuzzutil::MemoryFileSystem& fs = files();
    fs.clearSaved();
    NeueAwlQuelleErzeugen w(fs);  // as the window opens at a start

    std::size_t from = 0;
    while (from < in.size()) {
        const std::size_t end = std::min(in.find('\0', from), in.size());
        const std::string_view step = in.substr(from, end - from);
        from = end + 1;
        if (step.empty()) continue;
        const auto pick = static_cast<unsigned char>(step[0]);
        const std::string typed(step.substr(1));
        w.Ack_hmi_Checkbox = (pick & 0x40) != 0;
        w.Ack_plc_Checkbox = (pick & 0x80) != 0;
        switch (pick & 0x0F) {
            case 0:
                w.Hole_AWL_DateiName_OnDblClick(typed);
                if (typed != "<Datei>.AWL") check(w.AWL_DEFINED, "a name picked in the dialog counts as chosen");
                break;
            case 1:
                w.MeldeAnzahl_Edit.setText(typed);
                countChecked(w, typed);
                break;
            case 2:
                w.QuittierbitSchreiben_Edit.setText(typed);
                ackWriteChecked(w);
                break;
            case 3:
                w.TriggerBitNr_Edit.setText(typed);
                triggerBitChecked(w);
                break;
            case 4:
                w.QuittierbitLesenNr_Edit.setText(typed);
                triggerBitChecked(w);  // the same handler serves both start-bit fields
                break;
            case 5:
                w.Edit_Meldenummer.setText(typed);
                w.Edit_MeldenummerChange();
                firstNumberChecked(w, typed);
                break;
            case 6:
                w.Meldeklasse_Edit.setText(typed);
                break;
            case 7:
                w.Edit_Triggervariable.setText(typed);
                break;
            case 8:
                w.TriggerDB_Nr_Edit.setText(typed);
                break;
            case 9:
                w.QuittiervariableLesen_Edit.setText(typed);
                break;
            case 10:
                w.Sprache_Edit.setText(typed);
                break;
            case 11:
                w.MeldeAnzahl_Edit.setText(typed);
                break;  // typed over without leaving the field
            case 12:
                w.QuittierbitSchreiben_Edit.setText(typed);
                break;
            case 13: {
                // The encoding's list closed on the entry the first typed byte names, or on none:
                // then the view gives it back the entry it had.
                const std::int32_t kept = w.Kodierung_ComboBox.itemIndex;
                const std::string feedback = w.Feedback_1.text;
                w.Kodierung_ComboBox.itemIndex = typed.empty() ? -1 : static_cast<unsigned char>(typed[0]) % 3 - 1;
                w.Kodierung_ComboBox_OnCloseUp();
                if (w.Kodierung_ComboBox.itemIndex < 0) {
                    check(w.Feedback_1.text == feedback, "a list closed without a choice changes nothing");
                    w.Kodierung_ComboBox.itemIndex = kept;
                } else {
                    check(w.Feedback_1.text.starts_with("Kodierung der AWL-Quelle: ") &&
                              w.Feedback_1.colour == FieldColour::Aqua,
                          "the encoding chosen is shown");
                }
                break;
            }
            default:
                break;
        }
    }

    const std::size_t before = w.ListBox1.lines().size();
    w.AWL_Gen_Strt_ButtonClick();
    const std::int32_t N = text::integerValue(w.MeldeAnzahl_Edit.text());
    if (!w.AWL_DEFINED) {
        check(!fs.committed && w.Feedback_1.text == "AWL-Quelle-Datei: zuerst Datei-Auswahl",
              "no source before a name was chosen");
        return 0;
    }
    if (N > model::DSET_MAX) {
        // Refused, by the count's check or by a field checked before it.
        check(!fs.committed && w.Feedback_1.colour == FieldColour::Red && w.ListBox1.lines().size() == before + 2,
              "a count above the capacity is refused and nothing is written");
        return 0;
    }
    if (!fs.committed) {
        // Refused: a value the reader would refuse, named in red, and nothing written.
        check(w.Feedback_1.colour == FieldColour::Red && w.ListBox1.lines().size() == before + 2,
              "a refused value is reported in red and nothing is written");
        return 0;
    }
    check(w.Feedback_1.text == "AWL-Quelle erzeugt", "the generator writes and reports its file");
    check(w.MELDEANZAHL == N, "the generator takes the count");
    checkSource(w, fs.saved);
    return 0;
}
