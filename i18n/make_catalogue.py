#!/usr/bin/python3
"""Writes the program's catalogue of texts as C++ from the gettext files
po/*.po: one row per text the program's sources hand to the catalogue
(--texts, the template xgettext writes from them), its key first, then the
text in each language, the source language (ja) first and the rest in the
order of their file names. A text a language lacks is left empty in its
column; the program falls back to the Japanese, and the tests name what is
missing.

usage: make_catalogue.py --output Catalogue.cpp --texts TEXTS.pot PO...
"""

import argparse
import os
import sys

import polib

from program_texts import TextsError, catalogue_key, program_texts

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
    parser.add_argument("--texts", required=True, help="the texts of the program's sources (.pot)")
    parser.add_argument("po", nargs="+")
    args = parser.parse_args()
    try:
        asked = program_texts(args.texts)
    except TextsError as error:
        sys.exit(f"make_catalogue.py: {error}")

    catalogues = {}
    for path in args.po:
        language = os.path.splitext(os.path.basename(path))[0]
        entries = {}
        try:
            catalogue = polib.pofile(path)
        except (OSError, ValueError) as error:
            sys.exit(f"make_catalogue.py: cannot read the catalogue {path}: {error}")
        for entry in catalogue:
            if entry.obsolete or not entry.msgid:
                continue
            # The source language's text is its msgid.
            entries[catalogue_key(entry.msgctxt, entry.msgid)] = entry.msgstr or (
                entry.msgid if language == SOURCE_LANGUAGE else "")
        catalogues[language] = entries
    if SOURCE_LANGUAGE not in catalogues:
        sys.exit(f"make_catalogue.py: no {SOURCE_LANGUAGE}.po among the catalogues")
    languages = [SOURCE_LANGUAGE] + sorted(l for l in catalogues if l != SOURCE_LANGUAGE)
    # A text the source language's catalogue lacks gets its row all the
    # same, empty in every column it lacks, so that the tests of the
    # catalogue name it.
    keys = sorted((catalogue_key(context, text) for context, text in asked), key=lambda k: k.encode("utf-8"))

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
            row.append(catalogues[language].get(key, ""))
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
