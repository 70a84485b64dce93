// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmline/alarmline.h"

#include <algorithm>

#include "text/stringc.h"
#include "text/wrap.h"

namespace alarmline {

std::int32_t rowBit(std::int32_t start, std::int32_t I) { return text::wrap32(std::int64_t{start} + I - 1); }

RowParams rowParamsOf(const model::ParameterForm& f) {
    RowParams p;
    p.alarmClass = f.Meldeklasse_Edit.text();
    p.triggerTag = f.Edit_Triggervariable.text();
    p.triggerStart = text::integerValue(f.TriggerBitNr_Edit.text());
    p.hmiAck = f.Ack_hmi_Checkbox;
    p.ackReadTag = f.QuittiervariableLesen_Edit.text();
    p.ackReadStart = text::integerValue(f.QuittierbitLesenNr_Edit.text());
    p.plcAck = f.Ack_plc_Checkbox;
    p.ackWriteStart = text::integerValue(f.QuittierbitSchreiben_Edit.text());
    p.firstNumber = text::integerValue(f.Edit_Meldenummer.text());
    return p;
}

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view importLogging(std::string_view logging) {
    if (sameNoCase(logging, "True") || sameNoCase(logging, "Wahr")) return "1";
    if (sameNoCase(logging, "False") || sameNoCase(logging, "Falsch")) return "0";
    return logging;
}

std::string_view sheetLogging(std::string_view logging) {
    if (logging == "1") return "True";
    if (logging == "0") return "False";
    return logging;
}

std::string defaultName(std::int32_t number) { return "Meldung_" + std::to_string(number); }

std::int32_t alarmCount(const model::WCC_RAM_TYPE& R, std::int32_t count) {
    std::int32_t n = 0;
    for (std::int32_t I = 1; I <= std::min(count, model::DSET_MAX); ++I)
        if (isAlarm(R, I)) ++n;
    return n;
}

std::int32_t languageCount(const model::WCC_RAM_TYPE& R) { return std::clamp(R.SPRACHE_CNT, 0, model::LANG_MAX); }

namespace {
constexpr std::int64_t Int32Max = 2147483647;
}  // namespace

bool refuseRowsBeyondCount(model::Form& f, const model::WCC_RAM_TYPE& RAM, std::int32_t count) {
    if (RAM.Z_CNT > count) {
        // Alarms read from the sources would not reach the file: say so, write nothing.
        f.ERROR_MSG("Die gelesenen Quellen enthalten " + std::to_string(RAM.Z_CNT) + " Meldungen, die Anzahl ist " +
                    std::to_string(count) + ": Abbruch");
        return true;
    }
    // Rows past the word of the last alarm read hold no alarm: they would be lines of alarm 0.
    std::int32_t last = std::clamp(count, 0, model::DSET_MAX);
    while (last > 0 && RAM.Z[last].MELDENR == 0) --last;
    const std::int32_t reached = (last + 15) / 16 * 16;
    if (count <= reached) return false;
    f.ERROR_MSG("Die gelesenen Quellen enthalten " + std::to_string(reached) + " Meldungen, die Anzahl " +
                std::to_string(count) + " ginge darüber hinaus (Zeilen ohne Meldung): Abbruch");
    return true;
}

bool refuseNumbersOutOfRange(model::ParameterForm& f, std::int32_t count) {
    const auto first = text::toInteger(f.Edit_Meldenummer.text());
    if (first && *first >= 1 && *first + std::int64_t{std::max(count, 1)} - 1 <= Int32Max) return false;
    f.Edit_Meldenummer.colour = model::FieldColour::Red;
    f.ERROR_MSG("Meldenummer (Anfang) »" + f.Edit_Meldenummer.text() + "« mit " + std::to_string(count) +
                " Meldungen außerhalb 1 .. " + std::to_string(Int32Max) + ": Abbruch");
    return true;
}

bool refuseBitsOutOfRange(model::ParameterForm& f, std::int32_t count) {
    struct StartBit {
        bool used;
        model::EditField& field;
        const char* name;
    };
    const StartBit bits[] = {
        {true, f.TriggerBitNr_Edit, "Bitnummer (Start) der Triggervariablen"},
        {f.Ack_hmi_Checkbox, f.QuittierbitLesenNr_Edit, "Bitnummer (Start) der Quittiervariablen lesen"},
        {f.Ack_plc_Checkbox, f.QuittierbitSchreiben_Edit, "Bitnummer (Start) der Quittiervariablen schreiben"},
    };
    for (const StartBit& b : bits) {
        if (!b.used) continue;
        // The last row's bit (rowBit) may be neither negative nor wrap past 32 bits.
        const std::int32_t start = text::integerValue(b.field.text());
        if (start >= 0 && start + std::int64_t{std::max(count, 1)} - 1 <= Int32Max) {
            // Accepted: no longer marked as refused.
            if (b.field.colour == model::FieldColour::Red) b.field.colour = model::FieldColour::WindowBackground;
            continue;
        }
        b.field.colour = model::FieldColour::Red;
        f.ERROR_MSG(std::string(b.name) + " »" + b.field.text() + "« mit " + std::to_string(count) +
                    " Meldungen außerhalb 0 .. " + std::to_string(Int32Max) + ": Abbruch");
        return true;
    }
    return false;
}

}  // namespace alarmline
