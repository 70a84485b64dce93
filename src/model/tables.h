// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm tables and the common parameters that the windows share for the whole run.
// Arrays are indexed from 1 as the alarm numbers and slots are; element 0 is unused.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace model {

inline constexpr std::int32_t DSET_MAX = 10000;
inline constexpr std::int32_t LANG_MAX = 10;
inline constexpr std::int32_t VAR_MAX = 100;

/// A fixed table indexed from 1 by the system's 32-bit numbers (element 0 unused), as its
/// records number their slots: tag blocks, language columns.
template <class T, std::size_t Max>
struct Slots : std::array<T, Max + 1> {
    using std::array<T, Max + 1>::operator[];
    T& operator[](std::int32_t i) { return std::array<T, Max + 1>::operator[](static_cast<std::size_t>(i)); }
    const T& operator[](std::int32_t i) const {
        return std::array<T, Max + 1>::operator[](static_cast<std::size_t>(i));
    }
};

/// Rows 0..Max of a table, each made when it is first reached through the non-const
/// operator[]: a run pays only for the rows it uses, not for the table's capacity. A row
/// never reached reads as a fresh row. The rows below `Exact` live inside the table itself, so
/// a table inside a row costs no allocation while only they are used; once a row at or past
/// `Exact` is reached, the room for all rows is reserved, the rows move there once and never
/// move again. So with Exact 0 references to rows stay valid while the table lives. Iteration
/// covers the rows made so far; size() counts every row it can hold.
template <class Row, std::size_t Max, std::size_t Exact = 0>
class RowTable {
public:
    Row& operator[](std::size_t i) {
        if (i >= reached_) grow(i);
        return data()[i];
    }
    const Row& operator[](std::size_t i) const { return i < reached_ ? data()[i] : fresh(); }
    /// The tables are indexed by the system's 32-bit numbers (alarm rows, language slots);
    /// an index below 0 is a fault of the caller, as one past the capacity is.
    Row& operator[](std::int32_t i) { return (*this)[static_cast<std::size_t>(i)]; }
    const Row& operator[](std::int32_t i) const { return (*this)[static_cast<std::size_t>(i)]; }
    static constexpr std::size_t size() { return Max + 1; }
    /// Fetches the room of row i into the caches ahead of its use, also of a row not made yet
    /// where room for it is reserved; a hint, no row is made.
    void prefetch(std::size_t i) const {
        if (i < reached_ || i < rows_.capacity())
            platform::prefetch(i < reached_ ? data() + i : rows_.data() + i, sizeof(Row));
    }
    Row* begin() { return data(); }
    Row* end() { return data() + reached_; }
    const Row* begin() const { return data(); }
    const Row* end() const { return data() + reached_; }

private:
    // A run that uses a few rows stays small; one that fills the table gets it with few faults.
    static constexpr std::size_t ManyRows = 512;
    Row* data() {
        if constexpr (Exact == 0) return rows_.data();
        return rows_.capacity() == 0 ? inline_.data() : rows_.data();
    }
    const Row* data() const { return const_cast<RowTable*>(this)->data(); }
    void grow(std::size_t i) {
        if (i < Exact) {
            reached_ = i + 1;
            return;
        }
        if (rows_.capacity() == 0) {
            if constexpr (Max >= ManyRows) platform::preferLargeHeap();
            rows_.reserve(Max + 1);
            if constexpr (Exact > 0) {
                for (std::size_t k = 0; k < reached_; ++k) rows_.push_back(std::move(inline_[k]));
                // A small table makes the rest of its rows with them: a row reached later then
                // costs nothing more (a list read in ten languages reaches a row's slots one
                // language at a time). They read as fresh rows until reached.
                rows_.resize(Max + 1);
            }
        }
        if constexpr (Exact == 0) {
            if (rows_.size() <= ManyRows && i >= ManyRows)
                platform::preferLargePages(rows_.data(), rows_.capacity() * sizeof(Row));
            rows_.resize(i + 1);
        }
        reached_ = i + 1;
    }
    static const Row& fresh() {
        static const Row row{};
        return row;
    }
    std::size_t reached_ = 0;
    std::vector<Row> rows_;
    [[no_unique_address]] std::array<Row, Exact> inline_{};
};

class NamePool;

/// A name that many rows carry (tag, alarm class, language): the rows hold a pointer to one
/// copy of the text, kept for the whole run, or for as long as the pool of a list read lives
/// (NamePool). A run meets a handful of distinct names, so keeping them costs nothing, and a
/// row's names cost a pointer each.
class SharedName {
public:
    SharedName() = default;
    explicit SharedName(std::string_view s) : text_(s.empty() ? nullptr : kept(s)) {}
    SharedName& operator=(std::string_view s) { return *this = SharedName(s); }
    const std::string& str() const { return text_ ? *text_ : none(); }
    operator const std::string&() const { return str(); }
    bool empty() const { return text_ == nullptr; }
    /// The name of a text kept elsewhere that outlives the name: no copy is made.
    static SharedName of(const std::string& kept) {
        SharedName n;
        if (!kept.empty()) n.text_ = &kept;
        return n;
    }
    friend bool operator==(const SharedName& a, std::string_view b) { return a.str() == b; }
    /// The same copy, or the same text kept in another pool.
    friend bool operator==(const SharedName& a, const SharedName& b) {
        return a.text_ == b.text_ || a.str() == b.str();
    }

private:
    friend class NamePool;
    /// The run's one copy of s, made at its first use.
    static const std::string* kept(std::string_view s);
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
    const std::string* text_ = nullptr;
};

/// The names of one list read: kept as long as the list lives, so that the names a reading
/// meets in a hostile file are not kept for the whole run. The rows of a list name the same
/// few names in the same places, so a place's last name is taken again without a look-up.
class NamePool {
public:
    NamePool() = default;
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;
    /// s as a name of this pool, for the place `at` (a field of a row, a language slot).
    SharedName name(std::size_t at, std::string_view s);

private:
    std::set<std::string, std::less<>> names_;
    std::vector<const std::string*> last_;
};

/// One trigger bit read from an STL alarm source.
struct AWL_SET_TYPE {
    std::int32_t BYTE_NR = 0;
    std::int32_t BIT_NR = 0;
    std::int32_t MNR = 0;
    std::string TEXT;
    /// The element's path in its data block ("Band.Stau", "Station_3"), unique within it;
    /// empty for the program's own flat block.
    std::string name;
    /// Member by member: a reading hands its rows over so, thousands at a time, and the texts
    /// keep their room for the next one.
    friend void swap(AWL_SET_TYPE& a, AWL_SET_TYPE& b) noexcept {
        std::swap(a.BYTE_NR, b.BYTE_NR);
        std::swap(a.BIT_NR, b.BIT_NR);
        std::swap(a.MNR, b.MNR);
        a.TEXT.swap(b.TEXT);
        a.name.swap(b.name);
    }
};

/// One language slot of a row or of the headline. A row's slot holds its own text; the
/// other three are names shared (or empty) across rows, kept small since every row has ten.
/// Field info and help text are empty unless an update took them from a panel's list, named
/// where the list keeps them.
struct TextSlot {
    SharedName SPRACHE;
    std::string TXT;
    SharedName FELDINFO;
    SharedName HILFETEXT;
};

/// Slots 1..LANG_MAX (0 unused), made as reached: a row that carries one language holds two
/// slots inside itself, not eleven, so the alarm list of one source is a fraction of its
/// capacity and costs no allocation per row. A second language makes room for all of them at
/// once, so a row's slots move once at most: a reference to slot 1 holds until slot 2 of the
/// same row is first reached.
using TXT_TYPE = RowTable<TextSlot, LANG_MAX, 2>;
using HEADLINE_TYPE = TXT_TYPE;

/// One alarm row of the in-memory alarm list.
struct DSET_TYPE {
    std::int32_t MELDENR = 0;
    SharedName TRIGGERVAR;
    std::int32_t TRIGGER_BIT_NR = 0;
    SharedName QUITTIERVAR_LESEN;
    std::int32_t QUITTIERBITLESEN_BIT_NR = 0;
    SharedName QUITTIERVAR_SCHREIBEN;
    std::int32_t QUITTIERBITSCHREIBEN_BIT_NR = 0;
    SharedName MELDEKLASSE;
    std::int32_t PROTOKOLLIERT = 0;
    TXT_TYPE SPRACHE;
    /// The path of the element whose bit this alarm is, as AWL_SET_TYPE has it; after an
    /// update the name the panel's list gives the alarm (a TIA sheet's "Name").
    std::string name;

    // What a panel's list carries for the alarm besides the PLC's part, taken over by an
    // update; empty for an alarm only the sources gave, which the writers write as before.
    SharedName ownClass;   ///< the alarm's own class; empty: the window's
    SharedName group;      ///< "Meldegruppe", "Group"
    SharedName logging;    ///< "Protokolliert", "Report" as the list writes it; empty: PROTOKOLLIERT
    SharedName fieldInfo;  ///< the field info of all languages at once, as a TIA sheet has one
    /// The values of the list's further columns (WCC_RAM_TYPE::further), by their place there.
    std::vector<std::string> further;
};

/// The alarm list in WinCC flexible terms; Z[I] holds alarm (first number + I - 1). A row
/// no source filled (MELDENR 0) is a gap: a bit of the trigger tag that is no alarm.
struct WCC_RAM_TYPE {
    std::int32_t SPRACHE_CNT = 0;
    HEADLINE_TYPE HEADLINE;
    std::int32_t Z_CNT = 0;
    RowTable<DSET_TYPE, DSET_MAX> Z;
    /// The headers of the further sheet columns (WinCC Unified's "Priority", …) the rows
    /// carry from a panel's list, in its order; none unless an update took them.
    std::vector<std::string> further;
};

/// Fetches the bytes of a text of the tables into the caches ahead of their use; a hint.
inline void prefetchText(const std::string& t) { platform::prefetch(t.data(), t.size()); }

/// Fetches ahead what a walk over R's rows touches of row I (1 .. DSET_MAX) in languages `from`
/// .. `to`: `what` says how far the row has come into the caches. A row's slots lie apart from
/// it and its texts apart from them, so each step needs the one before: a walk asks for the
/// row a few rows ahead, for its slots at a later step and for its texts at the one after.
enum class Ahead { Row, Slots, Texts };
inline void prefetchRow(const WCC_RAM_TYPE& R, std::int32_t I, Ahead what, std::int32_t from, std::int32_t to) {
    if (I < 1 || I > DSET_MAX) return;
    const auto row = static_cast<std::size_t>(I);
    if (what == Ahead::Row) return R.Z.prefetch(row);
    const TXT_TYPE& languages = R.Z[row].SPRACHE;
    for (std::int32_t J = std::max(from, 1); J <= to && J <= LANG_MAX; ++J) {
        if (what == Ahead::Slots) {
            languages.prefetch(static_cast<std::size_t>(J));
        } else {
            prefetchText(languages[static_cast<std::size_t>(J)].TXT);
        }
    }
}

/// Everything the windows share: the two tables and the common parameters.
struct SharedData {
    RowTable<AWL_SET_TYPE, DSET_MAX> AWL;
    std::int32_t AWL_ANZ = 0;
    WCC_RAM_TYPE RAM;
    bool RAM_VALID = false;

    bool AWL_FINAME_DEFINED = false;
    bool WCC_FINAME_DEFINED = false;
    std::int32_t MELDENUMMER_STRT = 0;
    std::int32_t MELDEANZAHL = 0;
    std::string INBUF;
    bool UNFUG_EIN = false;
    std::int32_t AWLFI_NAME_LEN = 0;
    std::int32_t WCC_NAME_LEN = 0;
    std::int32_t VAR_NAME_LEN = 0;
    std::int32_t DB_NAME_LEN = 0;
    std::int32_t LISTBOX_LEN = 0;
    std::int32_t FEEDBACK_LEN = 0;
};

}  // namespace model
