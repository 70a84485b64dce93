// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/reader.h"

#include <memory>

#include "stlsource/construction.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace stlsource {

using model::FieldColour;

void SET_AWL_SET(model::AWL_SET_TYPE& A, std::int32_t BIT, std::int32_t OFFS, std::string_view T) {
    A.BYTE_NR = BIT / 8;
    A.BIT_NR = BIT % 8;
    const std::int64_t correction = (A.BYTE_NR % 2 != 0) ? -8 : 8;
    A.MNR = text::wrap32(std::int64_t{OFFS} + A.BIT_NR + 8 * std::int64_t{A.BYTE_NR} + correction);
    A.TEXT = T;
}

namespace {

enum class Part {
    Block,
    Title,
    Header,
    Class,
    Count,
    Language,
    FirstNumber,
    TriggerTag,
    TriggerBit,
    ReadAckTag,
    ReadAckBit,
    WriteAckBit,
    EndMarker,
    Version,
    Struct,
    Elements,
    Complete,
    Failed,
};

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

class Reader {
public:
    Reader(model::MainFields& f, model::SharedData& d) : f_(f), d_(d) {}

    void line(const std::string& s) {
        ++ZEILE;
        switch (PART) {
            case Part::Block:
                block(s);
                break;
            case Part::Title:
                if (find(s, "TITLE")) PART = Part::Header;
                break;
            case Part::Header:
                if (find(s, "//Velkamorin_BEGIN")) {
                    PART = Part::Class;
                } else if (find(s, "VERSION")) {
                    f_.ListBox1.add("Fehler: VELKAMORIN- Header fehlt in der AWL-Quelle, Lesen nicht möglich");
                    fail();
                }
                break;
            case Part::Class:
                if (const auto P = find(s, "Meldeklasse")) {
                    quoted(s, P + 9, f_.Meldeklasse_Edit);
                    PART = Part::Count;
                }
                break;
            case Part::Count:
                if (const auto P = find(s, "Meldungsanzahl")) {
                    number(s, P + 15, f_.MeldeAnzahl_Edit);
                    PART = Part::Language;
                }
                break;
            case Part::Language:
                if (const auto P = find(s, "Sprache")) quoted(s, P + 8, f_.Sprache_Edit);
                PART = Part::FirstNumber;
                break;
            case Part::FirstNumber:
                if (const auto P = find(s, "Meldenummer-Start")) {
                    if (number(s, P + 18, f_.Edit_Meldenummer)) {
                        d_.MELDENUMMER_STRT = text::integerValue(f_.Edit_Meldenummer.text());
                        PART = Part::TriggerTag;
                    }
                }
                break;
            case Part::TriggerTag:
                if (const auto P = find(s, "Trigger_Var_Name")) quoted(s, P + 17, f_.Edit_Triggervariable);
                PART = Part::TriggerBit;
                break;
            case Part::TriggerBit:
                if (const auto P = find(s, "Triggerbit-Start")) {
                    if (number(s, P + 16, f_.TriggerBitNr_Edit)) PART = Part::ReadAckTag;
                }
                break;
            case Part::ReadAckTag:
                if (const auto P = find(s, "QuitLesen_Var_Name")) quoted(s, P + 18, f_.QuittiervariableLesen_Edit);
                PART = Part::ReadAckBit;
                break;
            case Part::ReadAckBit:
                if (const auto P = find(s, "QuitLesen-Start")) {
                    if (number(s, P + 16, f_.QuittierbitLesenNr_Edit)) f_.Ack_hmi_Checkbox = true;
                }
                PART = Part::WriteAckBit;
                break;
            case Part::WriteAckBit: {
                const auto P = find(s, "QuitSchreiben-Start");
                if (P && number(s, P + 15, f_.QuittierbitSchreiben_Edit))
                    f_.Ack_plc_Checkbox = true;
                else
                    f_.QuittierbitSchreiben_Edit.setText("0");
                PART = Part::EndMarker;
                break;
            }
            case Part::EndMarker:
                if (find(s, "Velkamorin_END")) PART = Part::Version;
                break;
            case Part::Version:
                if (find(s, "VERSION")) PART = Part::Struct;
                break;
            case Part::Struct:
                if (find(s, "STRUCT")) {
                    M_CNT = 0;
                    M_ESTIM = text::integerValue(f_.MeldeAnzahl_Edit.text());
                    PART = Part::Elements;
                }
                break;
            case Part::Elements:
                element(s);
                break;
            case Part::Complete:
            case Part::Failed:
                break;
        }
    }

    /// Whether the state still looks at lines; the rest of the file is read unexamined.
    bool examining() const { return PART != Part::Complete && PART != Part::Failed; }

    /// The end of the file: a source that stops inside the element declaration after some
    /// but not all of its elements fails instead of reporting a success with nothing placed.
    void end() {
        if (PART == Part::Elements && M_CNT > 0 && M_CNT < M_ESTIM) {
            f_.ListBox1.add("Fehler: gelesen = " + std::to_string(M_CNT) + " erwartet " + f_.MeldeAnzahl_Edit.text());
            fail();
        }
    }

    bool OK = false;
    std::int32_t M_CNT = 0;
    std::int32_t ZEILE = 0;

private:
    /// 1-based position of the word in the line, 0 when absent.
    static std::int32_t find(const std::string& s, const char* word) {
        const auto p = s.find(word);
        return p == std::string::npos ? 0 : static_cast<std::int32_t>(p) + 1;
    }

    void take(model::EditField& field, std::string value) {
        field.setText(std::move(value));
        field.colour = FieldColour::Yellow;
    }

    void quoted(const std::string& s, std::int32_t from, model::EditField& field) {
        std::string v = text::FIND_QUOTESTRING(s, from, false);
        if (!v.empty()) take(field, std::move(v));
    }

    bool number(const std::string& s, std::int32_t from, model::EditField& field) {
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (!text::FIND_NUMBER(s, from, static_cast<std::int32_t>(s.size()), pos, len)) return false;
        take(field, std::string(text::substr1(s, pos, len)));
        return true;
    }

    void fail() {
        PART = Part::Failed;
        OK = false;
        d_.AWL_ANZ = 0;
    }

    void block(const std::string& s) {
        const std::int32_t P = find(s, "DATA_BLOCK");
        if (!P) return;
        const std::int32_t afterOpen = text::POSSUCC("\"", s, P + 9);
        if (afterOpen > 0) {
            const std::int32_t Q = afterOpen - 1;
            const std::int32_t afterClose = text::POSSUCC("\"", s, Q + 2);
            if (afterClose == 0) return;
            setBlock(std::string(text::substr1(s, Q, afterClose - Q)));
            PART = Part::Title;
            return;
        }
        const std::int32_t afterD = text::POSSUCC("DB", s, P + 9);
        if (afterD == 0) return;
        std::int32_t pos = 0;
        std::int32_t len = 0;
        if (text::FIND_NUMBER(s, afterD, static_cast<std::int32_t>(s.size()), pos, len)) {
            setBlock("DB " + std::string(text::substr1(s, pos, len)));
            PART = Part::Title;
        } else {
            f_.ListBox1.add("FEHLER Zeile " + std::to_string(ZEILE) + " : keine DB-Nummer");
            fail();
        }
    }

    void setBlock(std::string id) {
        f_.fillingFromSource = true;
        f_.TriggerDB_Nr_Edit.setText(std::move(id));
        f_.fillingFromSource = false;
    }

    void element(const std::string& s) {
        if (find(s, "END_STRUCT")) {
            if (M_CNT < M_ESTIM) {
                f_.ListBox1.add("Fehler: gelesen = " + std::to_string(M_CNT) + " erwartet " +
                                f_.MeldeAnzahl_Edit.text());
                fail();
            }
            return;
        }
        const std::int32_t P = find(s, "BOOL");
        if (!P) {
            f_.ListBox1.add("Fehler Zeile " + std::to_string(ZEILE) + ": Zeile nicht interpretierbar: BOOL fehlt");
            fail();
            return;
        }
        OK = true;
        if (M_CNT >= model::DSET_MAX) {
            f_.ListBox1.add("Fehler: Maximal " + std::to_string(model::DSET_MAX) + " Meldungen zulässig");
            fail();
            return;
        }
        std::string_view textOf;
        const std::int32_t afterSlash = text::POSSUCC("//", s, P + 5);
        if (afterSlash > 0) {
            // afterSlash is 1-based just after the first '/', so as a 0-based index it is the
            // first character after "//".
            std::size_t b = static_cast<std::size_t>(afterSlash);
            std::size_t e = s.size();
            while (b < e && isBlank(s[b])) ++b;
            while (e > b && isBlank(s[e - 1])) --e;
            textOf = std::string_view(s).substr(b, e - b);
        }
        ++M_CNT;
        SET_AWL_SET(d_.AWL[static_cast<std::size_t>(M_CNT)], M_CNT - 1, d_.MELDENUMMER_STRT, textOf);
        if (M_CNT >= M_ESTIM) {
            d_.AWL_ANZ = M_CNT;
            PART = Part::Complete;
        }
    }

    model::MainFields& f_;
    model::SharedData& d_;
    Part PART = Part::Block;
    std::int32_t M_ESTIM = 0;
};

}  // namespace

bool LeseAWLQuelle_ButtonClick(model::MainFields& f, model::SharedData& d, text::FileSystem& fs) {
    f.ListBox1.add("---------- AWL-Quelle lesen ------- ");
    if (!d.AWL_FINAME_DEFINED) {
        f.Feedback_1.text = "AWL-Quelle: zuerst Datei-Auswahl";
        f.Feedback_1.colour = FieldColour::Red;
        f.ListBox1.add("Fehler: noch keine Datei ausgewählt : Abbruch");
        return false;
    }
    // A name that cannot be opened (a typing error) leaves the tables and the list read
    // before untouched: only a reading that opened its file and failed invalidates them.
    text::BufferedReader in(fs.openRead(f.AWL_Quelle_Name_Edit.text()));

    f.Feedback_1.text.clear();
    d.AWL_ANZ = 0;
    d.RAM_VALID = false;
    f.Feedback_1.colour = FieldColour::WindowBackground;
    f.resetFilledColours();
    f.Ack_hmi_Checkbox = false;
    f.Ack_plc_Checkbox = false;

    Reader r(f, d);
    try {
        std::string spill;
        std::string_view raw;
        while (in.readLine8(raw, spill)) {
            if (r.examining()) {
                text::assignCp1252AsUtf8(d.INBUF, raw);
                r.line(d.INBUF);
            } else {
                ++r.ZEILE;
            }
        }
        r.end();
    } catch (...) {
        d.AWL_ANZ = 0;
        throw;
    }

    if (r.OK && !AWL_TO_WCC(f, d)) {
        d.AWL_ANZ = 0;
        r.OK = false;
    }
    if (r.OK) {
        d.RAM_VALID = true;
        const std::string msg = "AWL-Quelle gelesen : " + std::to_string(r.M_CNT) + " Meldungen";
        f.Feedback_1.text = msg;
        f.Feedback_1.colour = FieldColour::Aqua;
        f.ListBox1.add(msg);
    } else {
        f.Feedback_1.text = "AWL-Quelle lesen mit Fehler beendet";
        f.Feedback_1.colour = FieldColour::Red;
        f.ListBox1.add("AWL-Quelle lesen mit Fehler beendet");
    }
    return r.OK;
}

bool holdsSource(text::FileSystem& fs, const std::string& path) {
    std::string head(4096, '\0');
    std::size_t got = 0;
    try {
        const auto file = fs.openRead(path);
        while (got < head.size()) {
            const std::size_t n = file->read(head.data() + got, head.size() - got);
            if (n == 0) break;
            got += n;
        }
    } catch (const text::FileError&) {
        return false;  // nothing there to lose, or nothing it could read
    }
    head.resize(got);
    // UTF-16 with a byte-order mark is an alarm list, never a source.
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFE)
        return false;
    for (std::size_t pos = 0; pos < head.size();) {
        std::size_t start = head.find_first_not_of(" \t", pos);
        if (start != std::string::npos && head.compare(start, 10, "DATA_BLOCK") == 0) return true;
        const std::size_t end = head.find_first_of("\r\n", pos);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return false;
}

}  // namespace stlsource
