// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tables.h"

#include <mutex>
#include <set>

namespace model {

const std::string* SharedName::kept(std::string_view s) {
    // A set's elements never move, so the rows' pointers stay valid as names are added.
    static std::mutex guard;
    static std::set<std::string, std::less<>> names;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = names.find(s);
    if (it == names.end()) it = names.emplace(s).first;
    return &*it;
}

SharedName NamePool::name(std::size_t at, std::string_view s) {
    SharedName n;
    if (s.empty()) return n;
    if (at >= last_.size()) last_.resize(at + 1, nullptr);
    const std::string*& last = last_[at];
    if (last == nullptr || *last != s) {
        // A set's elements never move, so the rows' pointers stay valid as names are added.
        auto it = names_.find(s);
        if (it == names_.end()) it = names_.emplace(s).first;
        last = &*it;
    }
    n.text_ = last;
    return n;
}

}  // namespace model
