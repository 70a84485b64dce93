// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program is given as it starts, the same for both views: --help and --version,
// answered before a toolkit needs a display, or one file, which opens in the window that reads
// it, as a file manager passes it.

#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "layout/layout.h"
#include "text/textfile.h"

namespace layout {

/// What the command line asks of the program.
struct Start {
    enum class Ask { Windows, Help, Version, Refused };
    Ask ask = Ask::Windows;
    std::optional<std::string> file;  ///< Windows: the file to open in them
    std::string refusal;              ///< Refused: the mistake, in one line
};

/// Reads the arguments after the program's name: --help (-h), --version, or at most one file;
/// "--" ends the options. With `toolkitLeft` the toolkit has yet to take its own options out:
/// only --help and --version count then.
Start startOf(const std::vector<std::string>& args, bool toolkitLeft = false);

/// What the program answers without its windows: the help or the version, in German as GNU tools
/// give them (exit 0), or a refused command line's mistake and the way to the help (an error,
/// exit 2). Nothing when the windows start.
struct Answer {
    std::string text;
    bool error = false;
    int status = 0;
};
std::optional<Answer> answerOf(const Start& start, const std::string& program, const std::string& version);

/// Puts a file given at start where it is read: a list or a sheet (known by its content, as the
/// readers know them) into the export window's list field, anything else into the main window's
/// source field, as the field's file dialog would answer; the window it went to, which the view
/// shows.
WindowId openGiven(app::Application& application, text::FileSystem& fs, const std::string& path);

}  // namespace layout
