#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

Run it from anywhere: python3 fuzz/make_seeds.py. It replaces the files it writes and
leaves every other file in the folders alone (findings kept as regression seeds stay).

python3 fuzz/make_seeds.py --large DIR writes the seeds at the capacities (10000 alarms,
several hundred KB each) into DIR/<target>/ instead; the build writes them beside the
fuzz targets, so that they need not be kept in the repository.
"""

import sys
import zipfile
from io import BytesIO
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / name).write_bytes(data)


# ---- STL alarm sources (Windows-1252) --------------------------------------------------

def element_number(first, k):
    return first + k + (8 if (k // 8) % 2 == 0 else -8)


def stl_source(db="DB 92", cls="Alarms", count=16, lang="de-DE", first=1,
               trigger="PT_Störmeldungen  1", hmi=None, plc=None, texts=None,
               blank_comment=True, elements=None, eol="\r\n"):
    """A source as the generators write it; hmi = (tag, start), plc = start."""
    lines = [f"DATA_BLOCK {db}", "TITLE = Stoermeldungen", "//Velkamorin_BEGIN",
             f'//  Meldeklasse "{cls}"', f"//  Meldungsanzahl {count}", f'//  Sprache "{lang}"',
             f"//  Meldenummer-Start {first}", f'//  Trigger_Var_Name "{trigger}"', "//  Triggerbit-Start 0"]
    if hmi:
        lines += [f'//  QuitLesen_Var_Name "{hmi[0]}"', f"//  QuitLesen-Start {hmi[1]}"]
    else:
        lines += ['//  QuitLesen_Var_Name "NONE"', "//  QuitLesen-Start NONE"]
    lines.append(f"//  QuitSchreiben-Start {plc}" if plc is not None else "//  QuitSchreiben-Start NONE")
    lines += ["//Velkamorin_END", "//", "//", "//", "//", "VERSION : 0.1", "", "", "STRUCT"]
    n = count if elements is None else elements
    sep = " " if blank_comment else ""
    for k in range(n):
        e = element_number(first, k)
        text = texts[k % len(texts)] if texts else f"stoertext {e:04d}"
        lines.append(f"   stoer_{e:04d} : BOOL ; //{sep}{text}")
    if plc is not None:
        for k in range(n):
            e = element_number(first, k)
            lines.append(f"   Qt_{e:04d} : BOOL ; // Quittierung {e:04d}")
    lines += ["  END_STRUCT ;", "", "", "BEGIN", "END_DATA_BLOCK", "", ""]
    return (eol.join(lines) + eol).encode("cp1252")


def stl_seeds():
    texts = ["Motor 1 Störung", "Not-Aus gedrückt", "Übertemperatur Öl", "Kosten 5 € überschritten",
             "Ventil Š3 offen", "Druck  zu hoch ", "Füllstand „leer“",
             "Tür offen"]
    write("stlreader", "quelle_16_quittierung.awl",
          stl_source(hmi=("PT_Quittierung-OP  1", 0), plc=16, texts=texts))
    write("stlreader", "quelle_16_ohne_quittierung.awl", stl_source(texts=None))
    write("stlreader", "quelle_export_stil.awl",
          stl_source(cls="Warnungen", lang="en-US", first=101, count=32, trigger="Warn_DB",
                     texts=["Pump dry", "Valve stuck"], blank_comment=False))
    # A symbolic block name, LF line ends and the DOS end-of-file byte.
    write("stlreader", "quelle_symbolisch_lf.awl",
          stl_source(db='"Alarms"', lang="fr-FR", first=17, eol="\n") + b"\x1a")
    # Reads that fail: too few elements, no header block, a blank line among the elements.
    write("stlreader", "quelle_zu_kurz.awl", stl_source(count=32, elements=16))
    write("stlreader", "quelle_ohne_header.awl",
          b"DATA_BLOCK DB 7\r\nTITLE = x\r\nVERSION : 0.1\r\nSTRUCT\r\n   a : BOOL ; // x\r\n  END_STRUCT ;\r\n")
    lines = stl_source(count=16).split(b"\r\n")
    lines.insert(25, b"")
    write("stlreader", "quelle_leerzeile.awl", b"\r\n".join(lines))
    # A count of 0: the first element line completes the read.
    write("stlreader", "quelle_anzahl_null.awl", stl_source(count=0, elements=3, lang="it-IT"))
    # The encodings and forms other tools write: UTF-8 with a byte-order mark, UTF-16LE, a data
    # block without the header block, an array of BOOL (TIA Portal) and STEP 7 keywords in lower case.
    utf8 = stl_source(texts=texts).decode("cp1252")
    write("stlreader", "quelle_utf8_bom.awl", b"\xef\xbb\xbf" + utf8.encode("utf-8"))
    write("stlreader", "quelle_utf16le.awl", b"\xff\xfe" + utf8.encode("utf-16-le"))
    plain = ["DATA_BLOCK DB 12", "TITLE = Meldungen", "VERSION : 0.1", "STRUCT"]
    plain += [f"   m{k} : Bool; // Meldung {k} " + "äöü"[k % 3] for k in range(20)]
    plain += ["  // Ende der Meldungen", "END_STRUCT;", "BEGIN", "END_DATA_BLOCK"]
    write("stlreader", "quelle_ohne_kopf_20.awl", ("\r\n".join(plain) + "\r\n").encode("cp1252"))
    write("stlreader", "quelle_array_bool.awl",
          ("\ufeffDATA_BLOCK \"DB_Alarme\"\r\nTITLE = 'Meldungen'\r\n{ S7_Optimized_Access := 'FALSE' }\r\n"
           "VERSION : 0.1\r\nNON_RETAIN\r\n   STRUCT \r\n      Störung : Array[0..15] of Bool;   // Störung\r\n"
           "      Warnung : ARRAY [1 .. 32] OF BOOL ; // Warnung\r\n"
           "   END_STRUCT;\r\n\r\n\r\nBEGIN\r\n\r\nEND_DATA_BLOCK\r\n").encode("utf-8"))
    write("stlreader", "quelle_klein.awl", stl_source().lower())
    # END_STRUCT in an element's comment is text.
    write("stlreader", "quelle_end_struct_kommentar.awl", stl_source(texts=["END_STRUCT ; Motor", "Tür"]))
    # A comment line of 5000 characters before the block: the source is still a source.
    write("stlreader", "quelle_lange_erste_zeile.awl", b"//" + b"K" * 5000 + b"\r\n" + stl_source())


# ---- WinCC flexible export files (UTF-16LE) ----------------------------------------------

COLUMNS = ["//Meldetyp", "Meldenummer", "Meldeklasse", "Trigger-Variable", "Bitnummer Trigger-Variable",
           "Quittiervariable Lesen", "Bit Quittiervariable Lesen", "Quittiervariable Schreiben",
           "Bit Quittiervariable Schreiben", "Meldegruppe", "Protokolliert"]


def q(s):
    return f'"{s}"'


def alarm_line(nr, trigger, bit, texts, cls="Alarms", read=None, write_=None, bare=False):
    num = (lambda v: str(v)) if bare else (lambda v: q(v))
    fields = [q("D"), num(nr), q(cls), q(trigger), num(bit),
              q(read[0]) if read else "", num(read[1]) if read else "",
              q(write_[0]) if write_ else "", num(write_[1]) if write_ else "", "", q("0")]
    fields += [q(t) for t in texts]
    return "\t".join(fields)


def export_file(lines, langs, header=True, bom=True, eol="\r\n"):
    out = []
    if header:
        out += ["// WinCC flexible 2008 SP1 Advanced K 1.3 SP 1 HF 3 (1.02.03)", "// Exportdatei für Meldungen.",
                "// (Datum)", "// @V1.0.0",
                "\t".join(COLUMNS + [c for l in langs for c in (f"Text[{l}]", "Feldinfo[01]", f"Hilfetext[{l}]")])]
    out += lines
    data = (eol.join(out) + eol).encode("utf-16-le")
    return (b"\xff\xfe" if bom else b"") + data


def export_seeds():
    texts = ["Motor gestört", "Not-Aus", "Öldruck", "Tür offen", "Lüfter", "Kühlung", "Heizung", "Druck"]
    lines = [alarm_line(n, "Alarms_DB", n - 1, [f"de-DE={texts[(n - 1) % 8]} {n}"], write_=("Alarms_DB", 15 + n))
             for n in range(1, 17)]
    write("exportreader", "export_16_quittierung.txt", export_file(lines, ["de-DE"]))

    lines = []
    for n in range(1, 5):
        lines.append(alarm_line(n, "Stoer_A", n - 1, [f"de-DE=Störung {n}", f"en-US=Fault {n}"],
                                read=("Quit_A", n - 1)))
    for n in range(17, 21):
        lines.append(alarm_line(n, "Stoer_B", n - 1, [f"de-DE=Warnung {n}", f"en-US=Warning {n} €"],
                                cls="Warnings", read=("Quit_A", n + 15)))
    write("exportreader", "export_2_tags_2_sprachen_lf.txt", export_file(lines, ["de-DE", "en-US"], eol="\n"))

    # No byte-order mark and no column line, bare numbers, a line without its trigger tag,
    # a comment line between the alarms, and a text that is no language text.
    lines = [alarm_line(101, "Bits", 16, ["de-DE=A"], bare=True),
             alarm_line(102, "Bits", 17, ["de-DE=B"], bare=True),
             "// Kommentar",
             alarm_line(103, "", 18, ["de-DE=C"]),
             alarm_line(104, "Bits", 19, ["de-DE=D", "kein Text"])]
    write("exportreader", "export_ohne_kopf.txt", export_file(lines, [], header=False, bom=False))

    # Rows with different numbers of texts: the analysis refuses.
    lines = [alarm_line(1, "T", 0, ["de-DE=eins"]), alarm_line(2, "T", 1, ["de-DE=zwei", "en-US=two"])]
    write("exportreader", "export_sprachfehler.txt", export_file(lines, ["de-DE"]))

    # Eleven language texts in one line: the row keeps ten.
    lines = [alarm_line(1, "T", 0, [f"{chr(97 + i) * 2}-LL=Text {i}" for i in range(11)])]
    write("exportreader", "export_elf_sprachen.txt", export_file(lines, [], header=False))

    # The tag capacity: 100 trigger tags, each with its own acknowledge tags, and one more.
    for tags, name in [(100, "export_100_tags.txt"), (101, "export_101_tags.txt")]:
        lines = [alarm_line(n, f"T{n}", 0, ["de-DE=x"], bare=True, read=(f"Q{n}", 0), write_=(f"W{n}", 1))
                 for n in range(1, tags + 1)]
        write("exportreader", name, export_file(lines, [], header=False, eol="\n"))

    # A line over the 10000 units of the line buffer: the text is cut, the next line is read.
    lines = [alarm_line(1, "T", 0, ["de-DE=" + "x" * 10100]), alarm_line(2, "T", 1, ["de-DE=zwei"])]
    write("exportreader", "export_lange_zeile.txt", export_file(lines, [], header=False, eol="\n"))

    # Texts beyond Latin-1: units whose low byte is a quote, TAB or CR, a pair and a lone surrogate.
    lines = [alarm_line(1, "Stör€", 0, ["de-DE=Preis 5 € Škoda • PunktĉEndečA"]),
             alarm_line(2, "Stör€", 1, ["de-DE=Ģ 🙂 Ende"])]
    data = export_file(lines, ["de-DE"])
    write("exportreader", "export_unicode.txt", data.replace("🙂".encode("utf-16-le"), b"\x3d\xd8", 1))


    # The encodings a list is saved in: decided from the first bytes.
    lines = [alarm_line(n, "PT_Stör", n - 1, [f"de-DE=Störung {n} €", f"en-US=Fault {n}"]) for n in range(1, 9)]
    text = "\r\n".join(["// Liste", "\t".join(COLUMNS + ["Text[de-DE]", "Text[en-US]"])] + lines) + "\r\n"
    write("exportreader", "export_utf8_bom.txt", b"\xef\xbb\xbf" + text.encode("utf-8"))
    write("exportreader", "export_utf8.txt", text.encode("utf-8"))
    write("exportreader", "export_utf16be_bom.txt", b"\xfe\xff" + text.encode("utf-16-be"))
    write("exportreader", "export_utf16be.txt", text.encode("utf-16-be"))
    write("exportreader", "export_cp1252.txt", text.encode("cp1252"))
    write("exportreader", "export_png.bin", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0")

    # Column lines: the import file's triples per language (German and English names), more
    # text columns than languages fit, names that are no language, and unquoted fields with
    # doubled quotes as a spreadsheet saves them.
    def triples(texts):
        return [c for t in texts for c in (q(t), "", q(t[:6]))]
    for name, head, tail in [("export_tripel.txt", "//Meldetyp", ("Feldinfo[{j:02}]", "Hilfetext[{l}]")),
                             ("export_alarm_type.txt", "//Alarm type", ("Field info[{j:02}]", "Infotext[{l}]"))]:
        langs = ["de-DE", "en-US", "fr-FR"]
        cols = [head] + COLUMNS[1:] + [c for j, l in enumerate(langs, 1)
                                       for c in (f"Text[{l}]", tail[0].format(j=j), tail[1].format(l=l))]
        body = ["\t".join([q("D"), q(n), q("Alarms"), q("T"), q(n - 1), "", "", "", "", "", q("0")] +
                          triples([f"{l}=Text {n}" for l in langs])) for n in range(1, 5)]
        write("exportreader", name, ("\r\n".join(["\t".join(cols)] + body) + "\r\n").encode("utf-16-le"))
    cols = COLUMNS + [f"Text[{chr(97 + i) * 2}-LL]" for i in range(11)] + ["Text[xx]", "Bemerkung", "Hilfetext[de-DE]"]
    body = ["\t".join(["D", str(n), "Alarms", "T", str(n - 1), "", "", "", "", "", "0"] +
                      [f"Text {i}" for i in range(11)] + ["x", "Notiz", "de-DE=Hilfe"]) for n in range(1, 4)]
    body.append('D\t4\tAlarms\tT\t3\t\t\t\t\t\t0\t"Motor ""A"""\t"5" Rohr"\tBit\t\t"')
    write("exportreader", "export_kopfspalten.txt", ("\n".join(["\t".join(cols)] + body) + "\n").encode("utf-8"))


    # What the list carries beside the PLC's part, kept under its column: field info, help
    # texts, group, logging and a column of another tool; TIA Portal's empty cell everywhere.
    cols = COLUMNS + ["Text[de-DE]", "Feldinfo[01]", "Hilfetext[de-DE]", "Text[en-US]", "Feldinfo[02]",
                      "Hilfetext[en-US]", "Priority"]
    body = ["\t".join([q("D"), q(n), q("Warnings"), q("T"), q(n - 1), "", "", "", "", q(f"Gruppe {n % 3}"),
                       q(n % 2), q(f"de-DE=Text {n}"), q("@1%s@"), q(f"de-DE=Hilfe {n}"), q(f"en-US=text {n}"),
                       q("<No value>"), q("en-US="), q(n % 5)]) for n in range(1, 9)]
    body.append("\t".join([q("D"), q(9), q("<No value>"), q("T"), q(8)]))
    body.append("\t".join([q("D"), q(10), q("A"), q("T"), q(9), q("<No value>"), q("<No value>"), "", "",
                           q("<No value>"), q("<No value>"), q("<No value>"), "", "", "", "", "", "", q("zu viel")]))
    write("exportreader", "export_behaltene_spalten.txt",
          ("\r\n".join(["\t".join(cols)] + body) + "\r\n").encode("utf-16-le"))

    # Quoted cells as a spreadsheet saves them: a TAB, line breaks and doubled quotes inside,
    # a quote that never closes, a line that is no alarm line.
    lines = ["\t".join(COLUMNS + ["Text[de-DE]", "Text[en-US]"]),
             'D\t1\tAlarms\tT\t0\t\t\t\t\t\t0\t"de-DE=Motor\tlinks"\t"en-US=motor ""left""\nsecond"',
             'D\t2\tAlarms\tT\t1\t\t\t\t\t\t0\t"de-DE=drei\r\nZeilen\r\nlang"\ten-US=two',
             "Summe: 2",
             'D\t3\tAlarms\tT\t2\t\t\t\t\t\t0\t"de-DE=offen\ten-US=x',
             'D\t4\tAlarms\tT\t3\t\t\t\t\t\t0\t"de-DE=""""\t""']
    write("exportreader", "export_mehrzeilig.txt", b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))

    # German Excel's CSV (";", Windows-1252) and another spreadsheet's ("," in UTF-8).
    rows = [["D", str(n), "Alarms", "PT_Stör", str(n - 1), "", "", "", "", "", "0", f'"de-DE=Öl; ""{n}"""',
             f"de-DE=Hilfe {n}"] for n in range(1, 5)]
    for sep, name, enc in [(";", "export_csv_semikolon.txt", "cp1252"), (",", "export_csv_komma.txt", "utf-8")]:
        head = sep.join(COLUMNS + ["Text[de-DE]", "Hilfetext[de-DE]"])
        text = "\r\n".join(["// WinCC flexible" + sep * 5, head] + [sep.join(r) for r in rows]) + "\r\n"
        write("exportreader", name, text.encode(enc))
    write("exportreader", "export_csv_fremde_spalten.txt",
          "ID;Name;Event text [de-DE], Alarm text;Class;Trigger tag;Trigger bit\r\n1;A;Motor;Errors;DB;0\r\n"
          .encode("cp1252"))

    # Numbers that are no numbers, and the largest alarm number.
    lines = [alarm_line(n, "T", b, ["de-DE=x"]) for n, b in
             [(1, 0), (2147483647, 1), (0, 2), ("5abc", 3), (5, "1e3"), (6, "5 "), (7, "2147483648"), (8, 5.0)]]
    lines.append(alarm_line(9, "T", 9, ["de-DE=x"], read=("H", "99999999999")))
    write("exportreader", "export_zahlen.txt", export_file(lines, ["de-DE"]))

    # Units without a character: NUL, U+001A, the soft hyphen and the empty codes of
    # Windows-1252 in texts, half a pair, a lone last byte; 0x1A ending an 8-bit list early.
    lines = [alarm_line(1, "T", 0, ["de-DE=a\x00b\x1ac"]), alarm_line(2, "T", 1, ["de-DE=Trenn\xadstrich\x81\x9d"])]
    data = export_file(lines, ["de-DE"]).replace("Trenn".encode("utf-16-le"), "Trenn".encode("utf-16-le") + b"\x00\xdc", 1)
    write("exportreader", "export_steuerzeichen.txt", data + b"x")
    lines = [alarm_line(n, "T", n - 1, [f"de-DE=Meldung {n}"]) for n in range(1, 5)]
    text = "\r\n".join(["\t".join(COLUMNS + ["Text[de-DE]"])] + lines) + "\r\n"
    data = text.encode("cp1252")
    write("exportreader", "export_cp1252_dateiende.txt", data.replace(b'"D"\t"3"', b'\x1a"D"\t"3"', 1))


# ---- texts for the conversions and the scanners -------------------------------------------

def conversion_seeds():
    write("conversions", "utf8_umlaute.txt", "Störung an Pumpe 3: Öl über 90 °C, Grüße")
    write("conversions", "utf8_euro_zitat.txt", "€ 5 – „Zitat“ … Ÿ Œ ž · ¬ \u00ad\u00a0")
    write("conversions", "utf8_japanisch.txt", "Alarm 日本語 🙂")
    write("conversions", "cp1252_bytes.bin", "Störung € Š\xa0x".encode("cp1252") + b"\x84\x81\xad\x9f")
    write("conversions", "utf8_kaputt.bin", b"A\x85B\xe2\x82C\xc3\xff\xfe\xbf\xbf\xbf\xbf\xbf\xbf\xbf\xbf\xbf")
    write("conversions", "utf16_zeilen.bin", b"\xff\xfe" + "A\r\nB\nÄ€".encode("utf-16-le") + b"\x0d\x00Z")
    write("conversions", "zeilen_8bit.bin", b"eins\r\nzwei\ndrei\rvier\r\r\nf\xfcnf\x1aweg")
    write("conversions", "utf16_unicode.bin",
          "\ufeffPreis 5 € Škoda • PunktĉEndečA 🙂\n".encode("utf-16-le") + b"\x3d\xd8A\x00\x00\xdc")
    # A line one unit over the line buffer, then a short one.
    write("conversions", "utf16_lange_zeile.bin", ("ä" * 10001 + "\r\nB").encode("utf-16-le"))


def scanner_seeds():
    for name, text in [("hex_dollar", "$1F"), ("negativ", " -12"), ("binaer", "%1010"), ("oktal", "&17"),
                       ("hex_0x", "\t0x7FFFFFFF"), ("minimum", "-2147483648"), ("zu_gross", "2147483648"),
                       ("zu_klein", "-2147483649"), ("hex_minimum", "-$80000000"),
                       ("leer_am_ende", "12 "), ("dezimal", "12.5"), ("db_zeile", "DATA_BLOCK DB 92"),
                       ("zuweisung", "x = -12;"), ("zwei_punkte", "1.5.2"), ("quotes", 'a "b" "c"'),
                       ("kopfzeile", '//  Meldenummer-Start 16')]:
        write("scanners", name + ".txt", text)
    write("scanners", "alarmzeile.txt",
          alarm_line(7, "PT_Störmeldungen  1", 6, ["de-DE=Motor gestört", "en-US=Motor fault"],
                     read=("Quit", 6), write_=("PT_Störmeldungen  1", 22)))
    write("scanners", "alarmzeile_bar.txt", alarm_line(12, "Bits", 3, ["de-DE="], bare=True) + '\t"12abc"')
    write("scanners", "alarmzeile_elf_sprachen.txt",
          alarm_line(5, "T", 4, [f"{chr(97 + i) * 2}-LL=Text {i}" for i in range(11)]))
    # A line as long as the line buffer holds, in UTF-8 (three bytes a unit).
    write("scanners", "alarmzeile_lang.txt",
          alarm_line(10000, "T" * 3000, 15, ["de-DE=" + "€" * 6000, "en-US=" + "x" * 900]))


# ---- the new-source window: steps of a field choice and a typed text ------------------------

FIELDS = {"name": 0, "count": 1, "ackwrite": 2, "triggerbit": 3, "ackreadbit": 4, "first": 5, "class": 6,
          "tag": 7, "db": 8, "ackread": 9, "language": 10, "count_unchecked": 11, "ackwrite_unchecked": 12}


def steps(*items, hmi=False, plc=False):
    """Each item (field, text) becomes one step: the field's byte with the boxes, then the text."""
    out = []
    for field, text in items:
        out.append(bytes([FIELDS[field] | (0x40 if hmi else 0) | (0x80 if plc else 0)]) + text.encode("utf-8"))
    return b"\0".join(out)


def newsource_seeds():
    write("newsource", "voreinstellung.bin", steps(("name", "quelle.awl")))
    write("newsource", "ohne_name.bin", steps(("count", "32")))
    write("newsource", "pruefungen.bin",
          steps(("name", "q.awl"), ("count", "40"), ("ackwrite", "20"), ("triggerbit", "8"), ("ackreadbit", "8"),
                ("first", "-3"), hmi=True, plc=True))
    write("newsource", "kapazitaet.bin", steps(("name", "q.awl"), ("count", "10000"), plc=True))
    write("newsource", "zu_viele.bin", steps(("name", "q.awl"), ("count_unchecked", "20000")))
    write("newsource", "zu_viele_geprueft.bin", steps(("name", "q.awl"), ("count", "$7FFFFFFF"), ("ackwrite", "-5")))
    write("newsource", "keine_zahlen.bin",
          steps(("name", "q.awl"), ("count", "abc"), ("ackwrite", "1.5"), ("ackwrite_unchecked", "x"),
                ("first", "2147483647"), plc=True))
    write("newsource", "texte.bin",
          steps(("name", "q.awl"), ("class", "Kosten € Š • ĉ"), ("tag", 'T"1\r\nx\x1a'), ("db", "DB 9\n"),
                ("ackread", "Quit Ž"), ("language", "xx"), hmi=True))
    # Long field texts, so that the fuzzer's inputs may grow as long as its limit.
    write("newsource", "lange_texte.bin",
          steps(("name", "q.awl"), ("tag", "Ä" * 4000), ("class", "K" * 3000), ("count", "1" + "0" * 900)))


# ---- TIA Portal sheets ----------------------------------------------------------------------

SHEET_NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
SHEET_RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
              'worksheet" Target="worksheets/sheet1.xml"/>'
              '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
              'sharedStrings" Target="sharedStrings.xml"/></Relationships>')


def xlsx(sheet, shared):
    """A workbook of the parts the reader needs, deflated, with fixed dates so that it is the same each time."""
    parts = [("xl/workbook.xml", f'<workbook {SHEET_NS}><sheets><sheet name="DiscreteAlarms" sheetId="1" '
                                 'r:id="rId1"/></sheets></workbook>'),
             ("xl/_rels/workbook.xml.rels", SHEET_RELS),
             ("xl/sharedStrings.xml", shared),
             ("xl/worksheets/sheet1.xml", sheet)]
    out = BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, content in parts:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, content.encode("utf-8"), compresslevel=9)
    return out.getvalue()


def workbook_seeds():
    # 10000 rows of ten languages whose every text cell names one shared text of 32767
    # characters: a small file that would expand to 3.2 GB of texts.
    header = ('<row r="1"><c t="inlineStr"><is><t>ID</t></is></c><c t="inlineStr"><is><t>Trigger tag</t></is></c>'
              + "".join(f'<c t="inlineStr"><is><t>Event text [l{k}-LL], Alarm text</t></is></c>' for k in range(10))
              + "</row>")
    rows = "".join(f'<row><c><v>{n}</v></c><c t="s"><v>1</v></c>' + '<c t="s"><v>0</v></c>' * 10 + "</row>"
                   for n in range(1, 10001))
    sheet = f"<worksheet {SHEET_NS}><sheetData>{header}{rows}</sheetData></worksheet>"
    shared = f'<sst {SHEET_NS}><si><t>{"x" * 32767}</t></si><si><t>Bits</t></si></sst>'
    write("workbook", "geteilter_text_10000_mal_10.xlsx", xlsx(sheet, shared))
    # The same rows naming one shared text longer than a cell holds: measured once, said once.
    shared = f'<sst {SHEET_NS}><si><t>{"x" * 40000}</t></si><si><t>Bits</t></si></sst>'
    write("workbook", "geteilter_text_zu_lang_10000_mal_10.xlsx", xlsx(sheet, shared))
    # Escapes that stand for no character (U+0000, half of a surrogate pair) and one whole pair.
    rows = ('<row><c><v>1</v></c><c t="inlineStr"><is><t>Bi_xD800_ts</t></is></c>'
            '<c t="inlineStr"><is><t>Null _x0000_, Paar _xD83D__xDE00_, Hälfte _xDFFF_</t></is></c></row>'
            '<row><c><v>2</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c></row>')
    sheet = f"<worksheet {SHEET_NS}><sheetData>{header}{rows}</sheetData></worksheet>"
    shared = f'<sst {SHEET_NS}><si><t>x</t></si><si><t>Bits</t></si><si><t>_x0000__xDBFF_</t></si></sst>'
    write("workbook", "escapes_ohne_zeichen.xlsx", xlsx(sheet, shared))

    # TIA Portal's columns with "<No value>" in the cells that hold nothing, further columns of
    # WinCC Unified, alarm numbers from 20001, and text cells that are no decimal numbers.
    def cell(v):
        return f'<c t="inlineStr"><is><t>{v}</t></is></c>'
    heads = ["ID", "Name", "Event text [de-DE], Alarm text", "FieldInfo [Alarm text]", "Class", "Trigger tag",
             "Trigger bit", "Acknowledgement tag", "Acknowledgement bit", "PLC acknowledgement tag",
             "PLC acknowledgement bit", "Group", "Report", "Info text [de-DE], Info text", "Priority", "Area"]
    nv = "&lt;No value&gt;"
    rows = ['<row r="1">' + "".join(cell(h) for h in heads) + "</row>"]
    for n in range(1, 6):
        rows.append(f'<row r="{n + 1}">' + "".join(cell(v) for v in [
            str(20000 + n), f"Alarm_{n}", f"Motor {n}" if n != 3 else nv, nv if n % 2 else "@1%s@", "Errors",
            "DB_Stoer", str(n - 1), nv if n != 4 else "DB_Quitt", nv if n != 4 else "4", nv, nv, nv, "False",
            f"Ventil {n}" if n != 2 else nv, str(n), nv]) + "</row>")
    rows.append('<row r="7">' + cell("0x3") + cell("X") + cell("t") + cell("") + cell("E") + cell("DB") + cell("$A")
                + "</row>")
    sheet = f"<worksheet {SHEET_NS}><sheetData>{''.join(rows)}</sheetData></worksheet>"
    write("workbook", "tia_spalten_no_value.xlsx", xlsx(sheet, f"<sst {SHEET_NS}/>"))


# ---- seeds at the capacities, written into a build folder --------------------------------------

def large_seeds():
    texts = ["de-DE=Störung", "de-DE=5 €", "de-DE=ĉ•🙂"]
    # 10000 alarm lines with a language (the generator runs at the capacity), and one more.
    lines = [alarm_line(n, "T", n - 1, [texts[n % 3]], cls="A", bare=True) for n in range(1, 10001)]
    write("exportreader", "export_10000.txt", export_file(lines, [], header=False, eol="\n"))
    lines = [q("D") + f"\t{n}\t" + q("A") + "\t" + q("T") + f"\t{n - 1}" for n in range(1, 10002)]
    write("exportreader", "export_10001.txt", export_file(lines, [], header=False, bom=False, eol="\n"))
    # 15082 alarms numbered from 20001: counted to the end, read up to the capacity.
    lines = [alarm_line(n + 20000, "T", n - 1, ["de-DE=x"], bare=True) for n in range(1, 15083)]
    write("exportreader", "export_15082.txt", export_file(lines, ["de-DE"], eol="\n"))
    # Sources of 10000 elements and of 10016 (over the capacity).
    write("stlreader", "quelle_10000.awl", stl_source(count=10000, texts=["T"], eol="\n"))
    write("stlreader", "quelle_10016.awl", stl_source(count=10016, texts=["T"], eol="\n"))
    # One element line of 70000 characters, over the longest line a source may have.
    lines = stl_source(texts=["T"]).split(b"\r\n")
    lines[23] = lines[23] + b"x" * 70000
    write("stlreader", "quelle_lange_zeile.awl", b"\r\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--large":
        CORPUS = Path(sys.argv[2])
        large_seeds()
    elif len(sys.argv) == 1:
        stl_seeds()
        export_seeds()
        conversion_seeds()
        scanner_seeds()
        newsource_seeds()
        workbook_seeds()
    else:
        sys.exit("usage: make_seeds.py [--large DIR]")
