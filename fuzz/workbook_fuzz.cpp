// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm sheet reader fed any bytes: what it gives must fill the export table so that
// the analysis accepts its languages; and what it read, written again as a sheet, must read
// back with the same numbers and texts. An input that is no ZIP container is taken as the
// worksheet's XML (and, after a NUL byte, the shared strings' XML) and packed into a
// workbook here, so that mutations reach the XML instead of failing the checksums.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zlib.h>

#include "exportfile/analyse.h"
#include "exportfile/sheetrows.h"
#include "exportfile/wccin.h"
#include "fuzzutil.h"
#include "model/tables.h"
#include "platform/files.h"
#include "workbook/workbook.h"

namespace {

using fuzzutil::check;

// Small caps, so that a bomb is found quickly and a run stays within its memory.
workbook::Limits limits() {
    workbook::Limits l;
    l.fileMax = std::size_t{4} << 20;
    l.inflatedMax = std::size_t{8} << 20;
    l.sharedStringsMax = 100000;
    l.textMax = std::size_t{16} << 20;
    return l;
}

exportfile::WINCCIN& table() {
    static auto* W = new exportfile::WINCCIN;
    return *W;
}

model::WCC_RAM_TYPE& ram() {
    static auto* R = new model::WCC_RAM_TYPE;
    return *R;
}

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

/// A ZIP container of uncompressed parts.
std::string storedZip(const std::vector<std::pair<std::string, std::string_view>>& parts) {
    std::string zip;
    std::string directory;
    for (const auto& [name, content] : parts) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        const auto size = static_cast<std::uint32_t>(content.size());
        const auto offset = static_cast<std::uint32_t>(zip.size());
        put32(zip, 0x04034b50);
        for (const std::uint32_t v : {20u, 0u, 0u, 0u, 0u}) put16(zip, v);  // version, flags, method, time, date
        put32(zip, crc);
        put32(zip, size);
        put32(zip, size);
        put16(zip, static_cast<std::uint32_t>(name.size()));
        put16(zip, 0);
        zip += name;
        zip += content;

        put32(directory, 0x02014b50);
        for (const std::uint32_t v : {20u, 20u, 0u, 0u, 0u, 0u}) put16(directory, v);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<std::uint32_t>(name.size()));
        for (const std::uint32_t v : {0u, 0u, 0u, 0u}) put16(directory, v);  // extra, comment, disk, attributes
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<std::uint32_t>(parts.size()));
    put16(zip, static_cast<std::uint32_t>(parts.size()));
    put32(zip, static_cast<std::uint32_t>(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

std::string workbookAround(std::string_view input) {
    static const std::string NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                                  R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    static const std::string RELS =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)";
    static const std::string WORKBOOK =
        "<workbook" + NS + R"(><sheets><sheet name="DiscreteAlarms" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    static const std::string STYLES =
        "<styleSheet" + NS +
        R"(><numFmts count="1"><numFmt numFmtId="164" formatCode="[h]:mm"/></numFmts>)"
        R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
    const std::size_t nul = input.find('\0');
    const std::string_view sheet = input.substr(0, nul);
    const std::string_view shared = nul == std::string_view::npos ? std::string_view("<sst/>") : input.substr(nul + 1);
    return storedZip({{"xl/workbook.xml", WORKBOOK},
                      {"xl/_rels/workbook.xml.rels", RELS},
                      {"xl/styles.xml", STYLES},
                      {"xl/sharedStrings.xml", shared},
                      {"xl/worksheets/sheet1.xml", sheet}});
}

void checkSheet(const workbook::Sheet& s, const model::CollectedReport& said) {
    check(s.complete || !said.lines.empty(), "a reading that stopped says why");
    check(s.languages.size() <= static_cast<std::size_t>(model::LANG_MAX), "at most LANG_MAX languages");
    check(std::set<std::string>(s.languages.begin(), s.languages.end()).size() == s.languages.size(),
          "each language once");
    check(s.alarms.size() <= static_cast<std::size_t>(model::DSET_MAX), "at most DSET_MAX rows");
    check(s.alarmRows >= static_cast<std::int32_t>(s.alarms.size()), "the rows counted hold the rows taken");
    check((s.alarmRows > model::DSET_MAX) == (s.firstRowOver != 0), "the first row over the capacity is named");
    std::size_t taken = 0;
    for (const workbook::Alarm& a : s.alarms) {
        taken += a.alarmClass.size() + a.triggerTag.size() + a.ackReadTag.size() + a.ackWriteTag.size() +
                 a.group.size() + a.report.size();
        for (const std::string& t : a.texts) taken += t.size();
        check(a.id >= 1, "an ID within 1..2147483647");
        check(!a.triggerTag.empty(), "a row has its trigger tag");
        for (const std::string& t : a.texts) check(t != workbook::NO_VALUE, "the empty cell is no text");
        std::int32_t column = -1;
        for (const auto& [k, value] : a.further) {
            check(k > column && static_cast<std::size_t>(k) < s.further.size(),
                  "a further value stands under a further column, in the column's order");
            check(!value.empty() && value != workbook::NO_VALUE, "a further value holds something");
            taken += value.size();
            column = k;
        }
        check(a.texts.size() == s.languages.size(), "a row has a text for every language");
        check(!a.ackReadTag.empty() || a.ackReadBit == 0, "no acknowledge-read bit without its tag");
        check(!a.ackWriteTag.empty() || a.ackWriteBit == 0, "no acknowledge-write bit without its tag");
    }
    check(taken <= limits().textMax, "the texts taken stay within their budget");
}

/// The rows as an alarm list, written and read again: numbers, texts, class and tag survive.
void checkRewrite(const workbook::Sheet& s) {
    if (s.alarms.empty()) return;
    model::WCC_RAM_TYPE& R = ram();
    const auto langs = static_cast<std::int32_t>(s.languages.size());
    R.SPRACHE_CNT = langs;
    for (std::int32_t j = 1; j <= model::LANG_MAX; ++j)
        R.HEADLINE[static_cast<std::size_t>(j)].SPRACHE =
            j <= langs ? s.languages[static_cast<std::size_t>(j - 1)] : "";
    const auto N = static_cast<std::int32_t>(s.alarms.size());
    for (std::int32_t I = 1; I <= N; ++I) {
        const workbook::Alarm& a = s.alarms[static_cast<std::size_t>(I - 1)];
        model::DSET_TYPE& z = R.Z[static_cast<std::size_t>(I)];
        z.MELDENR = a.id;
        for (std::int32_t j = 1; j <= langs; ++j)
            z.SPRACHE[static_cast<std::size_t>(j)].TXT = a.texts[static_cast<std::size_t>(j - 1)];
    }
    const workbook::Alarm& first = s.alarms.front();
    alarmline::RowParams p;
    p.alarmClass = first.alarmClass;
    p.triggerTag = first.triggerTag;
    p.triggerStart = first.triggerBit;

    std::string bytes;
    try {
        bytes = workbook::sheetBytes(platform::systemFileSystem(), R, N, p);
    } catch (const text::FileError&) {
        return;  // a text longer than a cell holds, or no room for the temporary file
    }
    model::CollectedReport said;
    const workbook::Sheet again = workbook::readSheet(bytes, said);
    check(again.complete && said.lines.empty() && again.summary.empty(), "a written sheet reads without a message");
    check(again.languages == s.languages, "a written sheet keeps its languages");
    check(again.alarms.size() == s.alarms.size(), "a written sheet keeps its rows");
    for (std::size_t k = 0; k < again.alarms.size(); ++k) {
        check(again.alarms[k].id == s.alarms[k].id, "a row keeps its ID");
        check(again.alarms[k].texts == s.alarms[k].texts, "a row keeps its texts");
        check(again.alarms[k].alarmClass == p.alarmClass && again.alarms[k].triggerTag == p.triggerTag,
              "a row has the class and trigger tag it was written with");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzutil::bytesOf(data, size);
    const std::string packed = workbook::isWorkbook(input) ? std::string() : workbookAround(input);
    const std::string_view bytes = packed.empty() ? input : std::string_view(packed);
    fuzzutil::ChunkedInput in(bytes);
    model::CollectedReport said;
    const workbook::Sheet s = workbook::readSheet(in, said, limits());
    check(workbook::isWorkbook(bytes), "the input is a ZIP container or packed into one");
    checkSheet(s, said);

    exportfile::WINCCIN& W = table();
    std::int32_t trigger = 0;
    std::int32_t lang = 0;
    exportfile::WINCC_IN_INIT(W, trigger, lang);
    exportfile::storeRows(s, W);
    model::CollectedReport analysis;
    const bool analysed = exportfile::ANALYSE_WINCCIN(W, trigger, analysis);
    check(analysed, "the analysis accepts the languages of a sheet");
    check(s.alarms.empty() || W.LANG_CNT == static_cast<std::int32_t>(s.languages.size()),
          "the analysis registers the sheet's languages");

    checkRewrite(s);
    return 0;
}
