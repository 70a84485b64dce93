// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <algorithm>

namespace cli {

int Arguments::count(std::string_view name) const {
    return static_cast<int>(
        std::count_if(options.begin(), options.end(), [name](const GivenOption& o) { return o.name == name; }));
}

std::string Arguments::value(std::string_view name) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->name == name) return it->value;
    return {};
}

Arguments parseArguments(const std::vector<std::string>& words, const std::vector<OptionRule>& known) {
    Arguments out;
    bool operandsOnly = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (operandsOnly || word.size() < 2 || word[0] != '-') {
            out.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            operandsOnly = true;
            continue;
        }
        // One dash or two: the program has no one-letter options to bundle.
        const std::size_t nameStart = word[1] == '-' ? 2 : 1;
        const std::size_t assign = word.find('=', nameStart);
        const std::string_view name = std::string_view(word).substr(nameStart, assign - nameStart);
        const std::string asGiven = word.substr(0, assign);
        const auto entry =
            std::find_if(known.begin(), known.end(), [name](const OptionRule& s) { return s.name == name; });
        if (entry == known.end()) throw UsageError("unbekannte Option »" + asGiven + "«");
        GivenOption option{std::string(name), {}, out.operands.size()};
        if (entry->takesValue) {
            if (assign != std::string::npos) {
                option.value = word.substr(assign + 1);
            } else if (i + 1 < words.size()) {
                option.value = words[++i];
            } else {
                throw UsageError("Option »" + asGiven + "« braucht einen Wert");
            }
        } else if (assign != std::string::npos) {
            throw UsageError("Option »" + asGiven + "« nimmt keinen Wert");
        }
        out.options.push_back(std::move(option));
    }
    return out;
}

}  // namespace cli
