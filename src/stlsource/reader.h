// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The STL alarm source reader: a file and the parameters a reading starts from in, the block
// it read out (its alarms with their addresses and texts, the header values, the language,
// what it reported). The main window's handler copies that into its fields and lists.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables.h"
#include "text/textfile.h"

namespace stlsource {

/// Fills row A for the element at 0-based position BIT with first alarm number OFFS:
/// MNR = OFFS + (BIT xor 8), the two bytes of every 16-bit word swapped.
void SET_AWL_SET(model::AWL_SET_TYPE& A, std::int32_t BIT, std::int32_t OFFS, std::string_view T);

/// What a reading starts from, as the main window's fields hold it: the parameters of a block
/// without header block, the count a header key without its number leaves standing, and the
/// block to read.
struct ReadParams {
    std::string firstNumber = "1";   ///< "Meldenummer (Anfang)"
    std::string count = "16";        ///< "Anzahl Meldungen"
    std::string language = "de-DE";  ///< "Sprache"
    /// The DB field ("DB-Nr"): of several DATA_BLOCKs the one it names is read.
    std::string block = "92";
};

/// The values the header block gave, each as its text in the source; nothing where it gave
/// none (an empty quoted value is none).
struct HeaderValues {
    std::optional<std::string> alarmClass;
    std::optional<std::string> count;
    std::optional<std::string> language;
    std::optional<std::string> firstNumber;
    std::optional<std::string> triggerTag;
    std::optional<std::string> triggerStart;
    std::optional<std::string> ackReadTag;
    std::optional<std::string> ackReadStart;
    /// The acknowledge-write start; "0" without the yellow of a value read where the header
    /// says NONE (`ackWriteNone`).
    std::optional<std::string> ackWriteStart;
    bool ackWriteNone = false;
    bool hmiAck = false;  ///< the header gives the acknowledge-read start
    bool plcAck = false;  ///< the header gives the acknowledge-write start
};

/// One line the reading reported, in the order it said it.
struct ReportedLine {
    enum class Kind {
        Line,   ///< a note
        Error,  ///< a cause of the failure, or a refusal
        Loss,   ///< something of the file not taken as it stands
    };
    Kind kind;
    std::string text;
    friend bool operator==(const ReportedLine&, const ReportedLine&) = default;
};

/// What one reading gave back.
struct SourceRead {
    bool ok = false;  ///< the alarms are complete and may go into the list
    /// The block's identification as the source names it ("DB 92", or its symbolic name with
    /// its double quotes); nothing before a DATA_BLOCK line was read.
    std::optional<std::string> block;
    HeaderValues header;
    bool headerless = false;  ///< a data block without the program's header block
    /// The first alarm number the alarms carry; nothing when the reading ended before it knew.
    std::optional<std::int32_t> firstNumber;
    std::string language;                     ///< the language of the texts
    std::optional<std::string> count;         ///< the count a block without header block gives
    std::vector<model::AWL_SET_TYPE> alarms;  ///< in the order of the block
    std::vector<ReportedLine> lines;
};

/// True when a DB field's text names the block a source identifies as `block` ("DB 92", or a
/// symbolic name in double quotes): "92", "DB 92" or "db92" for the number, the symbolic name
/// with or without its quotes, in any letter case.
bool namesBlock(std::string_view field, std::string_view block);

/// Reads a source. File failures raise text::FileError.
SourceRead readSource(std::unique_ptr<text::InputFile> file, const ReadParams& params);
/// The same into `out`: the rows its alarms held are used again, so that reading one source
/// after another costs no new room for their texts.
void readSource(std::unique_ptr<text::InputFile> file, const ReadParams& params, SourceRead& out);

}  // namespace stlsource
