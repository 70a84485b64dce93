#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the capacity inputs of bench/roads.sh into DIR: ten STL sources of 10000 alarms
(one language each, 80-character texts with umlauts, Windows-1252), made from the program's
own new source, and a WinCC flexible export of 10000 alarms in the same ten languages
(UTF-16LE), once with the text columns alone and once with field info, help texts and groups."""

import subprocess
import sys
from pathlib import Path

ALARMS = 10000
LANGS = ["de-DE", "en-US", "fr-FR", "it-IT", "es-ES", "nl-NL", "pl-PL", "cs-CZ", "sv-SE", "da-DK"]


def text(nr: int, lang: str) -> str:
    t = f"{lang} Störung {nr:04d} Förderband Übertemperatur Gerät ausgelöst, Prüfung nötig: "
    fill = "äöüßÄÖÜ"
    i = 0
    while len(t) < 80:
        t += fill[i % len(fill)]
        i += 1
    return t[:80]


def sources(cli: str, out: Path) -> None:
    base = out / "base.AWL"
    subprocess.run([cli, "new-source", str(base), "--ack-write-bit", str(ALARMS), "--count", str(ALARMS)],
                   check=True, stdout=subprocess.DEVNULL)
    lines = base.read_bytes().decode("cp1252").split("\r\n")
    base.unlink()
    for lang in LANGS:
        res = []
        for line in lines:
            if line.startswith("//  Sprache "):
                line = f'//  Sprache "{lang}"'
            elif line.startswith("   stoer_") and "// stoertext " in line:
                head, _, tail = line.partition("// stoertext ")
                line = head + "// " + text(int(tail), lang)
            res.append(line)
        (out / f"Quelle_{lang}.AWL").write_bytes("\r\n".join(res).encode("cp1252"))


def export(out: Path) -> None:
    head = ("//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\t"
            "Quittiervariable Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\t"
            "Bit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert")
    head += "".join(f"\tText[{l}]" for l in LANGS)
    lines = ["// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)", "// Exportdatei für Meldungen.",
             "// (Datum)", "// @V1.0.0", head]
    for n in range(1, ALARMS + 1):
        f = ['"D"', f'"{n}"', '"Alarms"', '"PT_Störmeldungen"', f'"{n - 1}"', '"PT_Quittierung"', f'"{n - 1}"',
             '"PT_Störmeldungen"', f'"{n - 1 + ALARMS}"', "", '"0"']
        f += [f'"{l}={text(n, l)}"' for l in LANGS]
        lines.append("\t".join(f))
    (out / "Export.txt").write_bytes(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))


def export_with_help(out: Path) -> None:
    """The same alarms as WinCC flexible exports them with every column: a triple of text,
    field info and help text per language, and a group."""
    head = ("//Meldetyp\tMeldenummer\tMeldeklasse\tTrigger-Variable\tBitnummer Trigger-Variable\t"
            "Quittiervariable Lesen\tBit Quittiervariable Lesen\tQuittiervariable Schreiben\t"
            "Bit Quittiervariable Schreiben\tMeldegruppe\tProtokolliert")
    head += "".join(f"\tText[{l}]\tFeldinfo[{j:02}]\tHilfetext[{l}]" for j, l in enumerate(LANGS, 1))
    lines = ["// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)", "// Exportdatei für Meldungen.",
             "// (Datum)", "// @V1.0.0", head]
    for n in range(1, ALARMS + 1):
        f = ['"D"', f'"{n}"', '"Alarms"', '"PT_Störmeldungen"', f'"{n - 1}"', '"PT_Quittierung"', f'"{n - 1}"',
             '"PT_Störmeldungen"', f'"{n - 1 + ALARMS}"', f'"Gruppe {n % 7}"', '"1"']
        for l in LANGS:
            f += [f'"{l}={text(n, l)}"', '"@1%s@"', f'"{l}=Hilfe: {text(n, l)}"']
        lines.append("\t".join(f))
    (out / "Export_Hilfe.txt").write_bytes(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit("usage: make_inputs.py VELKAMORIN-CLI DIR")
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    sources(sys.argv[1], out)
    export(out)
    export_with_help(out)


if __name__ == "__main__":
    main()
