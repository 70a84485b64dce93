// SPDX-License-Identifier: GPL-3.0-or-later
#include "stlsource/construction.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "alarmline/alarmline.h"
#include "text/stringc.h"
#include "text/wrap.h"

namespace stlsource {

bool AWL_TO_WCC(model::ParameterForm& f, model::SharedData& d, const std::string& language, std::int32_t first) {
    model::WCC_RAM_TYPE& RAM = d.RAM;
    const std::string& lang = language;
    const std::int32_t MNR_OFFS = text::wrap32(std::int64_t{first} - 1);
    const auto rowOf = [&](const model::AWL_SET_TYPE& a) { return text::wrap32(std::int64_t{a.MNR} - MNR_OFFS); };

    // The sources of one list, one per language, give the same alarms: a row that holds
    // another alarm (read with another first number) would carry this source's text under
    // that alarm's number, one of another count would leave alarms of the others without its
    // language or be cut to its count when written.
    const model::WCC_RAM_TYPE& rows = RAM;  // looked at only: no row is made
    std::string differs;
    std::int32_t reach = 0;
    std::int32_t newBit = 0;  // an alarm of this source on a bit the list has none on
    for (std::int32_t I = 1; I <= d.AWL_ANZ; ++I) {
        const model::AWL_SET_TYPE& a = d.AWL[I];
        const std::int32_t IDX = rowOf(a);
        reach = std::max(reach, IDX);
        if (IDX < 1 || IDX > model::DSET_MAX) continue;
        const std::int32_t held = rows.Z[IDX].MELDENR;
        if (held != 0 && held != a.MNR && differs.empty())
            differs = "Fehler: Meldung " + std::to_string(a.MNR) + " fiele auf die Zeile der Meldung " +
                      std::to_string(held) +
                      " einer früher gelesenen Quelle (anderer Meldenummer-Start): nicht übernommen";
        if (held == 0 && rows.Z_CNT > 0 && newBit == 0) newBit = a.MNR;
    }
    const auto words = [](std::int32_t n) { return (n + 15) / 16 * 16; };
    if (differs.empty() && rows.Z_CNT > 0 && reach > 0 && words(reach) != words(rows.Z_CNT))
        differs = "Fehler: die Quelle reicht bis Meldung " + std::to_string(reach + MNR_OFFS) +
                  ", die zuvor gelesenen Quellen bis " + std::to_string(rows.Z_CNT + MNR_OFFS) +
                  ": Quellen einer Liste haben gleich viele Meldungen, nicht übernommen";
    // The same words, but a bit that is an alarm on one side and none on the other.
    if (differs.empty() && newBit != 0)
        differs = "Fehler: Meldung " + std::to_string(newBit) +
                  " ist in dieser Quelle ein BOOL, in den zuvor gelesenen Quellen keiner: Quellen einer Liste haben "
                  "dieselben Meldungen, nicht übernommen";
    if (differs.empty() && rows.Z_CNT > 0) {
        std::int32_t filled = 0;
        for (std::int32_t IDX = 1; IDX <= rows.Z_CNT; ++IDX)
            if (rows.Z[IDX].MELDENR != 0) ++filled;
        if (filled != d.AWL_ANZ) {
            std::vector<bool> here(static_cast<std::size_t>(rows.Z_CNT) + 1, false);
            for (std::int32_t I = 1; I <= d.AWL_ANZ; ++I) {
                const std::int32_t IDX = rowOf(d.AWL[I]);
                if (IDX >= 1 && IDX <= rows.Z_CNT) here[static_cast<std::size_t>(IDX)] = true;
            }
            for (std::int32_t IDX = 1; IDX <= rows.Z_CNT && differs.empty(); ++IDX)
                if (rows.Z[IDX].MELDENR != 0 && !here[static_cast<std::size_t>(IDX)])
                    differs = "Fehler: Meldung " + std::to_string(rows.Z[IDX].MELDENR) +
                              " der zuvor gelesenen Quellen ist in dieser Quelle kein BOOL: Quellen einer Liste "
                              "haben dieselben Meldungen, nicht übernommen";
        }
    }
    if (!differs.empty()) {
        // A source in the list's only language replaces it: another project is being read.
        if (RAM.SPRACHE_CNT != 1 || RAM.HEADLINE[1].SPRACHE != lang) {
            f.reportError(differs);
            return false;
        }
        f.reportLine("Andere Meldungen als die bisherige Liste in " + lang +
                     ": die Liste beginnt neu mit dieser Quelle");
        RAM = model::WCC_RAM_TYPE{};
    }

    std::int32_t J = 1;
    while (RAM.HEADLINE[J].SPRACHE != lang && !RAM.HEADLINE[J].SPRACHE.empty() && J < model::LANG_MAX) ++J;
    if (RAM.HEADLINE[J].SPRACHE != lang) {
        if (!RAM.HEADLINE[J].SPRACHE.empty()) {
            f.reportError("Anzahl der Sprachen überschritten: nur die ersten " + std::to_string(model::LANG_MAX) +
                          " registriert");
            return false;
        }
        RAM.HEADLINE[J].SPRACHE = lang;
        ++RAM.SPRACHE_CNT;
    }

    const std::int32_t K = text::integerValue(f.QuittierbitSchreiben_Edit.text());
    const model::SharedName trigger(f.Edit_Triggervariable.text());
    const model::SharedName ackRead(f.QuittiervariableLesen_Edit.text());
    const model::SharedName alarmClass(f.Meldeklasse_Edit.text());
    std::int32_t highest = 0;
    const auto& read = std::as_const(d.AWL);  // looked at ahead only: no row is made
    for (std::int32_t I = 1; I <= d.AWL_ANZ; ++I) {
        // The rows of the list and their slots lie apart from the alarms read, each row's slots
        // apart from it: asked for ahead, a step at a time, they are at hand when filled.
        if (I + 8 <= d.AWL_ANZ) model::prefetchRow(RAM, rowOf(read[I + 8]), model::Ahead::Row, J, J);
        if (I + 4 <= d.AWL_ANZ) {
            model::prefetchRow(RAM, rowOf(read[I + 4]), model::Ahead::Slots, J, J);
            model::prefetchText(read[I + 4].TEXT);
        }
        const model::AWL_SET_TYPE& a = d.AWL[I];
        const std::int32_t IDX = rowOf(a);
        // The reader sets the first-number field and the alarm numbers from the same header
        // number, so this holds; it guards the table should that ever change.
        if (IDX < 1 || IDX > model::DSET_MAX) continue;
        model::DSET_TYPE& z = RAM.Z[IDX];
        z.MELDENR = a.MNR;
        z.TRIGGERVAR = trigger;
        z.TRIGGER_BIT_NR = alarmline::rowBit(0, IDX);
        z.QUITTIERVAR_LESEN = ackRead;
        z.QUITTIERBITLESEN_BIT_NR = alarmline::rowBit(0, IDX);
        z.QUITTIERVAR_SCHREIBEN = trigger;
        z.QUITTIERBITSCHREIBEN_BIT_NR = alarmline::rowBit(K, IDX);
        z.MELDEKLASSE = alarmClass;
        z.SPRACHE[J].TXT = a.TEXT;
        z.name = a.name;
        if (IDX > highest) highest = IDX;
    }
    if (highest > RAM.Z_CNT) RAM.Z_CNT = highest;
    return true;
}

}  // namespace stlsource
