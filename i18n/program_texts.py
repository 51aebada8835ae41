"""The texts a program hands to the catalogue, as the build finds them:
xgettext writes them, with the keywords the sources use, into a template
(i18n/ProgramTexts.cmake). The catalogues, the page's font and the tests
all read them from there, through this module.
"""

import os

import polib


class TextsError(Exception):
    """A template that cannot be read."""


def program_texts(path, leaving_out=()):
    """{(context or None, text): [(file, line), ...]} of every text of the
    template PATH with the places that ask for it, the files named from the
    source tree's root. A text asked for only in the files LEAVING_OUT is
    left out."""
    # polib takes a string that names no file for a template's text.
    if not os.path.isfile(path):
        raise TextsError(f"cannot read the program's texts {path}: no such file")
    try:
        template = polib.pofile(path)
    except (OSError, ValueError) as error:
        raise TextsError(f"cannot read the program's texts {path}: {error}") from error
    leaving_out = set(leaving_out)
    texts = {}
    for entry in template:
        if entry.obsolete or not entry.msgid:
            continue
        places = [(file, int(line) if line else 0) for file, line in entry.occurrences]
        if places and all(file in leaving_out for file, _ in places):
            continue
        texts[(entry.msgctxt, entry.msgid)] = places
    return texts


def catalogue_key(context, text):
    """The key a text has in the program's catalogue (Catalogue.h): the text,
    after its context and "\\x04" where it has one."""
    return (context + "\x04" if context else "") + text
