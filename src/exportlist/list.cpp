// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportlist/list.h"

#include <algorithm>

#include "platform/memory.h"

namespace exportlist {

const std::string& TWCCIN_ROW::keptValue(std::int32_t column) const {
    static const std::string none;
    const auto it = std::lower_bound(kept.begin(), kept.end(), column,
                                     [](const KeptValue& v, std::int32_t c) { return v.column < c; });
    return it != kept.end() && it->column == column ? it->value : none;
}

const TWCCIN_ROW& Rows::operator[](std::int32_t nr) const {
    static const TWCCIN_ROW free;
    const TWCCIN_ROW* r = find(nr);
    return r ? *r : free;
}

const TWCCIN_ROW* Rows::find(std::int32_t nr) const { return const_cast<Rows*>(this)->found(nr); }

TWCCIN_ROW* Rows::found(std::int32_t nr) {
    if (!ordered_) {
        const auto it = index_.find(nr);
        return it != index_.end() ? &rows_[it->second] : nullptr;
    }
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), nr,
                                     [](const TWCCIN_ROW& r, std::int32_t n) { return r.ALARM_NR < n; });
    return it != rows_.end() && it->ALARM_NR == nr ? &*it : nullptr;
}

TWCCIN_ROW& Rows::take(std::int32_t nr, bool& made) {
    made = false;
    if (rows_.empty()) {
        // A list fills at most its capacity: room for all of it at once, so the rows never
        // move; pages not reached cost nothing.
        platform::preferLargeHeap();
        rows_.reserve(static_cast<std::size_t>(ALARMS_MAX));
    } else if (ordered_ && nr <= rows_.back().ALARM_NR) {
        // Out of order: from here on the rows are found by their number.
        if (TWCCIN_ROW* r = found(nr)) return *r;
        ordered_ = false;
        for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace(rows_[i].ALARM_NR, i);
    } else if (!ordered_) {
        if (const auto it = index_.find(nr); it != index_.end()) return rows_[it->second];
    }
    if (!ordered_) index_.emplace(nr, rows_.size());
    made = true;
    if (rows_.size() == 512) platform::preferLargePages(rows_.data(), rows_.capacity() * sizeof(TWCCIN_ROW));
    return rows_.emplace_back();
}

void Rows::order() {
    if (ordered_) return;
    std::sort(rows_.begin(), rows_.end(),
              [](const TWCCIN_ROW& a, const TWCCIN_ROW& b) { return a.ALARM_NR < b.ALARM_NR; });
    index_.clear();
    ordered_ = true;
}

void Rows::clear() {
    rows_.clear();
    index_.clear();
    ordered_ = true;
}

const std::string& List::firstLoss() const {
    static const std::string none;
    return !said.empty() ? said.front() : !summary.empty() ? summary.front() : none;
}

void List::clear() {
    B.clear();
    // Names of an earlier reading are kept by its copies only.
    names = std::make_shared<model::NamePool>();
    languages.clear();
    textHeaders.clear();
    kept.clear();
    path.clear();
    alarmLines = 0;
    outcome = Outcome::NoList;
    noList.clear();
    said.clear();
    summary.clear();
}

}  // namespace exportlist
