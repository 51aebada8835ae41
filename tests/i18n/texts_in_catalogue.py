#!/usr/bin/python3
"""Every text the programs' sources hand to the catalogue has its entry in
po/ja.po: the texts as the build finds them (--texts, the template xgettext
writes with the keywords Tr, TrFormat and Localised). In the sources that
build the window and the page (--wholly-translated), every literal with a
character beyond ASCII is handed to the catalogue where it stands: none is
shown untranslated.

usage: texts_in_catalogue.py --texts TEXTS.pot --catalogue po/ja.po
           [--xgettext XGETTEXT --root ROOT --wholly-translated SOURCE...]
"""

import argparse
import os
import subprocess
import sys
import tempfile

import polib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "i18n"))
from program_texts import TextsError, program_texts  # noqa: E402


def fail(message):
    sys.exit("texts_in_catalogue.py: " + message)


def literals_in(xgettext, root, sources):
    """{(file, line): [text, ...]} of every string literal of SOURCES (named
    from the source tree ROOT), adjacent ones joined, as xgettext reads them."""
    if not sources:
        return {}
    with tempfile.TemporaryDirectory(prefix="torumika-literals-") as folder:
        template = os.path.join(folder, "literals.pot")
        run = subprocess.run([xgettext, "--language=C++", "--from-code=UTF-8", "--extract-all",
                              "--force-po", "--output=" + template, *sources], cwd=root, capture_output=True, text=True)
        if run.returncode != 0:
            fail("xgettext cannot read the sources: " + run.stderr.strip())
        found = {}
        for (_, text), places in program_texts(template).items():
            for place in places:
                found.setdefault(place, []).append(text)
        return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--texts", required=True, help="the texts of the programs' sources (.pot)")
    parser.add_argument("--catalogue", required=True, help="the source language's catalogue, po/ja.po")
    parser.add_argument("--xgettext", default="xgettext")
    parser.add_argument("--root", default=".", help="the source tree, which the sources are named from")
    parser.add_argument("--wholly-translated", nargs="*", default=[],
                        help="sources whose every literal beyond ASCII is a text of the catalogue")
    parser.add_argument("--expect", nargs="*", default=[],
                        help="texts the sources surely ask for: a check that finds none of them sees nothing")
    args = parser.parse_args()
    try:
        asked = program_texts(args.texts)
        catalogue = polib.pofile(args.catalogue)
    except TextsError as error:
        fail(str(error))
    except (OSError, ValueError) as error:
        fail(f"cannot read the catalogue {args.catalogue}: {error}")
    known = {(entry.msgctxt, entry.msgid) for entry in catalogue if not entry.obsolete}

    if args.expect and not any(text in args.expect for _, text in asked):
        fail(f"found none of {', '.join(args.expect)} among the texts of {args.texts}")

    missing = []
    for (context, text), places in asked.items():
        if (context, text) not in known:
            for place in places:
                missing.append((place, f"{text!r}" + (f" (context {context!r})" if context else "")))
    # The literals handed to the catalogue at each place, contexts included.
    handed = {}
    for (context, text), places in asked.items():
        for place in places:
            handed.setdefault(place, set()).update([text, context])
    untranslated = []
    for place, texts in literals_in(args.xgettext, args.root, args.wholly_translated).items():
        for text in texts:
            if any(ord(c) > 0x7E for c in text) and text not in handed.get(place, ()):
                untranslated.append((place, repr(text)))
    problems = []
    for heading, found in ((f"texts without an entry in {args.catalogue}", missing),
                           ("texts shown without the catalogue (Tr)", untranslated)):
        if found:
            problems.append(heading + ":\n" + "\n".join(f"  {file}:{line}: {text}"
                                                         for (file, line), text in sorted(found)))
    if problems:
        fail("\n".join(problems))
    print(f"{len(asked)} texts in the sources, each in {args.catalogue}")


if __name__ == "__main__":
    main()
