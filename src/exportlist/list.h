// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A panel's alarm list as read whole: its alarms in alarm-number order, each with everything
// the list carries besides the PLC's part (field info, help and info texts, group, logging,
// class, a TIA name, every further column by its header), the columns the list names, and
// what the reading could not take. The export window analyses it and the comparison takes
// it as it is; a writer can render every kept value back under its column.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/tables.h"

namespace exportlist {

/// Alarms a list may hold: the capacity counts alarms, whatever their numbers.
inline constexpr std::int32_t ALARMS_MAX = model::DSET_MAX;

/// One language text of a row. Every row of a list carries the same few language codes: each
/// is kept once and the rows point to it, which at capacity saves a tenth of the list.
struct TWCCIN_TEXT {
    model::SharedName LAND;
    std::string TXT;
};

/// A row's value in one of the list's kept columns (List::kept[column]). Only values that
/// hold something are kept; TIA Portal's "<No value>" holds nothing.
struct KeptValue {
    std::int32_t column = 0;
    std::string value;
};

/// One alarm of the list; ALARM_NR -1 marks a free row (the list has no alarm of that number).
/// The texts many rows carry (class, tags, group, logging) are names of the list's pool.
struct TWCCIN_ROW {
    std::int32_t LAND_CNT = 0;
    model::SharedName ALARM_CLASS_STR;
    std::int32_t ALARM_NR = -1;
    std::int32_t TRIGGER_IDX = 0;
    std::int32_t ACK_HMI_IDX = 0;
    std::int32_t ACK_PLC_IDX = 0;
    std::int32_t TRIGGER_NR = 0;
    std::int32_t ACK_HMI_BIT = 0;
    std::int32_t ACK_PLC_BIT = 0;
    model::SharedName TRIGGER_STR;
    model::SharedName ACK_HMI_STR;
    model::SharedName ACK_PLC_STR;
    model::SharedName ALARM_GROUP_STR;
    model::SharedName REPORTED_STR;  ///< "Protokolliert" / "Report" as the list writes it
    model::Slots<TWCCIN_TEXT, model::LANG_MAX> TXT{};
    /// The row's values of the kept columns, in ascending column order.
    std::vector<KeptValue> kept;

    /// The value in kept column `column`; empty when the row has none there.
    const std::string& keptValue(std::int32_t column) const;
};

/// The alarms of a list in ascending alarm number, found by their number. Rows come in as
/// the list orders them and are put in order once the reading ends.
class Rows {
public:
    using const_iterator = std::vector<TWCCIN_ROW>::const_iterator;
    using iterator = std::vector<TWCCIN_ROW>::iterator;

    /// The row of alarm number nr, or a free row (ALARM_NR -1) when the list has none.
    const TWCCIN_ROW& operator[](std::int32_t nr) const;
    const TWCCIN_ROW* find(std::int32_t nr) const;
    /// The row for alarm number nr; made (as a free row) when the list had none, which
    /// `made` tells. Valid until the next take().
    TWCCIN_ROW& take(std::int32_t nr, bool& made);
    /// Puts the rows in ascending alarm number, after a reading.
    void order();
    void clear();

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    iterator begin() { return rows_.begin(); }
    iterator end() { return rows_.end(); }
    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }
    const TWCCIN_ROW& front() const { return rows_.front(); }

private:
    TWCCIN_ROW* found(std::int32_t nr);
    std::vector<TWCCIN_ROW> rows_;
    /// While rows come out of order: their places by number.
    std::unordered_map<std::int32_t, std::size_t> index_;
    bool ordered_ = true;
};

/// What a column of the list holds, as its header names it.
enum class ColumnKind { Text, FieldInfo, HelpText, InfoText, Name, Other };

/// One column of the list beside the alarm's fixed fields.
struct Column {
    ColumnKind kind = ColumnKind::Other;
    std::string name;           ///< the header as the list writes it
    std::string language;       ///< of a text, help or info text column ("de-DE"); empty for the others
    std::int32_t position = 0;  ///< 1-based: the column's place in the list's lines, or its sheet column
};

/// The places of a row's names in its list's pool (model::NamePool::name): the language slots
/// 1 .. LANG_MAX, then these.
enum class NameAt : std::size_t { Class = model::LANG_MAX + 1, Trigger, AckHmi, AckPlc, Group, Reported };

/// A whole list as read.
struct List {
    /// How the reading ended.
    enum class Outcome {
        Read,          ///< the list's alarms are in B
        OverCapacity,  ///< more alarms than ALARMS_MAX: the ones read are in B, the list is not whole
        NoList,        ///< no alarm at all: noList says why
    };

    Rows B;
    /// Where the rows' names are kept: as long as any copy of the list lives.
    std::shared_ptr<model::NamePool> names = std::make_shared<model::NamePool>();
    /// s as the name of a row's field.
    model::SharedName name(NameAt at, std::string_view s) const { return names->name(static_cast<std::size_t>(at), s); }
    /// s as the language code of text slot J.
    model::SharedName code(std::int32_t J, std::string_view s) const {
        return names->name(static_cast<std::size_t>(J), s);
    }
    /// The languages of the text columns the list names, in column order; empty for a list
    /// without a column line (its rows then name their languages themselves).
    std::vector<std::string> languages;
    /// The headers of the text columns as a sheet writes them ("Alarm text [de-DE], Alarm
    /// text"), in column order; empty for a text list.
    std::vector<std::string> textHeaders;
    /// The columns whose values the rows keep (TWCCIN_ROW::kept), in the list's order.
    std::vector<Column> kept;
    std::string path;             ///< the file the list was read from
    std::int32_t alarmLines = 0;  ///< alarm lines or sheet rows met, those over the capacity included
    Outcome outcome = Outcome::NoList;
    std::string noList;  ///< why the file is no alarm list ("keine Textdatei")

    /// The messages said while reading (a line's missing field), each telling of something not read.
    std::vector<std::string> said;
    /// What could not be taken, once per kind with its count and first place; said by the
    /// reader's caller after its own report of the list.
    std::vector<std::string> summary;

    /// True when nothing of the file was left out.
    bool whole() const { return said.empty() && summary.empty(); }
    std::int32_t lossCount() const { return static_cast<std::int32_t>(said.size() + summary.size()); }
    /// The first message of something not read; empty for a whole list.
    const std::string& firstLoss() const;
    void clear();
};

}  // namespace exportlist
