#!/usr/bin/python3
"""Puts the lesson page together: one HTML file with the program (script and
WebAssembly), the page's own script and style, the captions' font and its
licence inside, and a Content-Security-Policy that allows nothing from outside.

The captions' font is a subset of IPAMincho holding only the characters the
page shows. A subset is a derived program under the IPA Font License v1.0, so
it gets a name of its own (the licence forbids the original's name in it) and
the page carries the licence and how to go back to the original font.
"""

import argparse
import base64
import gzip
import hashlib
import html
import io
import os
import re
import sys

import polib
from fontTools import subset
from fontTools.ttLib import TTFont

# The program's texts as the build finds them (i18n/program_texts.py).
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "i18n"))
from program_texts import TextsError, program_texts  # noqa: E402

FAMILY = "TorumikaCaptions"
POSTSCRIPT_NAME = "TorumikaCaptions-Regular"


def fail(message):
    sys.exit("make_page.py: " + message)


def read(path, mode="r"):
    try:
        with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
            return f.read()
    except OSError as error:
        fail(f"cannot read {path}: {error.strerror}")


def catalogue_texts(paths, texts_path, not_shown):
    """The texts of the gettext catalogues that the program's sources ask for
    (TEXTS_PATH, the template of its texts), in every language, but those
    asked for only in the sources NOT_SHOWN."""
    try:
        asked = program_texts(texts_path, leaving_out=not_shown)
    except TextsError as error:
        fail(str(error))
    places = {file for found in program_texts(texts_path).values() for file, _ in found}
    for source in not_shown:
        if source not in places:
            fail(f"{source}, whose texts the page leaves out, asks for none of them")
    texts = []
    for path in paths:
        try:
            catalogue = polib.pofile(path)
        except (OSError, ValueError) as error:
            fail(f"cannot read the catalogue {path}: {error}")
        for entry in catalogue:
            if not entry.obsolete and entry.msgid and (entry.msgctxt, entry.msgid) in asked:
                texts += [entry.msgid, entry.msgstr]
    if not texts:
        fail("the sources ask the catalogues for none of their texts")
    return texts


# The value a track bar shows beside it is an angle ("120°"), written by the
# program from digits, not taken from a catalogue.
VALUE_CHARACTERS = "0123456789°"


def caption_text(texts):
    """Every character the page shows in its captions: those of TEXTS and of
    the track bar's value, and nothing more, so that the page stays small
    with every language."""
    chars = set(VALUE_CHARACTERS)
    for text in texts:
        chars.update(c for c in text if c >= " " and c != "\x7f")
    return "".join(sorted(chars))


def font_subset(font_path, text):
    """The font cut down to TEXT and renamed, as WOFF2 bytes."""
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 10, 13, 14]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # The original's dates kept: the same texts give the same page.
    font = TTFont(font_path, recalcTimestamp=False)
    original = font["name"].getDebugName(4) or "IPAMincho"
    version = font["name"].getDebugName(5) or ""
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    names = font["name"]
    renamed = {
        1: FAMILY,
        3: f"{FAMILY} {version}".strip(),
        4: FAMILY,
        6: POSTSCRIPT_NAME,
        10: f"A subset of {original} ({version}) for the Torumika lesson page; "
            "IPA Font License Agreement v1.0.",
    }
    for record in list(names.names):
        if record.nameID in renamed:
            names.removeNames(nameID=record.nameID)
    for name_id, value in renamed.items():
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    for record in names.names:
        if record.nameID in (1, 3, 4, 6) and "IPA" in record.toUnicode():
            fail("the font subset still carries the original's name")
    out = io.BytesIO()
    font.flavor = "woff2"
    font.save(out)
    return out.getvalue(), original, version


def licence_text(copyright_path):
    """The IPA Font License as Debian's copyright file gives it."""
    text = read(copyright_path)
    match = re.search(r"^License: IPA-1\n(.*?)(?=^\S|\Z)", text, re.M | re.S)
    if not match:
        fail(f"no IPA Font License text in {copyright_path}")
    lines = [line[1:] if line.startswith(" ") else line for line in match.group(1).splitlines()]
    return "\n".join("" if line == "." else line for line in lines).strip() + "\n"


def page_script(parts):
    """The page's script: its parts, in the order given, joined into one
    closure whose value is the bridge the program calls (TorumikaPage)."""
    return "'use strict';\nvar TorumikaPage = (function () {\n" + "\n".join(read(path) for path in parts) + "})();\n"


# The style's rule for the captions' font, whose data the page puts in.
FONT_RULE = re.compile(r"@font-face\s*\{[^{}]*@FONT_BASE64@[^{}]*\}\s*")


def split_font_rule(style):
    """STYLE without the rule of the captions' font, and that rule. The rule
    (some 40 KB of font data) gets a style element of its own after the
    loader, so that the browser reads it while it unpacks and compiles the
    program."""
    rules = FONT_RULE.findall(style)
    if len(rules) != 1:
        fail("the style must hold one @font-face rule with @FONT_BASE64@ in it")
    return FONT_RULE.sub("", style), rules[0].strip()


def csp_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--page-script", nargs="+", required=True,
                        help="the parts of the page's script (web/page/*.js but the loader), in order")
    parser.add_argument("--loader", required=True, help="the script that starts the program, run before the rest of the page is read")
    parser.add_argument("--program", required=True, help="the program's script")
    parser.add_argument("--wasm", required=True, help="the program's WebAssembly")
    parser.add_argument("--font", required=True)
    parser.add_argument("--font-copyright", required=True)
    parser.add_argument("--texts", required=True,
                        help="the texts the program's sources ask the catalogues for (.pot): the font holds them")
    parser.add_argument("--not-shown", nargs="*", default=[],
                        help="sources (named from the source tree's root) whose texts the page never draws")
    parser.add_argument("--catalogue", nargs="+", required=True,
                        help="the gettext catalogues (po/*.po), whose texts the font holds in every language")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    template = read(args.template)
    script = page_script(args.page_script)
    loader = "'use strict';\n" + read(args.loader)
    program = read(args.program)
    # Compressed, the program takes well under half the room; the loader
    # unpacks it with the browser's own DecompressionStream.
    wasm = base64.b64encode(gzip.compress(read(args.wasm, "rb"), compresslevel=9, mtime=0)).decode()
    if any("</script" in text.lower() for text in (program, script, loader)):
        fail("a script holds '</script' and cannot be put inline")

    # The page's own texts (the message at the end, the licence's link)
    # come from the catalogues too.
    text = caption_text(catalogue_texts(args.catalogue, args.texts, args.not_shown))
    font, original, version = font_subset(args.font, text)
    style, font_style = split_font_rule(read(args.style))
    font_style = font_style.replace("@FONT_BASE64@", base64.b64encode(font).decode())
    licence = licence_text(args.font_copyright)
    notice = (
        f"The captions are set in {FAMILY}, a subset of {original} {version} holding only\n"
        "the characters this page shows, embedded in its style. It is a derived program\n"
        "under the IPA Font License Agreement v1.0, whose text this page carries (at its\n"
        "end). To use the original font instead, install IPAMincho (Debian:\n"
        "fonts-ipafont-mincho; https://moji.or.jp/ipafont/) and change the font-family\n"
        f"\"{FAMILY}\" in this page's style to \"IPAMincho\", or rebuild the page from its\n"
        "sources (make web) with another font."
    )

    csp = "; ".join([
        "default-src 'none'",
        f"script-src {csp_hash(loader)} {csp_hash(script)} {csp_hash(program)} 'wasm-unsafe-eval'",
        f"style-src {csp_hash(style)} {csp_hash(font_style)}",
        "font-src data:",
        # The page's icon, inside the file.
        "img-src data:",
        "connect-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    parts = {
        "@CSP@": csp,
        "@STYLE@": style,
        "@FONT_STYLE@": font_style,
        "@NOTICE@": notice.replace("--", "- -"),
        "@LICENCE@": html.escape(licence),
        "@LOADER_SCRIPT@": loader,
        "@PAGE_SCRIPT@": script,
        "@PROGRAM_SCRIPT@": program,
        "@PROGRAM_WASM@": wasm,
    }
    # One pass, so that no part is searched for another's placeholder.
    page = re.sub("|".join(re.escape(k) for k in parts), lambda m: parts[m.group(0)], template)
    try:
        with open(args.output + ".tmp", "w", encoding="utf-8") as f:
            f.write(page)
        os.replace(args.output + ".tmp", args.output)
    except OSError as error:
        fail(f"cannot write {args.output}: {error.strerror}")


if __name__ == "__main__":
    main()
