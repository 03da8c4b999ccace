#!/usr/bin/python3
"""Cuts the DejaVu fonts the browser build packs down to the characters the game can show:
every character in the content files and in the program's sources (their strings among them),
plus printable ASCII (digits, punctuation, letters). Run by the web build:
  subset_fonts.py SOURCE_ROOT FONT_DIR OUT_DIR FONT..."""

import pathlib
import sys

from fontTools import subset


def characters(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update("\u2026\u2014\u2013\u2019\u201c\u201d\u00a0")  # typographic marks text may use
    folders = ["content", "engine", "game", "app", "backends"]
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".json", ".cpp", ".h") and path.is_file():
                chars.update(path.read_text(encoding="utf-8"))
    return sorted(c for c in chars if c.isprintable() or c == "\u00a0")


def main():
    root, font_dir, out_dir = (pathlib.Path(a) for a in sys.argv[1:4])
    out_dir.mkdir(parents=True, exist_ok=True)
    text = "".join(characters(root))
    options = subset.Options()
    options.layout_features = ["kern"]  # the text renderer reads kerning, nothing else
    options.hinting = False  # drawn unhinted (stb_truetype)
    options.name_IDs = [0, 1, 2]  # copyright and family names only
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a font-editor timestamp
    for name in sys.argv[4:]:
        font = subset.load_font(str(font_dir / name), options)
        sub = subset.Subsetter(options)
        sub.populate(text=text)
        sub.subset(font)
        subset.save_font(font, str(out_dir / name), options)


if __name__ == "__main__":
    main()
