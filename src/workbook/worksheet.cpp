// SPDX-License-Identifier: GPL-3.0-or-later
// The worksheet DiscreteAlarms: its header row names the columns, each later row is one alarm.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "text/stringc.h"
#include "workbook/reading.h"

namespace workbook::detail {

namespace {

constexpr std::int32_t ROWS_MAX = 1048576;  // an Excel worksheet's rows
constexpr std::int32_t COLS_MAX = 16384;    // and columns
constexpr std::size_t CELL_CHARS_MAX = 32767;

/// The columns the reader takes, found by their header text.
enum Field : std::size_t {
    ID,
    CLASS,
    TRIGGER_TAG,
    TRIGGER_BIT,
    ACK_TAG,
    ACK_BIT,
    PLC_ACK_TAG,
    PLC_ACK_BIT,
    GROUP,
    REPORT,
    FIRST_TEXT,
    FIELD_COUNT = FIRST_TEXT + model::LANG_MAX
};

/// The headers as TIA Portal writes them, by field: the names the messages use.
constexpr std::array<std::string_view, FIRST_TEXT> FIXED_HEADERS = {"ID",
                                                                    "Class",
                                                                    "Trigger tag",
                                                                    "Trigger bit",
                                                                    "Acknowledgement tag",
                                                                    "Acknowledgement bit",
                                                                    "PLC acknowledgement tag",
                                                                    "PLC acknowledgement bit",
                                                                    "Group",
                                                                    "Report"};

/// Other spellings of those headers that real sheets use (compared as headerKey gives them):
/// the American "acknowledgment", written by some versions and generators.
struct Spelling {
    std::string_view key;
    Field field;
};
constexpr std::array<Spelling, 4> OTHER_SPELLINGS = {{{"acknowledgment tag", ACK_TAG},
                                                      {"acknowledgment bit", ACK_BIT},
                                                      {"plc acknowledgment tag", PLC_ACK_TAG},
                                                      {"plc acknowledgment bit", PLC_ACK_BIT}}};

/// The text column's header begins with one of these (as headerKey gives it), then "[",
/// the language code and "]": "Event text [de-DE], Alarm text" as TIA Portal's current help
/// documents it and generators write it, "Alarm text [de-DE], Alarm text" as older exports.
constexpr std::array<std::string_view, 2> TEXT_PREFIXES = {"event text", "alarm text"};

/// A header as the reader compares it: without surrounding blanks, runs of blanks as one,
/// ASCII letters in lower case. Hand-made sheets write "PLC Acknowledgement Tag" or "ID ".
std::string headerKey(std::string_view h) {
    std::string key;
    for (const char c : trimmed(h)) {
        if (c == ' ' || c == '\t') {
            if (!key.empty() && key.back() != ' ') key += ' ';
        } else {
            key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return key;
}

std::optional<std::size_t> fixedField(const std::string& key) {
    for (std::size_t k = 0; k < FIXED_HEADERS.size(); ++k)
        if (key == headerKey(FIXED_HEADERS[k])) return k;
    for (const Spelling& s : OTHER_SPELLINGS)
        if (key == s.key) return s.field;
    return std::nullopt;
}

/// The language code of a text column's header, or nothing for any other header.
std::optional<std::string> textLanguage(const std::string& header) {
    const std::string key = headerKey(header);
    for (const std::string_view prefix : TEXT_PREFIXES) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t bracket =
            key.size() > prefix.size() && key[prefix.size()] == ' ' ? prefix.size() + 1 : prefix.size();
        if (bracket >= key.size() || key[bracket] != '[') continue;
        // The code as written, not as the key has it.
        const std::size_t open = header.find('[');
        const std::size_t close = header.find(']', open);
        if (close == std::string::npos) return std::nullopt;
        std::string code = trimmed(std::string_view(header).substr(open + 1, close - open - 1));
        if (code.empty()) return std::nullopt;
        return code;
    }
    return std::nullopt;
}

/// "C" for column 3, "AA" for 27.
std::string columnName(std::int32_t col) {
    std::string name;
    for (; col > 0; col = (col - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (col - 1) % 26));
    return name;
}

struct Cell {
    bool present = false;
    bool formula = false;
    std::string type;
    std::int64_t style = 0;
    std::string value;    ///< <v>
    std::string inline_;  ///< <is><t>
};

class Worksheet final : public XmlHandler {
public:
    Worksheet(Reading& out, const SharedStrings& shared, const Styles& styles, std::size_t textMax)
        : out_(out),
          shared_(shared.strings),
          sharedUnreadable_(shared.unreadable),
          styles_(styles),
          textMax_(textMax),
          textBudget_(textMax) {}

    bool damaged = false;

    void start(std::string_view name, const char** attrs) override {
        if (name == "sheetData") {
            inData_ = true;
        } else if (!inData_) {
            return;
        } else if (name == "row") {
            const char* r = attribute(attrs, "r");
            const std::optional<std::int64_t> n = r != nullptr ? unsignedNumber(r) : rowNr_ + 1;
            if (!n || *n < 1 || *n > ROWS_MAX) return broken();
            rowNr_ = static_cast<std::int32_t>(*n);
            colNr_ = 0;
            ++rowElements_;
            for (Cell& c : fields_) c = Cell{};
            furtherCells_.clear();
        } else if (name == "c") {
            const char* ref = attribute(attrs, "r");
            std::int32_t col = colNr_ + 1;
            if (ref != nullptr && !columnOf(ref, col)) return broken();
            if (col > COLS_MAX) return broken();
            colNr_ = col;
            cell_ = Cell{};
            cell_.present = true;
            const char* t = attribute(attrs, "t");
            cell_.type = t != nullptr ? t : "n";
            const char* s = attribute(attrs, "s");
            cell_.style = s != nullptr ? unsignedNumber(s).value_or(0) : 0;
            inCell_ = true;
        } else if (!inCell_) {
            return;
        } else if (name == "f") {
            cell_.formula = true;
        } else if (name == "v") {
            inV_ = true;
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t") {
            inT_ = phonetic_ == 0;
        }
    }

    void end(std::string_view name) override {
        if (name == "sheetData") {
            inData_ = false;
        } else if (!inData_) {
            return;
        } else if (name == "v") {
            inV_ = false;
        } else if (name == "t") {
            inT_ = false;
        } else if (name == "rPh") {
            if (phonetic_ > 0) --phonetic_;
        } else if (name == "c" && inCell_) {
            inCell_ = false;
            takeCell();
        } else if (name == "row") {
            endRow();
        }
    }

    void text(std::string_view s) override {
        if (inV_) cell_.value += s;
        if (inT_) cell_.inline_ += s;
    }

    /// After the whole part: a sheet without a header row still lacks its columns; the
    /// columns not read are reported.
    void finish() {
        if (!stopped && !headerDone_) resolveHeader();
        reportUnread();
    }

    /// The rows left out and the characters read as "?", each kind once with its count and
    /// first place, however far the reading came.
    void reportDrops() {
        reportRows();
        const auto said = [this](std::size_t n, const std::string& what, const std::string& first) {
            if (n > 0) out_.report.reportLoss(std::to_string(n) + " " + what + " als »?« gelesen, zuerst " + first);
        };
        said(unreadable_.nul, "Zeichen U+0000 (_x0000_)", firstNul_);
        said(unreadable_.halves, "UTF-16-Einheiten ohne Zeichen (_xD800_ bis _xDFFF_)", firstHalf_);
        unreadable_ = {};
    }

private:
    static bool columnOf(std::string_view ref, std::int32_t& col) {
        std::int32_t c = 0;
        std::size_t i = 0;
        for (; i < ref.size() && i < 4 && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) c = c * 26 + (ref[i] - 'A' + 1);
        if (i == 0 || i > 3) return false;
        col = c;
        return true;
    }

    void broken() {
        damaged = true;
        stop();
    }

    void takeCell() {
        if (rowElements_ == 1 && rowNr_ == 1) {
            // The header row: every text, by column; a repeated column keeps its first text.
            std::string h = trimmed(textOf(cell_).value_or(""));
            if (!spend(h.size())) return;
            if (!h.empty()) headers_.emplace(colNr_, std::move(h));
            return;
        }
        const auto f = fieldOfCol_.find(colNr_);
        if (f != fieldOfCol_.end()) {
            fields_[f->second] = std::move(cell_);
        } else if (const auto k = furtherOfCol_.find(colNr_); k != furtherOfCol_.end()) {
            furtherCells_.emplace_back(k->second, std::move(cell_));
        } else if (holdsValue(cell_) && !reported_.count(colNr_)) {
            unread_.insert(colNr_);
        }
    }

    /// True when a cell holds anything a user could miss: a value, a formula, a text.
    bool holdsValue(const Cell& c) const {
        if (!c.present) return false;
        if (c.formula || !c.inline_.empty()) return true;
        if (trimmed(c.value).empty()) return false;
        if (c.type != "s") return true;
        const auto idx = unsignedNumber(trimmed(c.value));
        return !idx || static_cast<std::size_t>(*idx) >= shared_.size() ||
               !shared_[static_cast<std::size_t>(*idx)].empty();
    }

    /// Takes n more bytes of cell texts from the budget; false (and the reading stopped) when
    /// they do not fit. A shared text that 100 000 cells name would otherwise be copied
    /// 100 000 times.
    bool spend(std::size_t n) {
        if (n <= textBudget_) {
            textBudget_ -= n;
            return true;
        }
        out_.report.reportLoss("Arbeitsmappe zu groß: Zelltexte über " + mib(textMax_) + " (bei Zeile " +
                               std::to_string(rowNr_) + ")");
        stop();
        return false;
    }

    /// How often one kind of row or value could not be taken, and where first.
    struct RowPlace {
        std::int32_t count = 0;
        std::int32_t row = 0;
        std::string what;
        void add(std::int32_t r, std::string w = {}) {
            if (count++ == 0) {
                row = r;
                what = std::move(w);
            }
        }
    };

    /// The rows and values not taken, each kind in one message after the reading.
    void reportRows() {
        const auto say = [this](const RowPlace& p, const std::string& what) {
            if (p.count == 0) return;
            out_.summary.push_back(std::to_string(p.count) + what + std::to_string(p.row) +
                                   (p.what.empty() ? "" : ", " + p.what));
        };
        say(badCell_, " Alarmzeilen mit ungültigem Wert nicht gelesen, zuerst Zeile ");
        say(noId_, " Alarmzeilen ohne ID nicht gelesen, zuerst Zeile ");
        say(idOut_, " Alarmzeilen mit ID außerhalb 1 .. 2147483647 nicht gelesen, zuerst Zeile ");
        say(noTrigger_, " Alarmzeilen ohne Trigger tag nicht gelesen, zuerst Zeile ");
        say(badFurther_, " Werte weiterer Spalten nicht gelesen, zuerst Zeile ");
    }

    /// The columns that held something but were not read, in one message.
    void reportUnread() {
        if (unread_.empty()) return;
        std::string names;
        for (const std::int32_t col : unread_) {
            const auto h = headers_.find(col);
            names += names.empty() ? "" : ", ";
            names += h != headers_.end() ? "»" + h->second + "«" : columnName(col) + " (ohne Überschrift)";
        }
        out_.summary.push_back(unread_.size() == 1
                                   ? "Spalte " + names + " nicht gelesen"
                                   : std::to_string(unread_.size()) + " Spalten nicht gelesen: " + names);
    }

    void resolveHeader() {
        headerDone_ = true;
        std::vector<std::string> languages;
        bool tooManyLanguages = false;
        for (const auto& [col, h] : headers_) {
            std::optional<std::size_t> field = fixedField(headerKey(h));
            const std::optional<std::string> code = field ? std::nullopt : textLanguage(h);
            if (code) {
                // "de-DE" and "de-de" name one language.
                if (std::any_of(languages.begin(), languages.end(),
                                [&](const std::string& l) { return headerKey(l) == headerKey(*code); })) {
                    out_.report.reportLoss("Spalte " + h + " doppelt: nur die erste gelesen");
                    reported_.insert(col);
                    continue;
                }
                if (languages.size() >= static_cast<std::size_t>(model::LANG_MAX)) {
                    tooManyLanguages = true;
                    reported_.insert(col);
                    continue;
                }
                field = FIRST_TEXT + languages.size();
                languages.push_back(*code);
                out_.textHeaders.push_back(h);
            }
            if (!field) {
                // Every other column is kept under its header, its values with their alarm:
                // TIA Portal's name, field info and info texts, the further columns of WinCC
                // Unified. Nothing of a column with a header is left.
                furtherOfCol_.emplace(col, static_cast<std::int32_t>(out_.further.size()));
                out_.further.push_back({h, col});
                continue;
            }
            if (std::any_of(fieldOfCol_.begin(), fieldOfCol_.end(),
                            [&](const auto& e) { return e.second == *field; })) {
                out_.report.reportLoss("Spalte " + h + " doppelt: nur die erste gelesen");
                reported_.insert(col);
                continue;
            }
            fieldOfCol_.emplace(col, *field);
            headerOf_[*field] = h;
        }
        if (tooManyLanguages) out_.report.reportLoss("Anzahl der zulässigen Sprachen überschritten");
        out_.languages = languages;
        bool missing = false;
        for (const Field f : {ID, TRIGGER_TAG}) {
            if (headerOf_[f].empty()) {
                out_.report.reportLoss("Spalte " + std::string(FIXED_HEADERS[f]) + " fehlt");
                missing = true;
            }
        }
        if (missing) {
            unread_.clear();  // the sheet was not read at all
            stop();
        }
    }

    /// The text of a cell; `lost` counts what of it was read as "?".
    std::optional<std::string> textOf(const Cell& c, std::string* error = nullptr, Unreadable* lost = nullptr) {
        const auto fail = [error](const char* what) -> std::optional<std::string> {
            if (error != nullptr) *error = what;
            return std::nullopt;
        };
        if (!c.present) return std::string();
        if (c.formula) return fail("Formel statt Wert");
        std::string s;
        Unreadable none;
        Unreadable& count = lost != nullptr ? *lost : none;
        if (c.type == "s") {
            const auto idx = unsignedNumber(trimmed(c.value));
            if (!idx || static_cast<std::size_t>(*idx) >= shared_.size()) return fail("ungültiger Textverweis");
            const auto i = static_cast<std::size_t>(*idx);
            // Each shared text is measured once, however many cells name it, and one too long
            // is never copied.
            if (sharedTooLong_.empty()) sharedTooLong_.assign(shared_.size(), Unmeasured);
            if (sharedTooLong_[i] == Unmeasured) sharedTooLong_[i] = charCount(shared_[i]) > CELL_CHARS_MAX;
            if (sharedTooLong_[i] != 0) return fail(TOO_LONG);
            if (const auto u = sharedUnreadable_.find(i); u != sharedUnreadable_.end()) count += u->second;
            return shared_[i];
        } else if (c.type == "inlineStr") {
            s = decodeEscapes(c.inline_, &count);
        } else if (c.type == "str") {
            s = decodeEscapes(c.value, &count);
        } else if (c.type == "b") {
            s = trimmed(c.value) == "1" ? "True" : "False";
        } else if (c.type == "e") {
            return fail("Fehlerwert statt Wert");
        } else {
            s = c.value;
        }
        if (charCount(s) > CELL_CHARS_MAX) return fail(TOO_LONG);
        return s;
    }

    /// A number cell: nullopt with an empty error when the cell is empty.
    std::optional<std::int32_t> numberOf(const Cell& c, std::string& error) {
        error.clear();
        if (!c.present) return std::nullopt;
        if (c.formula) {
            error = "Formel statt Zahl";
            return std::nullopt;
        }
        if (c.type == "d" || ((c.type == "n") && !trimmed(c.value).empty() && styles_.isDate(c.style))) {
            error = "Datum statt Zahl";
            return std::nullopt;
        }
        if (c.type == "n") {
            const std::string v = trimmed(c.value);
            if (v.empty()) return std::nullopt;
            double d = 0;
            const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d) || d != std::floor(d) ||
                d < -2147483648.0 || d > 2147483647.0) {
                error = "keine ganze Zahl";
                return std::nullopt;
            }
            return static_cast<std::int32_t>(d);
        }
        if (c.type == "b") {
            error = "keine ganze Zahl";
            return std::nullopt;
        }
        const std::optional<std::string> t = textOf(c, &error);
        if (!t) return std::nullopt;
        const std::string v = trimmed(*t);
        if (v.empty() || v == NO_VALUE) return std::nullopt;
        // A text cell holds a number as the sheet shows it: decimal digits ("0x3" is no 3).
        const std::optional<std::int32_t> n = text::decimalValue(v);
        if (!n) error = "keine ganze Zahl »" + v + "«";
        return n;
    }

    bool rowIsEmpty() const {
        return std::none_of(fields_.begin(), fields_.end(), [](const Cell& c) {
            return c.present && (c.formula || !trimmed(c.value).empty() || !c.inline_.empty());
        });
    }

    void endRow() {
        if (rowElements_ == 1 && rowNr_ == 1) {
            resolveHeader();
            return;
        }
        if (!headerDone_) {
            resolveHeader();  // the first row was no header row
            if (stopped) return;
        }
        std::vector<std::pair<std::int32_t, Cell>> further;
        further.swap(furtherCells_);
        if (rowIsEmpty() && std::none_of(further.begin(), further.end(), [this](const auto& c) {
                return holdsValue(c.second) && textOf(c.second).value_or("") != NO_VALUE;
            }))
            return;
        std::string error;
        if (++out_.alarmRows > model::DSET_MAX) {
            // Counted to the end, so that the message says how many there are; not read.
            if (out_.firstRowOver == 0) {
                out_.firstRowOver = rowNr_;
                out_.firstIdOver = numberOf(fields_[ID], error).value_or(0);
            }
            return;
        }
        const auto cellError = [&](std::size_t f) { badCell_.add(rowNr_, "Spalte " + headerOf_[f] + ": " + error); };
        Unreadable rowLost;  // taken with the row
        std::string firstNulColumn;
        std::string firstHalfColumn;
        const auto noteIn = [&](const Unreadable& u, const std::string& column) {
            if (u.nul != 0 && rowLost.nul == 0) firstNulColumn = column;
            if (u.halves != 0 && rowLost.halves == 0) firstHalfColumn = column;
            rowLost += u;
        };
        const auto note = [&](const Unreadable& u, std::size_t f) { noteIn(u, headerOf_[f]); };
        Alarm a;
        a.row = rowNr_;
        std::array<std::int32_t*, 4> numbers{&a.id, &a.triggerBit, &a.ackReadBit, &a.ackWriteBit};
        const std::array<std::size_t, 4> numberFields{ID, TRIGGER_BIT, ACK_BIT, PLC_ACK_BIT};
        std::optional<std::int32_t> id;
        for (std::size_t k = 0; k < numbers.size(); ++k) {
            const std::optional<std::int32_t> n = numberOf(fields_[numberFields[k]], error);
            if (!error.empty()) return cellError(numberFields[k]);
            *numbers[k] = n.value_or(0);
            if (k == 0) id = n;
        }
        std::array<std::string*, 6> texts{&a.alarmClass,  &a.triggerTag, &a.ackReadTag,
                                          &a.ackWriteTag, &a.group,      &a.report};
        const std::array<std::size_t, 6> textFields{CLASS, TRIGGER_TAG, ACK_TAG, PLC_ACK_TAG, GROUP, REPORT};
        for (std::size_t k = 0; k < texts.size(); ++k) {
            Unreadable lost;
            std::optional<std::string> t = textOf(fields_[textFields[k]], &error, &lost);
            if (!t) return cellError(textFields[k]);
            if (!spend(t->size())) return;
            note(lost, textFields[k]);
            *texts[k] = *t == NO_VALUE ? std::string() : std::move(*t);
        }
        for (std::size_t j = 0; j < out_.languages.size(); ++j) {
            Unreadable lost;
            std::optional<std::string> t = textOf(fields_[FIRST_TEXT + j], &error, &lost);
            if (!t) return cellError(FIRST_TEXT + j);
            if (!spend(t->size())) return;
            note(lost, FIRST_TEXT + j);
            a.texts.push_back(*t == NO_VALUE ? std::string() : std::move(*t));
        }
        for (auto& [k, cell] : further) {
            Unreadable lost;
            std::optional<std::string> t = textOf(cell, &error, &lost);
            const std::string& header = out_.further[static_cast<std::size_t>(k)].header;
            if (!t) {
                // The alarm is read all the same: only this value is missing.
                badFurther_.add(rowNr_, "Spalte " + header + ": " + error);
                continue;
            }
            if (!spend(t->size())) return;
            noteIn(lost, header);
            if (!t->empty() && *t != NO_VALUE) a.further.emplace_back(k, std::move(*t));
        }
        if (!id) return noId_.add(rowNr_);
        if (a.id < 1) return idOut_.add(rowNr_, "ID " + std::to_string(a.id));
        if (a.triggerTag.empty()) return noTrigger_.add(rowNr_);
        // A bit without its tag has nothing to address.
        if (a.ackReadTag.empty()) a.ackReadBit = 0;
        if (a.ackWriteTag.empty()) a.ackWriteBit = 0;
        const std::string where = "Zeile " + std::to_string(rowNr_) + ", Spalte ";
        if (rowLost.nul != 0 && unreadable_.nul == 0) firstNul_ = where + firstNulColumn;
        if (rowLost.halves != 0 && unreadable_.halves == 0) firstHalf_ = where + firstHalfColumn;
        unreadable_ += rowLost;
        out_.alarms.push_back(std::move(a));
    }

    static constexpr signed char Unmeasured = -1;
    static constexpr const char* TOO_LONG = "Text länger als 32767 Zeichen";

    Reading& out_;
    const std::vector<std::string>& shared_;
    const std::map<std::size_t, Unreadable>& sharedUnreadable_;
    std::vector<signed char> sharedTooLong_;  ///< by shared text: 1 too long, 0 not, Unmeasured
    Unreadable unreadable_;                   ///< in the rows taken
    std::string firstNul_;
    std::string firstHalf_;
    const Styles& styles_;
    const std::size_t textMax_;
    std::size_t textBudget_;

    bool inData_ = false;
    bool inCell_ = false;
    bool inV_ = false;
    bool inT_ = false;
    int phonetic_ = 0;
    std::int32_t rowNr_ = 0;
    std::int32_t colNr_ = 0;
    std::int64_t rowElements_ = 0;
    Cell cell_;
    RowPlace badCell_, noId_, idOut_, noTrigger_, badFurther_;

    bool headerDone_ = false;
    std::map<std::int32_t, std::string> headers_;  ///< header row: column -> text
    std::set<std::int32_t> unread_;                ///< columns not read that held something
    std::set<std::int32_t> reported_;              ///< columns not read, reported already
    std::map<std::int32_t, std::size_t> fieldOfCol_;
    std::map<std::int32_t, std::int32_t> furtherOfCol_;        ///< column -> its number in out_.further
    std::vector<std::pair<std::int32_t, Cell>> furtherCells_;  ///< the row's cells in further columns
    std::array<std::string, FIELD_COUNT> headerOf_;
    std::array<Cell, FIELD_COUNT> fields_;
};

}  // namespace

bool readWorksheet(const std::string& name, const std::string& doc, const SharedStrings& shared, const Styles& styles,
                   const Limits& limits, Reading& s) {
    Worksheet sheet(s, shared, styles, limits.textMax);
    const bool parsed = parsePart(name, doc, sheet, s);
    sheet.reportDrops();
    if (!parsed) return false;
    if (sheet.damaged) {
        s.report.reportLoss(damagedMsg(name + ": ungültige Zelladresse"));
        return false;
    }
    sheet.finish();
    return !sheet.stopped;
}

}  // namespace workbook::detail
