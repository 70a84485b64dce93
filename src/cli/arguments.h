// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's own small parser. It takes the words as the system gave them, as
// bytes: a file name in any encoding reaches the file system unchanged.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// A mistake on the command line; what() names it in one German line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// An option a subcommand knows, by its long name without dashes; the help shows it with its
/// value's placeholder ("TEXT", "DATEI", or the words it takes: "event|alarm") and its line.
struct OptionRule {
    std::string_view name;
    bool takesValue = false;
    std::string_view value = {};
    std::string_view help = {};
};

/// One option as given, with its value (empty for a switch).
struct GivenOption {
    std::string name;
    std::string value;
    std::size_t operandsBefore = 0;  ///< how many operands stand before it
};

/// The words after the subcommand: operands and options, each in the order given.
struct Arguments {
    std::vector<std::string> operands;
    std::vector<GivenOption> options;

    /// How often the option was given.
    int count(std::string_view name) const;
    /// The value of the option's last occurrence, empty when it was not given.
    std::string value(std::string_view name) const;
};

/// Splits the words into operands and options. An option is "--name" or "-name"; its value
/// follows as "=VALUE" or as the next word, whatever that word looks like. Options may stand
/// before, between and after operands; "--" makes every later word an operand, and a lone
/// "-" is an operand. Throws UsageError at the first unknown option, missing value or value
/// given to a switch.
Arguments parseArguments(const std::vector<std::string>& words, const std::vector<OptionRule>& known);

}  // namespace cli
