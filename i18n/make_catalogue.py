#!/usr/bin/python3
"""Writes the program's catalogue of texts as C++ from the gettext files
po/*.po: one row per text, its Japanese source first, then the text in
each language, the source language (ja) first and the rest in the order of
their file names. A text a language lacks is left empty in its column; the
program falls back to the Japanese, and the tests name what is missing.

With --used-in, only the texts those sources quote ("…" literals) are
written: a program that shows a few of the texts (the page) carries no more.

usage: make_catalogue.py --output Catalogue.cpp [--used-in SOURCE]... PO...
"""

import argparse
import os
import sys

import polib

SOURCE_LANGUAGE = "ja"


def cpp_string(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            # Octal escapes never run on into a following digit past three.
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--used-in", action="append", default=None, help="keep only the texts these sources quote")
    parser.add_argument("po", nargs="+")
    args = parser.parse_args()
    quoted = None
    if args.used_in is not None:
        quoted = ""
        for path in args.used_in:
            with open(path, encoding="utf-8") as source:
                quoted += source.read()

    catalogues = {}
    for path in args.po:
        language = os.path.splitext(os.path.basename(path))[0]
        entries = {}
        for entry in polib.pofile(path):
            if entry.obsolete or not entry.msgid:
                continue
            key = (entry.msgctxt or "") + ("\x04" if entry.msgctxt else "") + entry.msgid
            entries[key] = entry.msgstr
        catalogues[language] = entries
    if SOURCE_LANGUAGE not in catalogues:
        sys.exit(f"make_catalogue.py: no {SOURCE_LANGUAGE}.po among the catalogues")
    languages = [SOURCE_LANGUAGE] + sorted(l for l in catalogues if l != SOURCE_LANGUAGE)
    keys = sorted(catalogues[SOURCE_LANGUAGE], key=lambda k: k.encode("utf-8"))
    if quoted is not None:
        keys = [k for k in keys if '"' + k.split("\x04")[-1] + '"' in quoted]

    lines = [
        "// Written by i18n/make_catalogue.py from po/*.po at build time. Do not edit.",
        '#include "Catalogue.h"',
        "",
        "namespace {",
        "",
        "constexpr std::string_view kLanguages[] = {" + ", ".join(cpp_string(l) for l in languages) + "};",
        "",
        "// One row per text: its key (the Japanese source), then one column per language.",
        "constexpr std::string_view kTexts[] = {",
    ]
    for key in keys:
        row = [key]
        for language in languages:
            text = catalogues[language].get(key, "")
            if language == SOURCE_LANGUAGE and not text:
                text = key.split("\x04")[-1]
            row.append(text)
        lines.append("    " + ", ".join(cpp_string(t) for t in row) + ",")
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        "const TCatalogue kCatalogue{kLanguages, kTexts};",
        "",
    ]
    text = "\n".join(lines)
    try:
        with open(args.output, "r", encoding="utf-8") as old:
            if old.read() == text:
                return
    except OSError:
        pass
    with open(args.output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
