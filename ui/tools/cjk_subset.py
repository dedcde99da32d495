"""Cuts the Simplified Chinese face of Noto Sans CJK down to the given characters, as woff2.

Usage: cjk_subset.py COLLECTION.ttc CHARACTERS_FILE OUTPUT.woff2
Fails when the face lacks one of the characters, so a text the font cannot show is caught
at build time instead of falling back to whatever the user's machine has.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

FACE_PREFIX = "Noto Sans CJK SC"


def face_number(collection_path):
    collection = TTCollection(collection_path, lazy=True)
    for number, font in enumerate(collection.fonts):
        if font["name"].getDebugName(4).startswith(FACE_PREFIX):
            return number
    raise SystemExit(f"{collection_path}: no face named {FACE_PREFIX}")


def main(collection_path, characters_path, output_path):
    with open(characters_path, encoding="utf-8") as characters_file:
        codepoints = sorted({ord(c) for c in characters_file.read() if not c.isspace()})
    # The source face's own modification date stays: the build's date would make every
    # build's bytes differ.
    font = TTFont(collection_path, fontNumber=face_number(collection_path), lazy=False, recalcTimestamp=False)
    missing = [chr(c) for c in codepoints if c not in font.getBestCmap()]
    if missing:
        raise SystemExit(f"{collection_path}: face lacks {''.join(missing)}")
    options = subset.Options()
    options.flavor = "woff2"
    options.hinting = False
    options.desubroutinize = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    font.flavor = "woff2"
    font.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
