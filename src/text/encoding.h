// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which encoding a text file is in, decided from its first bytes as editors and file(1) do:
// engineers' files come from STEP 7 (Windows-1252), TIA Portal (UTF-8 with a byte-order mark),
// spreadsheets ("Unicode text": UTF-16) and home-made generators (anything of these).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "text/textfile.h"

namespace text {

enum class Encoding { EightBit, Utf8, Utf16Le, Utf16Be };

/// The encoding of a file and the length of its byte-order mark (0 when it has none).
struct Sniffed {
    Encoding encoding = Encoding::EightBit;
    std::size_t bom = 0;
};

/// Decides from the first bytes of a file (`head`; `whole` when it is the whole file): a
/// byte-order mark decides; without one, zero bytes in every second place make UTF-16 (little
/// endian when they are the odd ones); otherwise UTF-8 when the bytes hold a multi-byte UTF-8
/// sequence and none that is invalid (a sequence cut by the end of a partial head counts as
/// valid); otherwise 8-bit.
Sniffed sniffEncoding(std::string_view head, bool whole);

/// Length of the valid UTF-8 prefix of s; a sequence cut by the end counts as valid when
/// `cutAllowed`.
std::size_t validUtf8Prefix(std::string_view s, bool cutAllowed);

/// True when s holds a byte of 0x80 or above.
bool hasNonAscii(std::string_view s);

/// A file whose UTF-16 text (little or big endian, without its byte-order mark) is handed out
/// as UTF-8, so that line readers made for 8-bit text read it. A unit without a character (half
/// of a surrogate pair) becomes "?" and is counted.
class Utf16AsUtf8 final : public InputFile {
public:
    Utf16AsUtf8(std::unique_ptr<InputFile> file, bool bigEndian);
    std::size_t read(char* buf, std::size_t n) override;
    /// Units that stood for no character and were read as "?".
    std::size_t replaced() const { return replaced_; }

private:
    bool fill();
    std::unique_ptr<InputFile> file_;
    bool bigEndian_;
    std::string in_;   ///< bytes read and not converted yet (at most one unit and a half pair)
    std::string out_;  ///< converted bytes not handed out yet
    std::size_t outPos_ = 0;
    bool end_ = false;
    std::size_t replaced_ = 0;
};

/// A file whose first bytes were read already (to decide its encoding or kind): hands them
/// out first, then the rest of the file.
class HeadFirst final : public InputFile {
public:
    HeadFirst(std::string head, std::unique_ptr<InputFile> file) : head_(std::move(head)), file_(std::move(file)) {}
    std::size_t read(char* buf, std::size_t n) override;

private:
    std::string head_;
    std::size_t pos_ = 0;
    std::unique_ptr<InputFile> file_;
};

/// Reads up to n bytes from the start of a file (fewer only at its end).
std::string readHead(InputFile& file, std::size_t n);

/// What a file plainly is, from its first bytes: one of the program's kinds of file, or another.
enum class FileKind { Other, StlSource, AlarmList, Workbook };

/// An STL source of STEP 7 (its first block keyword, in any case, after a byte-order mark, in
/// 8 bits, UTF-8 or UTF-16), an alarm list (its column line or an alarm line), a workbook (a
/// ZIP container), or none of them.
FileKind sniffKind(std::string_view head);

/// What the file at path is, by the rule of sniffKind applied to every line in turn, however
/// long (a source may open with a comment line of thousands of characters); Other when there
/// is no file to read.
FileKind kindOfFile(FileSystem& fs, const std::string& path);

}  // namespace text
