#!/usr/bin/python3
"""The catalogue check (texts_in_catalogue.py) on a source it must fault
(fixture/Untranslated.cpp, whose texts the build finds as it finds the
programs'): it fails, and names each text that ja.po lacks, in every way
the sources hand one over, and each text shown without the catalogue;
it names nothing that ja.po has, nor what a comment says.

usage: check_test.py --texts FIXTURE.pot --root ROOT [--xgettext XGETTEXT]
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = "tests/i18n/fixture/Untranslated.cpp"

# What the check must name, as it names it after the file and line: each
# on the line of the fixture that holds the first words given.
NAMED = [
    ('Tr("訳のない言葉")', "'訳のない言葉'"),
    ('Tr("訳のない文脈"', "'訳のある言葉' (context '訳のない文脈')"),
    ("TrFormat(", "'訳のない {1}'"),
    ("Localised(", "'訳のないワークシート {1}'"),
    ("Tr (", "'空白の後の言葉'"),
    ('Tr("二つに"', "'二つに分けた言葉'"),
    ("Tr(R", "'生の文字列'"),
    ("Show(", "'Tr を通らない言葉'"),
]
# What it must not name: the texts ja.po has, what a comment says.
NOT_NAMED = ['Tr("訳のある言葉")', 'Tr("訳のある文脈"']
NOT_NAMED_TEXTS = ["注釈の中の言葉"]


def line_of(words):
    with open(os.path.join(HERE, "fixture", "Untranslated.cpp"), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            if line.lstrip().startswith(words):
                return number
    sys.exit(f"check_test.py: no line of the fixture starts with {words}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--texts", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--xgettext", default="xgettext")
    args = parser.parse_args()
    run = subprocess.run(
        [sys.executable, os.path.join(HERE, "texts_in_catalogue.py"), "--texts", args.texts, "--catalogue",
         os.path.join(HERE, "fixture", "ja.po"), "--xgettext", args.xgettext, "--root", args.root,
         "--wholly-translated", FIXTURE], capture_output=True, text=True)
    said = [line.strip() for line in run.stderr.splitlines()]
    faults = []
    if run.returncode == 0:
        faults.append("the check passed")
    for words, text in NAMED:
        named = f"{FIXTURE}:{line_of(words)}: {text}"
        if named not in said:
            faults.append(f"not named: {named}")
    for words in NOT_NAMED:
        if any(line.startswith(f"{FIXTURE}:{line_of(words)}:") for line in said):
            faults.append(f"named, though ja.po has it: {words}")
    for text in NOT_NAMED_TEXTS:
        if text in run.stderr:
            faults.append(f"named, though only a comment says it: {text}")
    if faults:
        sys.exit("\n".join(faults) + "\nthe check said:\n" + run.stdout + run.stderr)
    print(f"the check names each of the {len(NAMED)} faults")


if __name__ == "__main__":
    main()
