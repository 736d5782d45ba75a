#!/usr/bin/env python3
"""Makes the game's icon, packaging/icons/glimbortuvaks.svg and its PNG
sizes, from the title screen as the game draws it (tests/golden/
title_screen.txt, which the game tests hold the game to).

The icon is the title screen in small: the shaded green band, the white
double-line frame, the blue interior, and in it the banner's first letter,
the G of GLIMBOR-TUVAKS, taken cell by cell from the banner's block
characters. On a grid of 16 x 16 units each banner cell is 2 x 2 units, so
the block characters (full, upper, lower, left and right half) fall on whole
units and the 16-pixel icon is exact to the pixel.

The 192 and 512 pixel PNGs are the web page's home-screen icons.

  tools/make-icons.py           rewrite the SVG and the PNGs (rsvg-convert)
  tools/make-icons.py --check   exit 1 when the files differ from what this
                                makes of the title screen (the PNGs only
                                where rsvg-convert is installed)
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
GOLDEN = ROOT / "tests/golden/title_screen.txt"
OUT = ROOT / "packaging/icons"
SIZES = [16, 32, 48, 64, 128, 192, 256, 512]

# The sixteen PC text colours as the VGA shows them.
VGA = [
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
]

# Which quarters (left/right, top/bottom) of a cell each block character fills.
QUARTERS = {
    " ": [],
    "█": [(0, 0), (1, 0), (0, 1), (1, 1)],
    "▀": [(0, 0), (1, 0)],
    "▄": [(0, 1), (1, 1)],
    "▌": [(0, 0), (0, 1)],
    "▐": [(1, 0), (1, 1)],
}

# Where things are on the title screen (row, column from 1).
BANNER_TOP, LETTER_LEFT, LETTER_ROWS, LETTER_COLS = 5, 7, 5, 3
BAND_CELL = (1, 1)  # a "░" of the border band
FRAME_CELL = (2, 4)  # the frame's top left corner "╔"


def read_title_screen():
    lines = GOLDEN.read_text(encoding="utf-8").split("\n")
    cut = lines.index("--")
    glyphs = lines[:cut]
    attrs = lines[cut + 1 : cut + 1 + len(glyphs)]
    return glyphs, attrs


def attr_at(attrs, row, col):
    value = int(attrs[row - 1][2 * (col - 1) : 2 * col], 16)
    return value & 0x0F, (value >> 4) & 0x07  # foreground, background


def mix(colour_a, colour_b, share_b):
    a = [int(colour_a[i : i + 2], 16) for i in (1, 3, 5)]
    b = [int(colour_b[i : i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * share_b):02X}" for x, y in zip(a, b))


def make_svg():
    glyphs, attrs = read_title_screen()
    if glyphs[BAND_CELL[0] - 1][BAND_CELL[1] - 1] != "░" or glyphs[FRAME_CELL[0] - 1][FRAME_CELL[1] - 1] != "╔":
        sys.exit(f"{GOLDEN}: the band or the frame is not where the icon expects it")
    band_fg, band_bg = attr_at(attrs, *BAND_CELL)
    frame_fg, frame_bg = attr_at(attrs, *FRAME_CELL)
    letter_fg, letter_bg = attr_at(attrs, BANNER_TOP, LETTER_LEFT)
    # The light shade lights a quarter of its cell's pixels.
    band = mix(VGA[band_bg], VGA[band_fg], 0.25)

    rects = []
    for r in range(LETTER_ROWS):
        row = glyphs[BANNER_TOP - 1 + r]
        for c in range(LETTER_COLS):
            ch = row[LETTER_LEFT - 1 + c]
            if ch not in QUARTERS:
                sys.exit(f"{GOLDEN}: banner cell ({BANNER_TOP + r}, {LETTER_LEFT + c}) holds {ch!r}")
            for qx, qy in QUARTERS[ch]:
                rects.append((5 + 2 * c + qx, 3 + 2 * r + qy))
    letter = "\n".join(f'    <rect x="{x}" y="{y}" width="1" height="1"/>' for x, y in rects)
    # The frame's double line: two white lines a third of a unit thick with
    # the frame's green between them, as "═" and "║" draw it.
    frame = [(1, VGA[frame_fg]), (4 / 3, VGA[frame_bg]), (5 / 3, VGA[frame_fg]), (2, VGA[letter_bg])]
    layers = "\n".join(
        f'  <rect x="{at:.4f}" y="{at:.4f}" width="{16 - 2 * at:.4f}" height="{16 - 2 * at:.4f}" fill="{colour}"/>'
        for at, colour in frame
    )
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Made by tools/make-icons.py from the game's title screen; do not edit. -->
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16" shape-rendering="crispEdges">
  <title>Glimbortuvaks</title>
  <rect width="16" height="16" fill="{band}"/>
{layers}
  <g fill="{VGA[letter_fg]}">
{letter}
  </g>
</svg>
"""


def render_png(svg_path, size, out_path):
    subprocess.run(
        ["rsvg-convert", "--width", str(size), "--height", str(size), "--output", str(out_path), str(svg_path)],
        check=True,
    )


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit(__doc__)
    svg = make_svg()
    svg_path = OUT / "glimbortuvaks.svg"
    have_rsvg = shutil.which("rsvg-convert") is not None
    if not check:
        if not have_rsvg:
            sys.exit("rsvg-convert is missing (Debian's librsvg2-bin)")
        OUT.mkdir(parents=True, exist_ok=True)
        svg_path.write_text(svg, encoding="utf-8")
        for size in SIZES:
            render_png(svg_path, size, OUT / f"glimbortuvaks-{size}.png")
        return 0
    ok = svg_path.exists() and svg_path.read_text(encoding="utf-8") == svg
    if not ok:
        print(f"{svg_path} differs from the title screen; run tools/make-icons.py", file=sys.stderr)
    if not have_rsvg:
        print("rsvg-convert is missing: the PNG sizes are not checked", file=sys.stderr)
        return 0 if ok else 1
    with tempfile.TemporaryDirectory() as tmp:
        fresh_svg = pathlib.Path(tmp) / "icon.svg"
        fresh_svg.write_text(svg, encoding="utf-8")
        for size in SIZES:
            fresh = pathlib.Path(tmp) / f"{size}.png"
            render_png(fresh_svg, size, fresh)
            kept = OUT / f"glimbortuvaks-{size}.png"
            if not kept.exists() or kept.read_bytes() != fresh.read_bytes():
                print(f"{kept} differs from the SVG; run tools/make-icons.py", file=sys.stderr)
                ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
