#!/usr/bin/python3
"""Every text the sources hand to the catalogue has its entry in po/ja.po:
the literals of Tr("…"), Tr("context", "…"), TrFormat("…", …) and the
worksheet's Localised("…"), and the step table's captions and hints. In the
sources that build the window and the page, every literal with a character
beyond ASCII is such a text: none is shown untranslated.

usage: texts_in_catalogue.py ROOT
"""

import os
import re
import sys

import polib

SOURCE_FOLDERS = ["app", "geometry", "lesson", "teaching", "tools", "web", "platform", "plot", "i18n"]
# The sources whose every non-ASCII literal is a text of the catalogue.
WHOLLY_TRANSLATED = ["lesson/FormMain.cpp", "lesson/Descriptions.cpp", "web/main.cpp"]
LITERAL = r'"((?:[^"\\\n]|\\.)*)"'
# A text may be written as adjacent literals, which the compiler joins.
TEXT = r'((?:"(?:[^"\\\n]|\\.)*"\s*)+)'
CALL = re.compile(r"\b(?:Tr|TrFormat|Localised)\(\s*" + TEXT + r"(?:,\s*" + TEXT + r")?")


def without_comments(text):
    """The source with its comments blanked, string literals kept."""
    return re.sub(r'//[^\n]*|/\*.*?\*/|("(?:[^"\\\n]|\\.)*")', lambda m: m.group(1) or " ", text, flags=re.S)


def unescape(literals):
    """The text of adjacent literals, joined and unescaped."""
    return "".join(unescape_one(part) for part in re.findall(LITERAL, literals))


def unescape_one(literal):
    return literal.encode("latin-1", "backslashreplace").decode("unicode_escape").encode("latin-1").decode("utf-8") \
        if "\\" in literal else literal


def texts_in(root, path):
    """(file, line, context or None, text) of every text the source PATH asks
    the catalogue for; the file is named relative to the source tree ROOT."""
    relative = os.path.relpath(path, root)
    with open(path, encoding="utf-8") as f:
        code = without_comments(f.read())
    asked = []
    for match in CALL.finditer(code):
        line = code.count("\n", 0, match.start()) + 1
        if match.group(2) is not None:
            # Tr(context, source); TrFormat and Localised take one text first.
            if code[match.start():].startswith("Tr("):
                asked.append((relative, line, unescape(match.group(1)), unescape(match.group(2))))
                continue
        asked.append((relative, line, None, unescape(match.group(1))))
    if relative in WHOLLY_TRANSLATED:
        for match in re.finditer(LITERAL, code):
            text = unescape_one(match.group(1))
            if any(ord(c) > 0x7E for c in text):
                line = code.count("\n", 0, match.start()) + 1
                asked.append((relative, line, None, text))
    return asked


def texts_asked(root):
    """(file, line, context or None, text) of every text the sources ask the catalogue for."""
    asked = []
    for folder in SOURCE_FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    asked += texts_in(root, os.path.join(base, name))
    return asked


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    catalogue = polib.pofile(os.path.join(root, "po", "ja.po"))
    known = {(entry.msgctxt, entry.msgid) for entry in catalogue if not entry.obsolete}
    asked = texts_asked(root)
    # The check itself must see the texts: the window's captions at least.
    if not any(text == "終了" for _, _, _, text in asked):
        sys.exit("texts_in_catalogue.py: found none of the window's texts in the sources")
    missing = [f"{path}:{line}: {text!r}" + (f" (context {context!r})" if context else "")
               for path, line, context, text in asked if (context, text) not in known]
    if missing:
        sys.exit("texts without an entry in po/ja.po:\n  " + "\n  ".join(missing))
    print(f"{len(asked)} texts in the sources, each in po/ja.po")


if __name__ == "__main__":
    main()
