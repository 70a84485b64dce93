// SPDX-License-Identifier: GPL-3.0-or-later
// The XML parts of a workbook through expat, and what the cell texts need of them.

#include <algorithm>
#include <charconv>
#include <optional>

#include "text/stringc.h"
#include "workbook/loaded.h"
#include "workbook/reading.h"

namespace workbook::detail {

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string damagedMsg(const std::string& what) { return "Arbeitsmappe beschädigt: " + what; }

std::string_view localName(const char* name) {
    std::string_view n(name);
    const std::size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* attribute(const char** attrs, std::string_view name) {
    for (std::size_t i = 0; attrs[i] != nullptr; i += 2)
        if (localName(attrs[i]) == name) return attrs[i + 1];
    return nullptr;
}

namespace {

#ifdef VELKAMORIN_EXPAT
#define EXPAT(f) WORKBOOK_LOADED(VELKAMORIN_EXPAT, f)
#else
#define EXPAT(f) &::f
#endif
struct Expat {
    decltype(&::XML_ParserCreate) create = EXPAT(XML_ParserCreate);
    decltype(&::XML_ParserFree) free = EXPAT(XML_ParserFree);
    decltype(&::XML_SetUserData) setUserData = EXPAT(XML_SetUserData);
    decltype(&::XML_SetElementHandler) setElementHandler = EXPAT(XML_SetElementHandler);
    decltype(&::XML_SetCharacterDataHandler) setCharacterDataHandler = EXPAT(XML_SetCharacterDataHandler);
    decltype(&::XML_SetStartDoctypeDeclHandler) setStartDoctypeDeclHandler = EXPAT(XML_SetStartDoctypeDeclHandler);
    decltype(&::XML_Parse) parse = EXPAT(XML_Parse);
    decltype(&::XML_StopParser) stopParser = EXPAT(XML_StopParser);
};
#undef EXPAT

const Expat& expat() { return loadedOnce<Expat>(); }

}  // namespace

void XmlHandler::stop() {
    stopped = true;
    if (parser != nullptr) expat().stopParser(parser, XML_FALSE);
}

bool parseXml(const std::string& doc, XmlHandler& h) {
    XML_Parser p = expat().create(nullptr);
    if (p == nullptr) return false;
    h.parser = p;
    expat().setUserData(p, &h);
    expat().setElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char** attrs) {
            static_cast<XmlHandler*>(u)->start(localName(name), attrs);
        },
        [](void* u, const XML_Char* name) { static_cast<XmlHandler*>(u)->end(localName(name)); });
    expat().setCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
        static_cast<XmlHandler*>(u)->text(std::string_view(s, static_cast<std::size_t>(len)));
    });
    expat().setStartDoctypeDeclHandler(p, [](void* u, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* handler = static_cast<XmlHandler*>(u);
        handler->doctype = true;
        handler->stop();
    });
    bool ok = true;
    std::size_t pos = 0;
    // Pieces of at most 16 MiB: expat takes an int length.
    do {
        const std::size_t n = std::min<std::size_t>(doc.size() - pos, std::size_t{16} << 20);
        const bool last = pos + n == doc.size();
        if (expat().parse(p, doc.data() + pos, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            ok = h.stopped && !h.doctype;
            break;
        }
        pos += n;
    } while (pos < doc.size());
    expat().free(p);
    h.parser = nullptr;
    return ok;
}

bool parsePart(const std::string& name, const std::string& doc, XmlHandler& h, Reading& s) {
    if (parseXml(doc, h)) return true;
    s.report.reportLoss(h.doctype ? damagedMsg(name + " mit unerlaubter DTD")
                                  : damagedMsg(name + " kein gültiges XML"));
    return false;
}

std::string decodeEscapes(std::string_view s, Unreadable* lost) {
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    // The code of the escape at i, if one stands there.
    const auto escapeAt = [&s](std::size_t i) -> std::optional<std::uint32_t> {
        std::uint32_t cp = 0;
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
            std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16).ptr == s.data() + i + 6)
            return cp;
        return std::nullopt;
    };
    Unreadable none;
    Unreadable& count = lost != nullptr ? *lost : none;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::optional<std::uint32_t> cp = escapeAt(i);
        if (!cp) {
            out += s[i];
            continue;
        }
        i += 6;
        if (*cp >= 0xD800 && *cp <= 0xDBFF && i + 1 < s.size()) {
            const std::optional<std::uint32_t> low = escapeAt(i + 1);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                text::appendUtf8(out, static_cast<char32_t>(0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00)));
                i += 7;
                continue;
            }
        }
        if (*cp == 0) {
            ++count.nul;
            out += '?';
        } else if (*cp >= 0xD800 && *cp <= 0xDFFF) {
            ++count.halves;
            out += '?';
        } else {
            text::appendUtf8(out, static_cast<char32_t>(*cp));
        }
    }
    return out;
}

std::size_t charCount(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::optional<std::int64_t> unsignedNumber(std::string_view s) {
    std::int64_t v = 0;
    if (s.empty() || s.size() > 12) return std::nullopt;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

}  // namespace workbook::detail
