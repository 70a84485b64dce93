// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit-free state of a window: edit fields with their change events, check boxes,
// the feedback line and the message list. The Qt layer mirrors it; tests drive it directly.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/report.h"

namespace model {

/// Background colours of fields, buttons and the feedback line.
enum class FieldColour { WindowBackground, TooltipBackground, Red, Aqua, Yellow };

/// A colour's red, green and blue.
struct Rgb {
    std::uint8_t r, g, b;
};
/// The signal colours as every view shows them; nothing for the two the system's theme gives
/// (the window and the tool-tip background).
inline std::optional<Rgb> rgbOf(FieldColour c) {
    switch (c) {
        case FieldColour::Red:
            return Rgb{255, 0, 0};
        case FieldColour::Aqua:
            return Rgb{0, 255, 255};
        case FieldColour::Yellow:
            return Rgb{255, 255, 0};
        case FieldColour::WindowBackground:
        case FieldColour::TooltipBackground:
            break;
    }
    return std::nullopt;
}

/// A single-line edit field. Setting a different text runs the change handler, whether
/// the user typed it or the program set it; setting an equal text raises nothing.
class EditField {
public:
    explicit EditField(std::string initial = {}, std::int32_t initialWidth = 0)
        : width(initialWidth), text_(std::move(initial)) {}
    EditField(const EditField&) = delete;
    EditField& operator=(const EditField&) = delete;

    const std::string& text() const { return text_; }
    void setText(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        if (onChange) onChange();
    }

    FieldColour colour = FieldColour::WindowBackground;
    std::int32_t width;
    std::function<void()> onChange;

private:
    std::string text_;
};

/// A push button whose background colour the program may set.
struct Button {
    FieldColour colour = FieldColour::WindowBackground;
};

/// A drop-down pick list: entries, the selected index (-1 = none) and visibility.
struct PickList {
    std::vector<std::string> items;
    std::int32_t itemIndex = -1;
    bool visible = true;
    std::string text;  ///< design-time text shown while the list has no selection

    void clear() {
        items.clear();
        itemIndex = -1;
    }
    void add(std::string s) { items.push_back(std::move(s)); }
};

/// The one-line status of a window.
struct Feedback {
    std::string text;
    FieldColour colour = FieldColour::TooltipBackground;
    std::int32_t width = 0;
};

/// The running log of a window. Observers see every appended line and every clearing,
/// so views and the command line can follow without copying the whole list.
class MessageList {
public:
    struct Observer {
        virtual ~Observer() = default;
        virtual void appended(const std::string& line) = 0;
        virtual void cleared() = 0;
    };

    void add(std::string line) {
        lines_.push_back(std::move(line));
        for (Observer* o : observers_) o->appended(lines_.back());
    }
    void clear() {
        lines_.clear();
        ++clearings_;
        for (Observer* o : observers_) o->cleared();
    }
    const std::vector<std::string>& lines() const { return lines_; }
    /// Counts the clearings, so a view can tell whether the lines it shows are still there.
    std::uint64_t clearings() const { return clearings_; }
    void addObserver(Observer* o) { observers_.push_back(o); }
    void removeObserver(Observer* o) { std::erase(observers_, o); }

    std::int32_t width = 0;

private:
    std::vector<std::string> lines_;
    std::uint64_t clearings_ = 0;
    std::vector<Observer*> observers_;
};

/// When a window turns its feedback line aqua for a file name: as the name changes, or when
/// the file dialog answers (the main window, whose change shows the name in the colour it has).
enum class NameAqua { OnChange, OnDialogAnswer };

/// A type of file a save dialog offers: the name it shows and the patterns of the names it
/// lists, separated by blanks ("*.csv *.txt"); a name typed without extension gets the first
/// pattern's where the system's dialog adds one.
struct SaveType {
    std::string name;
    std::string patterns;
};

/// A save dialog's answer: the chosen file name and which of the file types offered was
/// selected (0: the first).
struct SaveChoice {
    std::string path;
    std::size_t type = 0;
};

/// Asks for the name of a file to save, proposing one and offering the file types; nothing
/// when cancelled.
using SaveAsker =
    std::function<std::optional<SaveChoice>(const std::string& proposal, const std::vector<SaveType>& types)>;

/// What every window has: a feedback line, a message list and the report operations.
class Form : public Report {
public:
    Feedback Feedback_1;
    MessageList ListBox1;

    void reportLine(const std::string& S) override { ListBox1.add(S); }
    /// Error report: the text into the feedback line on red, and appended to the list.
    void ERROR_MSG(const std::string& S) override {
        Feedback_1.text = S;
        Feedback_1.colour = FieldColour::Red;
        Form::reportError(S);
    }
    /// An error line in the list alone (a reader's per-line error); the feedback line stays.
    void reportError(const std::string& S) override {
        ListBox1.add(S);
        errors.push_back(S);
    }
    /// The error reports since the start, in order: the causes the command line repeats.
    std::vector<std::string> errors;
    /// One line in the list; the operation may still succeed, but the command line does not
    /// end with exit 0 after it.
    void reportLoss(const std::string& S) override {
        ListBox1.add(S);
        losses.push_back(S);
    }
    /// The loss reports since the start, in order.
    std::vector<std::string> losses;
    void clearLines() override { ListBox1.clear(); }

    void DELETE_FEEDBACK() {
        Feedback_1.text.clear();
        Feedback_1.colour = FieldColour::TooltipBackground;
    }
    /// A file-name field changed: its name into the feedback line; the name counts as chosen
    /// from now on.
    void showFileName(const EditField& field, bool& chosen, NameAqua aqua) {
        Feedback_1.text = field.text();
        if (aqua == NameAqua::OnChange) Feedback_1.colour = FieldColour::Aqua;
        chosen = true;
    }
    /// The file dialog's answer for a name field, nothing when cancelled. Only a different
    /// name raises the field's change.
    void takeFileName(EditField& field, const std::optional<std::string>& answer, NameAqua aqua) {
        if (!answer) return;
        field.setText(*answer);
        if (aqua == NameAqua::OnDialogAnswer) Feedback_1.colour = FieldColour::Aqua;
    }
    /// "Melde-Reset": empties the message list; the feedback line stays.
    void Listbox1_Clear_ButtonClick() { ListBox1.clear(); }
};

}  // namespace model
