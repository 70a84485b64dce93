// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The alarm tables and the common parameters that the windows share for the whole run.
// Arrays are indexed from 1 as the alarm numbers and slots are; element 0 is unused.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace model {

inline constexpr std::int32_t DSET_MAX = 10000;
inline constexpr std::int32_t LANG_MAX = 10;
inline constexpr std::int32_t VAR_MAX = 100;

/// One trigger bit read from an STL alarm source.
struct AWL_SET_TYPE {
    std::int32_t BYTE_NR = 0;
    std::int32_t BIT_NR = 0;
    std::int32_t MNR = 0;
    std::string TEXT;
};

/// One language slot of a row or of the headline.
struct TextSlot {
    std::string SPRACHE;
    std::string TXT;
    std::string FELDINFO;
    std::string HILFETEXT;
};

/// Slots 1..LANG_MAX.
using TXT_TYPE = std::array<TextSlot, LANG_MAX + 1>;
using HEADLINE_TYPE = TXT_TYPE;

/// One alarm row of the in-memory alarm list.
struct DSET_TYPE {
    std::int32_t MELDENR = 0;
    std::string TRIGGERVAR;
    std::int32_t TRIGGER_BIT_NR = 0;
    std::string QUITTIERVAR_LESEN;
    std::int32_t QUITTIERBITLESEN_BIT_NR = 0;
    std::string QUITTIERVAR_SCHREIBEN;
    std::int32_t QUITTIERBITSCHREIBEN_BIT_NR = 0;
    std::string MELDEKLASSE;
    std::int32_t PROTOKOLLIERT = 0;
    TXT_TYPE SPRACHE;
};

/// The alarm list in WinCC flexible terms; Z[I] holds alarm (first number + I - 1).
struct WCC_RAM_TYPE {
    std::int32_t SPRACHE_CNT = 0;
    HEADLINE_TYPE HEADLINE;
    std::int32_t Z_CNT = 0;
    std::vector<DSET_TYPE> Z = std::vector<DSET_TYPE>(DSET_MAX + 1);
};

/// Everything the windows share: the two tables and the common parameters.
struct SharedData {
    std::vector<AWL_SET_TYPE> AWL = std::vector<AWL_SET_TYPE>(DSET_MAX + 1);
    std::int32_t AWL_ANZ = 0;
    WCC_RAM_TYPE RAM;
    bool RAM_VALID = false;

    bool AWL_FINAME_DEFINED = false;
    bool WCC_FINAME_DEFINED = false;
    std::int32_t MELDENUMMER_STRT = 0;
    std::int32_t MELDEANZAHL = 0;
    std::string INBUF;
    bool UNFUG_EIN = false;
    std::int32_t AWLFI_NAME_LEN = 0;
    std::int32_t WCC_NAME_LEN = 0;
    std::int32_t VAR_NAME_LEN = 0;
    std::int32_t DB_NAME_LEN = 0;
    std::int32_t LISTBOX_LEN = 0;
    std::int32_t FEEDBACK_LEN = 0;
};

}  // namespace model
