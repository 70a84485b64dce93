// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of the sheet reader, for the files of this folder only: the ZIP container
// (zip.cpp), XML through expat (xml.cpp), the workbook's small parts (parts.cpp) and the
// worksheet (worksheet.cpp). reader.cpp puts them together.

#include <expat.h>
#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/workbook.h"

namespace workbook::detail {

/// "N MiB", for the messages about caps.
std::string mib(std::size_t bytes);
std::string damagedMsg(const std::string& what);

/// A sheet being read, and where its messages go as they arise.
struct Reading : Sheet {
    explicit Reading(model::Report& r) : report(r) {}
    model::Report& report;
};

// ---- The ZIP container, read from memory (zip.cpp)

struct MemoryStream {
    std::string_view bytes;
    std::size_t pos = 0;
};

class Zip {
public:
    enum class Part { Ok, Missing, Damaged, TooBig };

    /// The container in bytes; budget: the inflated bytes all parts read may take together.
    Zip(std::string_view bytes, std::size_t budget);
    ~Zip();
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool opened() const { return zip_ != nullptr; }

    /// Inflates the named part into out, within what is left of the budget.
    Part read(const std::string& name, std::string& out);

private:
    MemoryStream stream_;
    std::size_t budget_;
    unzFile zip_ = nullptr;
};

// ---- XML parts through expat, and the cell texts' helpers (xml.cpp)

/// An element or attribute name without its namespace prefix.
std::string_view localName(const char* name);
/// The value of the attribute `name` (any prefix), or null.
const char* attribute(const char** attrs, std::string_view name);

/// What a part's reader does with the elements; stop() ends the parse early.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    void stop();
    XML_Parser parser = nullptr;
    bool stopped = false;
    bool doctype = false;
};

/// Parses a whole part; false when it is no well-formed XML. A document type declaration is
/// refused: no part of a workbook has one, and its entities are how XML bombs are made.
bool parseXml(const std::string& doc, XmlHandler& h);
/// parseXml; on failure the message for the part `name` goes into s.
bool parsePart(const std::string& name, const std::string& doc, XmlHandler& h, Reading& s);

/// What "_xHHHH_" stood for that no text can hold, each read as "?": U+0000, and half of a
/// UTF-16 surrogate pair without its other half.
struct Unreadable {
    std::size_t nul = 0;     ///< "_x0000_"
    std::size_t halves = 0;  ///< "_xD800_" to "_xDFFF_" alone
    bool any() const { return nul != 0 || halves != 0; }
    Unreadable& operator+=(const Unreadable& o) {
        nul += o.nul;
        halves += o.halves;
        return *this;
    }
};

/// Excel writes characters that XML cannot hold as "_xHHHH_" ("_x005F_" for an underscore
/// that starts such a sequence literally), a character beyond U+FFFF as its surrogate pair
/// ("_xD83D__xDE00_"). What stands for no character becomes "?" and is counted in `lost`.
std::string decodeEscapes(std::string_view s, Unreadable* lost = nullptr);
/// Characters (not bytes) of a UTF-8 text.
std::size_t charCount(std::string_view s);
/// Without leading and trailing blanks and TABs.
std::string trimmed(std::string_view s);
/// A number of digits only, as the part files write indices and IDs.
std::optional<std::int64_t> unsignedNumber(std::string_view s);

// ---- xl/_rels/workbook.xml.rels, xl/workbook.xml, xl/sharedStrings.xml, xl/styles.xml (parts.cpp)

/// A part name from a relationship target of xl/workbook.xml.
std::string partName(std::string_view target);

struct Relations final : XmlHandler {
    std::map<std::string, std::string> targetById;
    std::string sharedStrings;
    std::string styles;
    void start(std::string_view name, const char** attrs) override;
    void end(std::string_view) override {}
};

struct SheetList final : XmlHandler {
    std::optional<std::string> relation;  ///< the relationship id of DiscreteAlarms
    void start(std::string_view name, const char** attrs) override;
    void end(std::string_view) override {}
};

struct SharedStrings final : XmlHandler {
    explicit SharedStrings(std::size_t max) : max_(max) {}
    std::vector<std::string> strings;
    /// What the strings with an unreadable escape held, by index.
    std::map<std::size_t, Unreadable> unreadable;
    bool tooMany = false;

    void start(std::string_view name, const char**) override;
    void end(std::string_view name) override;
    void text(std::string_view s) override;

private:
    std::size_t max_;
    bool inSi_ = false;
    bool inT_ = false;
    int phonetic_ = 0;
    std::string current_;
};

/// True when a number format code shows a date or a time.
bool isDateCode(std::string_view code);

/// Which cell formats show a number as a date or a time.
struct Styles final : XmlHandler {
    std::map<std::int64_t, bool> customIsDate;
    std::vector<std::int64_t> cellFormats;  ///< numFmtId of each cellXfs entry, by style index

    void start(std::string_view name, const char** attrs) override;
    void end(std::string_view name) override;
    bool isDate(std::int64_t style) const;

private:
    bool inCellXfs_ = false;
};

// ---- The worksheet (worksheet.cpp)

/// Reads the worksheet part `name` (its XML in doc) into s: the header row, then the alarm
/// rows. True when it was read to its end; otherwise s holds the message that stopped it.
bool readWorksheet(const std::string& name, const std::string& doc, const SharedStrings& shared, const Styles& styles,
                   const Limits& limits, Reading& s);

}  // namespace workbook::detail
