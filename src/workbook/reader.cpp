// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the worksheet DiscreteAlarms: the ZIP container through minizip from memory, the
// XML parts through expat. Only the parts needed are inflated, against one budget, so a
// bomb ends as a message; every other problem is a message too.

#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "text/stringc.h"
#include "workbook/loaded.h"
#include "workbook/workbook.h"

namespace workbook {

bool isWorkbook(std::string_view firstBytes) { return firstBytes.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

namespace {

constexpr std::int32_t ROWS_MAX = 1048576;  // an Excel worksheet's rows
constexpr std::int32_t COLS_MAX = 16384;    // and columns
constexpr std::size_t CELL_CHARS_MAX = 32767;

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// ---- The ZIP container, read from memory.

struct MemoryStream {
    std::string_view bytes;
    std::size_t pos = 0;
};

voidpf ZCALLBACK memOpen(voidpf, const void* stream, int) { return const_cast<void*>(stream); }
uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* m = static_cast<MemoryStream*>(stream);
    const std::size_t n = std::min<std::size_t>(size, m->bytes.size() - m->pos);
    if (n > 0) std::memcpy(buf, m->bytes.data() + m->pos, n);
    m->pos += n;
    return static_cast<uLong>(n);
}
uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }
long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<MemoryStream*>(stream);
    std::uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = m->pos;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = m->bytes.size();
            break;
        default:
            return -1;
    }
    if (offset > m->bytes.size() || base + offset > m->bytes.size()) return -1;
    m->pos = static_cast<std::size_t>(base + offset);
    return 0;
}
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

#ifdef VELKAMORIN_MINIZIP
#define MINIZIP(f) WORKBOOK_LOADED(VELKAMORIN_MINIZIP, f)
#else
#define MINIZIP(f) &::f
#endif
struct Minizip {
    decltype(&::unzOpen2_64) open = MINIZIP(unzOpen2_64);
    decltype(&::unzClose) close = MINIZIP(unzClose);
    decltype(&::unzLocateFile) locate = MINIZIP(unzLocateFile);
    decltype(&::unzGetCurrentFileInfo64) info = MINIZIP(unzGetCurrentFileInfo64);
    decltype(&::unzOpenCurrentFile) openPart = MINIZIP(unzOpenCurrentFile);
    decltype(&::unzReadCurrentFile) readPart = MINIZIP(unzReadCurrentFile);
    decltype(&::unzCloseCurrentFile) closePart = MINIZIP(unzCloseCurrentFile);
};
#undef MINIZIP

const Minizip& minizip() { return loadedOnce<Minizip>(); }

class Zip {
public:
    enum class Part { Ok, Missing, Damaged, TooBig };

    Zip(std::string_view bytes, std::size_t budget) : stream_{bytes, 0}, budget_(budget) {
        zlib_filefunc64_def io{};
        io.zopen64_file = memOpen;
        io.zread_file = memRead;
        io.zwrite_file = memWrite;
        io.ztell64_file = memTell;
        io.zseek64_file = memSeek;
        io.zclose_file = memClose;
        io.zerror_file = memError;
        zip_ = minizip().open(&stream_, &io);
    }
    ~Zip() {
        if (zip_ != nullptr) minizip().close(zip_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool opened() const { return zip_ != nullptr; }

    /// Inflates the named part into out, within what is left of the budget.
    Part read(const std::string& name, std::string& out) {
        out.clear();
        if (minizip().locate(zip_, name.c_str(), 2) != UNZ_OK) return Part::Missing;
        unz_file_info64 info{};
        if (minizip().info(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return Part::Damaged;
        if ((info.flag & 1u) != 0) return Part::Damaged;  // encrypted
        if (minizip().openPart(zip_) != UNZ_OK) return Part::Damaged;
        std::array<char, 65536> buf;
        Part result = Part::Ok;
        for (;;) {
            const int n = minizip().readPart(zip_, buf.data(), static_cast<unsigned>(buf.size()));
            if (n < 0) {
                result = Part::Damaged;
                break;
            }
            if (n == 0) break;
            if (static_cast<std::size_t>(n) > budget_) {
                result = Part::TooBig;
                break;
            }
            budget_ -= static_cast<std::size_t>(n);
            out.append(buf.data(), static_cast<std::size_t>(n));
        }
        // Reports a wrong checksum only when the whole part was read.
        if (minizip().closePart(zip_) != UNZ_OK && result == Part::Ok) result = Part::Damaged;
        if (result != Part::Ok) out.clear();
        return result;
    }

private:
    MemoryStream stream_;
    std::size_t budget_;
    unzFile zip_ = nullptr;
};

// ---- XML parts through expat.

std::string_view localName(const char* name) {
    std::string_view n(name);
    const std::size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* attribute(const char** attrs, std::string_view name) {
    for (std::size_t i = 0; attrs[i] != nullptr; i += 2)
        if (localName(attrs[i]) == name) return attrs[i + 1];
    return nullptr;
}

#ifdef VELKAMORIN_EXPAT
#define EXPAT(f) WORKBOOK_LOADED(VELKAMORIN_EXPAT, f)
#else
#define EXPAT(f) &::f
#endif
struct Expat {
    decltype(&::XML_ParserCreate) create = EXPAT(XML_ParserCreate);
    decltype(&::XML_ParserFree) free = EXPAT(XML_ParserFree);
    decltype(&::XML_SetUserData) setUserData = EXPAT(XML_SetUserData);
    decltype(&::XML_SetElementHandler) setElementHandler = EXPAT(XML_SetElementHandler);
    decltype(&::XML_SetCharacterDataHandler) setCharacterDataHandler = EXPAT(XML_SetCharacterDataHandler);
    decltype(&::XML_SetStartDoctypeDeclHandler) setStartDoctypeDeclHandler = EXPAT(XML_SetStartDoctypeDeclHandler);
    decltype(&::XML_Parse) parse = EXPAT(XML_Parse);
    decltype(&::XML_StopParser) stopParser = EXPAT(XML_StopParser);
};
#undef EXPAT

const Expat& expat() { return loadedOnce<Expat>(); }

/// What a part's reader does with the elements; stop() ends the parse early.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    void stop() {
        stopped = true;
        if (parser != nullptr) expat().stopParser(parser, XML_FALSE);
    }
    XML_Parser parser = nullptr;
    bool stopped = false;
    bool doctype = false;
};

/// Parses a whole part; false when it is no well-formed XML. A document type declaration is
/// refused: no part of a workbook has one, and its entities are how XML bombs are made.
bool parseXml(const std::string& doc, XmlHandler& h) {
    XML_Parser p = expat().create(nullptr);
    if (p == nullptr) return false;
    h.parser = p;
    expat().setUserData(p, &h);
    expat().setElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char** attrs) {
            static_cast<XmlHandler*>(u)->start(localName(name), attrs);
        },
        [](void* u, const XML_Char* name) { static_cast<XmlHandler*>(u)->end(localName(name)); });
    expat().setCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
        static_cast<XmlHandler*>(u)->text(std::string_view(s, static_cast<std::size_t>(len)));
    });
    expat().setStartDoctypeDeclHandler(p, [](void* u, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* handler = static_cast<XmlHandler*>(u);
        handler->doctype = true;
        handler->stop();
    });
    bool ok = true;
    std::size_t pos = 0;
    // Pieces of at most 16 MiB: expat takes an int length.
    do {
        const std::size_t n = std::min<std::size_t>(doc.size() - pos, std::size_t{16} << 20);
        const bool last = pos + n == doc.size();
        if (expat().parse(p, doc.data() + pos, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            ok = h.stopped && !h.doctype;
            break;
        }
        pos += n;
    } while (pos < doc.size());
    expat().free(p);
    h.parser = nullptr;
    return ok;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Excel writes characters that XML cannot hold as "_xHHHH_" ("_x005F_" for an underscore
/// that starts such a sequence literally).
std::string decodeEscapes(std::string_view s) {
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = 0;
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
            std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16).ptr == s.data() + i + 6) {
            appendUtf8(out, cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) ? '?' : cp);
            i += 6;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::size_t charCount(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::optional<std::int64_t> unsignedNumber(std::string_view s) {
    std::int64_t v = 0;
    if (s.empty() || s.size() > 12) return std::nullopt;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

/// A part name from a relationship target of xl/workbook.xml.
std::string partName(std::string_view target) {
    std::string path =
        target.empty() || target.front() != '/' ? "xl/" + std::string(target) : std::string(target.substr(1));
    std::vector<std::string> segments;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string seg = path.substr(from, slash - from);
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        from = slash + 1;
    }
    std::string name;
    for (const std::string& seg : segments) name += (name.empty() ? "" : "/") + seg;
    return name;
}

// ---- xl/_rels/workbook.xml.rels and xl/workbook.xml

struct Relations final : XmlHandler {
    std::map<std::string, std::string> targetById;
    std::string sharedStrings;
    std::string styles;
    void start(std::string_view name, const char** attrs) override {
        if (name != "Relationship") return;
        const char* id = attribute(attrs, "Id");
        const char* type = attribute(attrs, "Type");
        const char* target = attribute(attrs, "Target");
        if (target == nullptr) return;
        if (id != nullptr) targetById.emplace(id, target);
        const std::string_view t = type != nullptr ? type : "";
        if (t.size() >= 14 && t.substr(t.size() - 14) == "/sharedStrings") sharedStrings = target;
        if (t.size() >= 7 && t.substr(t.size() - 7) == "/styles") styles = target;
    }
    void end(std::string_view) override {}
};

struct SheetList final : XmlHandler {
    std::optional<std::string> relation;  ///< the relationship id of DiscreteAlarms
    void start(std::string_view name, const char** attrs) override {
        if (name != "sheet" || relation) return;
        const char* sheetName = attribute(attrs, "name");
        const char* id = attribute(attrs, "id");
        if (sheetName != nullptr && sheetName == SHEET_NAME) relation = id != nullptr ? id : "";
    }
    void end(std::string_view) override {}
};

// ---- xl/sharedStrings.xml

struct SharedStrings final : XmlHandler {
    explicit SharedStrings(std::size_t max) : max_(max) {}
    std::vector<std::string> strings;
    bool tooMany = false;

    void start(std::string_view name, const char**) override {
        if (name == "si") {
            inSi_ = true;
            current_.clear();
        } else if (name == "rPh") {
            ++phonetic_;  // the reading aid of East Asian texts is no part of the text
        } else if (name == "t") {
            inT_ = inSi_ && phonetic_ == 0;
        }
    }
    void end(std::string_view name) override {
        if (name == "t") {
            inT_ = false;
        } else if (name == "rPh") {
            if (phonetic_ > 0) --phonetic_;
        } else if (name == "si" && inSi_) {
            inSi_ = false;
            if (strings.size() >= max_) {
                tooMany = true;
                stop();
                return;
            }
            strings.push_back(decodeEscapes(current_));
        }
    }
    void text(std::string_view s) override {
        if (inT_) current_ += s;
    }

private:
    std::size_t max_;
    bool inSi_ = false;
    bool inT_ = false;
    int phonetic_ = 0;
    std::string current_;
};

// ---- xl/styles.xml: which cell formats show a number as a date or a time

bool isDateCode(std::string_view code) {
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown or padded, not interpreted
        } else if (c == '[') {
            const std::size_t close = code.find(']', i);
            if (close == std::string_view::npos) return false;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            // [h], [mm], [ss]: elapsed time; colours and conditions are not
            if (!inside.empty() && std::strchr("hHmMsS", inside.front()) != nullptr &&
                inside.find_first_not_of(inside.front()) == std::string_view::npos)
                return true;
            i = close;
        } else if (std::strchr("dDmMyYhHsSeEgGbB", c) != nullptr) {
            // "General" is the one format word with such letters that is no date
            if ((c == 'G' || c == 'g') && code.substr(i, 7).size() == 7) {
                std::string word(code.substr(i, 7));
                std::transform(word.begin(), word.end(), word.begin(),
                               [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
                if (word == "general") {
                    i += 6;
                    continue;
                }
            }
            if (c == 'e' || c == 'E') {
                // the exponent of a scientific format, "E+" or "E-"
                if (i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) continue;
            }
            return true;
        }
    }
    return false;
}

struct Styles final : XmlHandler {
    std::map<std::int64_t, bool> customIsDate;
    std::vector<std::int64_t> cellFormats;  ///< numFmtId of each cellXfs entry, by style index

    void start(std::string_view name, const char** attrs) override {
        if (name == "numFmt") {
            const char* id = attribute(attrs, "numFmtId");
            const char* code = attribute(attrs, "formatCode");
            if (id != nullptr && code != nullptr)
                if (const auto n = unsignedNumber(id)) customIsDate[*n] = isDateCode(code);
        } else if (name == "cellXfs") {
            inCellXfs_ = true;
        } else if (name == "xf" && inCellXfs_) {
            const char* id = attribute(attrs, "numFmtId");
            cellFormats.push_back(id != nullptr ? unsignedNumber(id).value_or(0) : 0);
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs") inCellXfs_ = false;
    }

    bool isDate(std::int64_t style) const {
        if (style < 0 || static_cast<std::size_t>(style) >= cellFormats.size()) return false;
        const std::int64_t id = cellFormats[static_cast<std::size_t>(style)];
        const auto custom = customIsDate.find(id);
        if (custom != customIsDate.end()) return custom->second;
        // Excel's built-in date and time formats
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
    }

private:
    bool inCellXfs_ = false;
};

// ---- The worksheet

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
    Worksheet(Sheet& out, const std::vector<std::string>& shared, const Styles& styles)
        : out_(out), shared_(shared), styles_(styles) {}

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

    /// After the whole part: a sheet without a header row still lacks its columns.
    void finish() {
        if (!stopped && !headerDone_) resolveHeader();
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
            const std::string h = trimmed(textOf(cell_).value_or(""));
            if (!h.empty()) headers_.emplace(colNr_, h);
            return;
        }
        const auto f = fieldOfCol_.find(colNr_);
        if (f != fieldOfCol_.end()) fields_[f->second] = std::move(cell_);
    }

    void resolveHeader() {
        headerDone_ = true;
        std::vector<std::string> languages;
        bool tooManyLanguages = false;
        for (const auto& [col, h] : headers_) {
            std::optional<std::size_t> field;
            for (std::size_t k = 0; k < FIXED_HEADERS.size(); ++k)
                if (h == FIXED_HEADERS[k]) field = k;
            static constexpr std::string_view prefix = "Alarm text [";
            const std::size_t close = h.find(']');
            if (!field && h.compare(0, prefix.size(), prefix) == 0 && close != std::string::npos &&
                close > prefix.size()) {
                const std::string code = h.substr(prefix.size(), close - prefix.size());
                if (std::find(languages.begin(), languages.end(), code) != languages.end()) {
                    out_.messages.push_back("Spalte " + h + " doppelt: nur die erste gelesen");
                    continue;
                }
                if (languages.size() >= static_cast<std::size_t>(model::LANG_MAX)) {
                    tooManyLanguages = true;
                    continue;
                }
                field = FIRST_TEXT + languages.size();
                languages.push_back(code);
            }
            if (!field) continue;
            if (std::any_of(fieldOfCol_.begin(), fieldOfCol_.end(),
                            [&](const auto& e) { return e.second == *field; })) {
                out_.messages.push_back("Spalte " + h + " doppelt: nur die erste gelesen");
                continue;
            }
            fieldOfCol_.emplace(col, *field);
            headerOf_[*field] = h;
        }
        if (tooManyLanguages) out_.messages.push_back("Anzahl der zulässigen Sprachen überschritten");
        out_.languages = languages;
        bool missing = false;
        for (const Field f : {ID, TRIGGER_TAG}) {
            if (headerOf_[f].empty()) {
                out_.messages.push_back("Spalte " + std::string(FIXED_HEADERS[f]) + " fehlt");
                missing = true;
            }
        }
        if (missing) stop();
    }

    std::optional<std::string> textOf(const Cell& c, std::string* error = nullptr) const {
        const auto fail = [error](const char* what) -> std::optional<std::string> {
            if (error != nullptr) *error = what;
            return std::nullopt;
        };
        if (!c.present) return std::string();
        if (c.formula) return fail("Formel statt Wert");
        std::string s;
        if (c.type == "s") {
            const auto idx = unsignedNumber(trimmed(c.value));
            if (!idx || static_cast<std::size_t>(*idx) >= shared_.size()) return fail("ungültiger Textverweis");
            s = shared_[static_cast<std::size_t>(*idx)];
        } else if (c.type == "inlineStr") {
            s = decodeEscapes(c.inline_);
        } else if (c.type == "str") {
            s = decodeEscapes(c.value);
        } else if (c.type == "b") {
            s = trimmed(c.value) == "1" ? "True" : "False";
        } else if (c.type == "e") {
            return fail("Fehlerwert statt Wert");
        } else {
            s = c.value;
        }
        if (charCount(s) > CELL_CHARS_MAX) return fail("Text länger als 32767 Zeichen");
        return s;
    }

    /// A number cell: nullopt with an empty error when the cell is empty.
    std::optional<std::int32_t> numberOf(const Cell& c, std::string& error) const {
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
        const std::optional<std::int32_t> n = text::toInteger(v);
        if (!n) error = "keine ganze Zahl";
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
        if (rowIsEmpty()) return;
        if (++dataRows_ > model::DSET_MAX) {
            out_.messages.push_back("Arbeitsblatt " + std::string(SHEET_NAME) + ": mehr als " +
                                    std::to_string(model::DSET_MAX) + " Zeilen");
            stop();
            return;
        }
        const std::string where = "Zeile " + std::to_string(rowNr_);
        std::string error;
        const auto cellError = [&](std::size_t f) {
            out_.messages.push_back(where + ", Spalte " + headerOf_[f] + ": " + error);
        };
        Alarm a;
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
            const std::optional<std::string> t = textOf(fields_[textFields[k]], &error);
            if (!t) return cellError(textFields[k]);
            *texts[k] = *t == NO_VALUE ? std::string() : *t;
        }
        for (std::size_t j = 0; j < out_.languages.size(); ++j) {
            const std::optional<std::string> t = textOf(fields_[FIRST_TEXT + j], &error);
            if (!t) return cellError(FIRST_TEXT + j);
            a.texts.push_back(*t);
        }
        if (!id) {
            out_.messages.push_back(where + ": ID fehlt");
            return;
        }
        if (a.id < 1 || a.id > model::DSET_MAX) {
            out_.messages.push_back(where + ": ID " + std::to_string(a.id) + " außerhalb 1.." +
                                    std::to_string(model::DSET_MAX));
            return;
        }
        if (a.triggerTag.empty()) {
            out_.messages.push_back(where + ": Trigger tag fehlt");
            return;
        }
        // A bit without its tag has nothing to address.
        if (a.ackReadTag.empty()) a.ackReadBit = 0;
        if (a.ackWriteTag.empty()) a.ackWriteBit = 0;
        out_.alarms.push_back(std::move(a));
    }

    Sheet& out_;
    const std::vector<std::string>& shared_;
    const Styles& styles_;

    bool inData_ = false;
    bool inCell_ = false;
    bool inV_ = false;
    bool inT_ = false;
    int phonetic_ = 0;
    std::int32_t rowNr_ = 0;
    std::int32_t colNr_ = 0;
    std::int64_t rowElements_ = 0;
    std::int32_t dataRows_ = 0;
    Cell cell_;

    bool headerDone_ = false;
    std::map<std::int32_t, std::string> headers_;  ///< header row: column -> text
    std::map<std::int32_t, std::size_t> fieldOfCol_;
    std::array<std::string, FIELD_COUNT> headerOf_;
    std::array<Cell, FIELD_COUNT> fields_;
};

std::string damagedMsg(const std::string& what) { return "Arbeitsmappe beschädigt: " + what; }

/// Reads one part; false with the message when it is damaged, too big or (if needed) missing.
bool readPart(Zip& zip, const std::string& name, bool needed, std::string& out, Sheet& s, const Limits& limits) {
    switch (zip.read(name, out)) {
        case Zip::Part::Ok:
            return true;
        case Zip::Part::Missing:
            if (needed) s.messages.push_back(damagedMsg(name + " fehlt"));
            return !needed;
        case Zip::Part::Damaged:
            s.messages.push_back(damagedMsg(name + " nicht lesbar"));
            return false;
        case Zip::Part::TooBig:
            s.messages.push_back("Arbeitsmappe zu groß: " + name + " entpackt über " + mib(limits.inflatedMax));
            return false;
    }
    return false;
}

bool parsePart(const std::string& name, const std::string& doc, XmlHandler& h, Sheet& s) {
    if (parseXml(doc, h)) return true;
    s.messages.push_back(h.doctype ? damagedMsg(name + " mit unerlaubter DTD")
                                   : damagedMsg(name + " kein gültiges XML"));
    return false;
}

}  // namespace

Sheet readSheet(std::string_view bytes, const Limits& limits) {
    Sheet s;
    if (!isWorkbook(bytes)) {
        s.messages.push_back("keine Arbeitsmappe (kein ZIP-Archiv)");
        return s;
    }
    Zip zip(bytes, limits.inflatedMax);
    if (!zip.opened()) {
        s.messages.push_back(damagedMsg("kein gültiges ZIP-Archiv"));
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
        s.messages.push_back("Arbeitsblatt " + std::string(SHEET_NAME) + " fehlt");
        return s;
    }
    const auto target = rels.targetById.find(*sheets.relation);
    if (target == rels.targetById.end()) {
        s.messages.push_back(damagedMsg("Verweis auf Arbeitsblatt " + std::string(SHEET_NAME) + " fehlt"));
        return s;
    }

    SharedStrings shared(limits.sharedStringsMax);
    if (!rels.sharedStrings.empty()) {
        const std::string name = partName(rels.sharedStrings);
        if (!readPart(zip, name, true, doc, s, limits)) return s;
        if (!parsePart(name, doc, shared, s)) return s;
        if (shared.tooMany) {
            s.messages.push_back("Arbeitsmappe: mehr als " + std::to_string(limits.sharedStringsMax) + " Texte in " +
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
    Worksheet sheet(s, shared.strings, styles);
    if (!parsePart(name, doc, sheet, s)) return s;
    if (sheet.damaged) {
        s.messages.push_back(damagedMsg(name + ": ungültige Zelladresse"));
        return s;
    }
    sheet.finish();
    s.complete = !sheet.stopped;
    return s;
}

Sheet readSheet(text::InputFile& file, const Limits& limits) {
    std::string bytes;
    std::array<char, 65536> buf;
    for (;;) {
        const std::size_t n = file.read(buf.data(), buf.size());
        if (n == 0) break;
        if (n > limits.fileMax - std::min(bytes.size(), limits.fileMax)) {
            Sheet s;
            s.messages.push_back("Arbeitsmappe größer als " + mib(limits.fileMax));
            return s;
        }
        bytes.append(buf.data(), n);
    }
    return readSheet(bytes, limits);
}

}  // namespace workbook
