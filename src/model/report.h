// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the core's readers, writers and analyses say what they have to say. A window's
// form is a report (its message list and feedback line); a reading may route its errors on
// (the export window counts them as losses), and a test or fuzzer collects them.

#include <string>
#include <vector>

namespace model {

class Report {
public:
    virtual ~Report() = default;
    /// A plain line of the message list.
    virtual void reportLine(const std::string& S) = 0;
    /// An error that ends or marks the operation: the feedback line on red, a line in the list.
    virtual void ERROR_MSG(const std::string& S) = 0;
    /// An error line in the list alone (one of a reader's many); the feedback line stays.
    virtual void reportError(const std::string& S) = 0;
    /// Something of a file that could not be taken or written as it stands (a text dropped, a
    /// character replaced): one line with a count and the first place.
    virtual void reportLoss(const std::string& S) = 0;
    /// Empties the message list: a report that starts afresh.
    virtual void clearLines() = 0;
};

/// A report that keeps every line it is told, in order, with the errors and losses apart.
struct CollectedReport final : Report {
    std::vector<std::string> lines;
    std::vector<std::string> errors;  ///< ERROR_MSG and reportError
    std::vector<std::string> losses;

    void reportLine(const std::string& S) override { lines.push_back(S); }
    void ERROR_MSG(const std::string& S) override {
        lines.push_back(S);
        errors.push_back(S);
    }
    void reportError(const std::string& S) override { ERROR_MSG(S); }
    void reportLoss(const std::string& S) override {
        lines.push_back(S);
        losses.push_back(S);
    }
    void clearLines() override { lines.clear(); }
};

}  // namespace model
