#!/usr/bin/env python3
"""Writes the message fonts as C++ data, from Debian's bitmap fonts.

    make-message-fonts.py PCF2BDF OUT.inc HEIGHT=FONT.pcf.gz[+PATCH.txt] ...

Each font's glyphs of printable ASCII and of the Slovak and Czech letters, each
cropped to the columns it inks (a blank one half as wide as W) and placed
in a cell of the font's height (its ascent and descent), one row a number,
the leftmost point the lowest bit. A patch file's glyphs take the place of the font's own. Every Slovak
and Czech letter must differ from its plain letter: a font that draws one
without its mark is refused.
"""
import gzip
import subprocess
import sys
import unicodedata

MARKED = "áäčďéěíĺľňóôŕřšťúůýžÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ"
WANTED = list(range(0x20, 0x7F)) + sorted(ord(letter) for letter in MARKED)


def read_bdf(pcf2bdf, path):
    bdf = subprocess.run([pcf2bdf], input=gzip.open(path).read(), capture_output=True, check=True).stdout
    ascent = descent = None
    glyphs = {}
    lines = bdf.decode("latin-1").splitlines()
    index = 0
    while index < len(lines):
        words = lines[index].split()
        if words and words[0] == "FONT_ASCENT":
            ascent = int(words[1])
        elif words and words[0] == "FONT_DESCENT":
            descent = int(words[1])
        elif words and words[0] == "STARTCHAR":
            code = box = None
            rows = []
            index += 1
            while lines[index] != "ENDCHAR":
                words = lines[index].split()
                if words[0] == "ENCODING":
                    code = int(words[1])
                elif words[0] == "BBX":
                    box = [int(word) for word in words[1:5]]
                elif words[0] == "BITMAP":
                    index += 1
                    while lines[index] != "ENDCHAR":
                        rows.append(lines[index].strip())
                        index += 1
                    continue
                index += 1
            if code in WANTED:
                glyphs[code] = (box, rows)
        index += 1
    height = ascent + descent
    cells = {}
    for code, ((width, rows_high, left, below), rows) in glyphs.items():
        points = set()
        for row, text in enumerate(rows):
            bits = int(text, 16) if text else 0
            for column in range(width):
                if bits >> (len(text) * 4 - 1 - column) & 1:
                    points.add((ascent - below - rows_high + row, left + column))
        cells[code] = {(row, column) for row, column in points if 0 <= row < height}
    return height, cells


def read_patch(path):
    cells = {}
    code = None
    row = 0
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#") and not set(line) <= set("#."):
            continue
        if line.startswith("U+"):
            code, row = int(line[2:], 16), 0
            cells[code] = set()
            continue
        cells[code] |= {(row, column) for column, point in enumerate(line) if point == "#"}
        row += 1
    return cells


def main():
    pcf2bdf, out = sys.argv[1], sys.argv[2]
    fonts = []
    for argument in sys.argv[3:]:
        height_text, files = argument.split("=", 1)
        font, _, patch = files.partition("+")
        height, cells = read_bdf(pcf2bdf, font)
        if height != int(height_text):
            sys.exit("%s is %d points high, not %s" % (font, height, height_text))
        if patch:
            cells.update(read_patch(patch))
        for letter in MARKED:
            plain = unicodedata.normalize("NFD", letter)[0]
            if cells.get(ord(letter)) == cells.get(ord(plain)):
                sys.exit("%s draws %s as %s: give it in a patch" % (font, letter, plain))
        fonts.append((height, cells, font))
    with open(out, "w", encoding="utf-8") as output:
        output.write("// Made by catalogue/tools/make-message-fonts.py; not to be edited.\n")
        output.write("// clang-format off\n")
        output.write("inline constexpr std::uint16_t MessageFontRows[] = {\n")
        offset = 0
        tables = []
        for height, cells, font in fonts:
            ink = {code: sorted({column for _, column in points}) for code, points in cells.items()}
            blank = max(1, (ink[ord("W")][-1] - ink[ord("W")][0] + 2) // 2)
            glyphs = []
            for code in sorted(cells):
                rows = [0] * height
                left = ink[code][0] if ink[code] else 0
                width = ink[code][-1] - left + 1 if ink[code] else blank
                for row, column in cells[code]:
                    rows[row] |= 1 << (column - left)
                glyphs.append((code, offset, width))
                output.write("    " + ", ".join("0x%x" % row for row in rows) + ",  // U+%04X\n" % code)
                offset += height
            tables.append((height, glyphs, font))
        output.write("};\n")
        for height, glyphs, font in tables:
            output.write("inline constexpr TGlyphEntry MessageFont%dGlyphs[] = {\n" % height)
            output.write("".join("    {0x%x, %d, %d},\n" % glyph for glyph in glyphs))
            output.write("};\n")
        output.write("inline constexpr TFontEntry MessageFontTable[] = {\n")
        for height, glyphs, font in tables:
            output.write("    {%d, MessageFont%dGlyphs, %d},  // %s\n" %
                         (height, height, len(glyphs), font.rsplit("/", 1)[-1]))
        output.write("};\n// clang-format on\n")


main()
