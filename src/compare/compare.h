// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The comparison of the alarm lines the STL sources give (as the import file would carry
// them) with a panel's alarm list as read from an export or a TIA sheet, taken as it was
// read. Alarms are paired by trigger tag and trigger bit, the binding the panel really uses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "alarmline/alarmline.h"
#include "exportlist/list.h"
#include "model/tables.h"
#include "text/textfile.h"

namespace compare {

/// The alarms of a list by their binding, trigger tag and trigger bit: how the comparison and
/// the update pair a source's alarm with the panel's.
class Bindings {
public:
    explicit Bindings(const exportlist::List& list);
    /// The place in list.B of the alarm on that bit; nothing when the list has none.
    std::optional<std::size_t> find(std::string_view tag, std::int32_t bit) const;
    /// Alarms of the list whose trigger tag and bit an earlier alarm of the list has: the
    /// list is no panel's own, nothing can be paired.
    std::int32_t duplicates = 0;
    std::int32_t firstDuplicate = 0;  ///< its alarm number
    /// The languages of the list's texts, in the order they first appear.
    std::vector<std::string> languages;
    /// The class of the tag's first alarm: the one class an STL source of that tag carries.
    /// An alarm of another class has a class of its own, which only the panel knows.
    const std::string& blockClass(const std::string& tag) const;

private:
    std::unordered_map<std::string, std::size_t> byBinding_;
    std::unordered_map<std::string, std::string> blockClass_;
};

/// The text of language L in a row of the list; nothing when the row has none.
const std::string* listText(const exportlist::TWCCIN_ROW& r, std::string_view L);
/// An acknowledgement as the reports show it: "Tag Bit 3", nothing when there is none.
std::string acknowledgement(std::string_view tag, std::int32_t bit);

/// What differs, in the order the report groups them.
enum class Kind {
    OnlyInSource,          ///< an alarm of the sources whose trigger bit the list does not have
    OnlyInList,            ///< an alarm of the list whose trigger bit the sources do not have
    Text,                  ///< a language's text
    Number,                ///< the alarm number
    Class,                 ///< the alarm class
    AckRead,               ///< the acknowledge tag and bit the panel sets
    AckWrite,              ///< the acknowledge tag and bit the PLC sets
    LanguageOnlyInSource,  ///< a language the list has no text column for
    LanguageOnlyInList,    ///< a language no source was read in
};

/// One difference. Numbers are 0 on a side without the alarm; values are the texts as each
/// side has them (a tag and bit as "Tag Bit 3", nothing when the side does not acknowledge).
struct Difference {
    Kind kind;
    std::string triggerTag;
    std::int32_t triggerBit = 0;
    std::int32_t sourceNumber = 0;
    std::int32_t listNumber = 0;
    std::string language;
    std::string sourceValue;
    std::string listValue;
};

struct Result {
    std::vector<Difference> differences;  ///< grouped by kind, each group in the order of its side
    std::int32_t paired = 0;              ///< alarms found on both sides
    /// Alarms of the list whose trigger tag and bit an earlier alarm of the list has: the
    /// list is no panel's own, nothing is compared.
    std::int32_t duplicates = 0;
    std::int32_t firstDuplicate = 0;  ///< its alarm number
    bool inStep() const { return differences.empty(); }
};

/// Compares rows 1..count of R with the parameters p against the alarms of `list`.
Result compareLists(const model::WCC_RAM_TYPE& R, std::int32_t count, const alarmline::RowParams& p,
                    const exportlist::List& list);

/// The report in German: the summary line first ("in Übereinstimmung" when nothing differs,
/// else the groups that differ with their counts), then each group that has differences, a
/// title line and one line per difference.
std::vector<std::string> reportLines(const Result& r);

/// The differences as a table a spreadsheet opens: UTF-8 with byte-order mark, fields split by
/// ";" and quoted where needed, a title row, one row per difference. Saved atomically
/// through fs. Throws text::FileError.
void saveReport(text::FileSystem& fs, const std::string& path, const Result& r);

}  // namespace compare
