// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages more than one window or writer gives, each written once.

#include <cstdint>
#include <string>

namespace model::messages {

inline const std::string IntegerRequired = "Integer-Zahl erforderlich";
inline const std::string CountNotMultipleOf16 = "Anzahl der Meldungen muss durch 16 teilbar sein : korrigiert";
inline const std::string BitNotMultipleOf16 = "Bit-Nummer muss durch 16 teilbar sein : korrigiert";
inline const std::string AckWriteOverlaps = "Quittierbit Schreiben überlappt Trigger-Variablen: korrigiert";
inline const std::string GenerateTitle = "---------- Erzeuge neue AWL-Quelle ------- ";
inline const std::string SourceNotChosen = "AWL-Quelle-Datei: zuerst Datei-Auswahl";
inline const std::string SourceGenerated = "AWL-Quelle erzeugt";

/// A count or bit number above `limit`, set back to it.
inline std::string limitCorrected(std::int32_t limit) {
    return "Die Anzahl der Meldungen ist auf " + std::to_string(limit) + " beschränkt: korrigiert";
}

}  // namespace model::messages
