#!/usr/bin/env python3
"""Draws Korvane's pictures and writes them as XPM files into resources/.

Every picture is drawn here from simple primitives (rectangles, lines, circles, polygons, a
small pixel font) in the classic 16-colour palette, with "None" where an icon lets the
background show. Run it again after a change:

    python3 resources/tools/draw_pictures.py

It rewrites the XPM files, resources/korvane.qrc that lists them, and the desktop icon
(korvane.xpm, korvane.png).
The script checks the rules the program relies on while drawing (sizes, at most 16 colours,
the parts of the indicator icons that must line up) and stops with an error if one is broken.
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Palette: one character per colour, used directly as the XPM pixel character.

TRANSPARENT = "."
PALETTE = {
    "k": "#000000",  # black
    "r": "#800000",  # maroon
    "g": "#008000",  # green
    "o": "#808000",  # olive
    "n": "#000080",  # navy
    "p": "#800080",  # purple
    "t": "#008080",  # teal
    "s": "#C0C0C0",  # silver
    "d": "#808080",  # grey
    "R": "#FF0000",  # red
    "G": "#00FF00",  # lime
    "Y": "#FFFF00",  # yellow
    "B": "#0000FF",  # blue
    "M": "#FF00FF",  # fuchsia
    "C": "#00FFFF",  # aqua
    "w": "#FFFFFF",  # white
}


class Canvas:
    """A grid of palette characters with the drawing primitives the pictures need."""

    def __init__(self, width, height, fill=TRANSPARENT):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def copy(self):
        other = Canvas(self.width, self.height)
        other.px = [row[:] for row in self.px]
        return other

    def get(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.px[y][x]
        return TRANSPARENT

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def fill_rect(self, x0, y0, x1, y1, c):
        """Fills the rectangle with both corners included."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        """Outlines the rectangle with both corners included."""
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        """Bresenham line; width > 1 stamps a square brush along it."""
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        lo = -((width - 1) // 2)
        hi = width // 2
        while True:
            for oy in range(lo, hi + 1):
                for ox in range(lo, hi + 1):
                    self.set(x0 + ox, y0 + oy, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def dotted_line(self, x0, y0, x1, y1, c, on=1, off=1):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            if i % (on + off) < on:
                t = i / n if n else 0
                self.set(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def ellipse(self, cx, cy, rx, ry, c):
        """Fills the pixels whose centres lie inside the ellipse (centre may be fractional)."""
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def ring(self, cx, cy, r_out, r_in, c):
        for y in range(int(cy - r_out) - 1, int(cy + r_out) + 2):
            for x in range(int(cx - r_out) - 1, int(cx + r_out) + 2):
                d = math.hypot(x - cx, y - cy)
                if r_in < d <= r_out:
                    self.set(x, y, c)

    def arc(self, cx, cy, r, a0, a1, c, width=1.0):
        """A ring segment from angle a0 to a1 in degrees (0 = right, counter-clockwise)."""
        for y in range(int(cy - r) - 2, int(cy + r) + 3):
            for x in range(int(cx - r) - 2, int(cx + r) + 3):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) <= width / 2:
                    a = math.degrees(math.atan2(cy - y, x - cx)) % 360
                    lo, hi = a0 % 360, a1 % 360
                    inside = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
                    if inside:
                        self.set(x, y, c)

    def polygon(self, points, c):
        """Fills a polygon by testing pixel centres (even-odd rule)."""
        ys = [p[1] for p in points]
        xs = [p[0] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            for x in range(int(min(xs)), int(max(xs)) + 1):
                if _inside(points, x, y):
                    self.set(x, y, c)

    def round_rect(self, x0, y0, x1, y1, r, c):
        """Fills a rectangle with rounded corners of radius r."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                cx = min(max(x, x0 + r), x1 - r)
                cy = min(max(y, y0 + r), y1 - r)
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.5:
                    self.set(x, y, c)

    def outline(self, c, diagonal=False):
        """Puts colour c on every transparent pixel that touches a drawn pixel."""
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        marks = []
        for y in range(self.height):
            for x in range(self.width):
                if self.px[y][x] == TRANSPARENT and any(
                        self.get(x + dx, y + dy) not in (TRANSPARENT, c) for dx, dy in steps):
                    marks.append((x, y))
        for x, y in marks:
            self.px[y][x] = c

    def recolour(self, mapping, x0=0, y0=0, x1=None, y1=None):
        x1 = self.width - 1 if x1 is None else x1
        y1 = self.height - 1 if y1 is None else y1
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if self.px[y][x] in mapping:
                    self.px[y][x] = mapping[self.px[y][x]]

    def blit(self, other, x, y):
        """Copies every drawn pixel of another canvas with its top-left corner at (x, y)."""
        for oy in range(other.height):
            for ox in range(other.width):
                if other.px[oy][ox] != TRANSPARENT:
                    self.set(x + ox, y + oy, other.px[oy][ox])

    def art(self, x, y, rows, mapping=None):
        """Copies hand-placed pixels; '.' and ' ' leave the canvas as it is."""
        for oy, row in enumerate(rows):
            for ox, ch in enumerate(row):
                if ch in ". ":
                    continue
                self.set(x + ox, y + oy, mapping.get(ch, ch) if mapping else ch)

    def text(self, x, y, s, c, font=None, scale=1, spacing=1):
        font = font or FONT_5X8
        for ch in s:
            glyph = font.get(ch, font["?"])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        self.fill_rect(x + gx * scale, y + gy * scale,
                                       x + gx * scale + scale - 1, y + gy * scale + scale - 1, c)
            x += (len(glyph[0]) + spacing) * scale
        return x

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for oy in range(h):
            for ox in range(w):
                out.px[oy][ox] = self.get(x + ox, y + oy)
        return out

    def rotated_ccw(self):
        out = Canvas(self.height, self.width)
        for y in range(self.height):
            for x in range(self.width):
                out.px[self.width - 1 - x][y] = self.px[y][x]
        return out

    def scaled(self, k):
        """Enlarges every pixel to a k x k block."""
        out = Canvas(self.width * k, self.height * k)
        for y in range(out.height):
            for x in range(out.width):
                out.px[y][x] = self.px[y // k][x // k]
        return out

    def mirrored(self):
        out = Canvas(self.width, self.height)
        out.px = [row[::-1] for row in self.px]
        return out


def _inside(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if x < xc:
                inside = not inside
    return inside


def text_width(s, font=None, scale=1, spacing=1):
    font = font or FONT_5X8
    return sum((len(font.get(ch, font["?"])[0]) + spacing) * scale for ch in s) - spacing * scale


# ---------------------------------------------------------------------------------------------
# Fonts. FONT_5X8: 5 x 8 cells, capitals and small letters on rows 0 to 6, descenders on row 7.

def _font(table):
    return {ch: rows.split() for ch, rows in table.items()}


FONT_5X8 = _font({
    "A": ".###. #...# #...# ##### #...# #...# #...# .....",
    "B": "####. #...# #...# ####. #...# #...# ####. .....",
    "C": ".###. #...# #.... #.... #.... #...# .###. .....",
    "D": "####. #...# #...# #...# #...# #...# ####. .....",
    "E": "##### #.... #.... ####. #.... #.... ##### .....",
    "F": "##### #.... #.... ####. #.... #.... #.... .....",
    "G": ".###. #...# #.... #.### #...# #...# .#### .....",
    "H": "#...# #...# #...# ##### #...# #...# #...# .....",
    "I": ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....",
    "J": "..### ...#. ...#. ...#. ...#. #..#. .##.. .....",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...# .....",
    "L": "#.... #.... #.... #.... #.... #.... ##### .....",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...# .....",
    "N": "#...# #...# ##..# #.#.# #..## #...# #...# .....",
    "O": ".###. #...# #...# #...# #...# #...# .###. .....",
    "P": "####. #...# #...# ####. #.... #.... #.... .....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.# .....",
    "R": "####. #...# #...# ####. #.#.. #..#. #...# .....",
    "S": ".#### #.... #.... .###. ....# ....# ####. .....",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .....",
    "U": "#...# #...# #...# #...# #...# #...# .###. .....",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#.. .....",
    "W": "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. .....",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...# .....",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. .....",
    "Z": "##### ....# ...#. ..#.. .#... #.... ##### .....",
    "a": "..... ..... .###. ....# .#### #...# .#### .....",
    "b": "#.... #.... ####. #...# #...# #...# ####. .....",
    "c": "..... ..... .###. #.... #.... #...# .###. .....",
    "d": "....# ....# .#### #...# #...# #...# .#### .....",
    "e": "..... ..... .###. #...# ##### #.... .###. .....",
    "f": "..##. .#..# .#... ###.. .#... .#... .#... .....",
    "g": "..... ..... .#### #...# #...# .#### ....# .###.",
    "h": "#.... #.... #.##. ##..# #...# #...# #...# .....",
    "i": "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. .....",
    "j": "...#. ..... ..##. ...#. ...#. ...#. #..#. .##..",
    "k": "#.... #.... #..#. #.#.. ##... #.#.. #..#. .....",
    "l": ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. .....",
    "m": "..... ..... ##.#. #.#.# #.#.# #...# #...# .....",
    "n": "..... ..... #.##. ##..# #...# #...# #...# .....",
    "o": "..... ..... .###. #...# #...# #...# .###. .....",
    "p": "..... ..... ####. #...# #...# ####. #.... #....",
    "q": "..... ..... .#### #...# #...# .#### ....# ....#",
    "r": "..... ..... #.##. ##..# #.... #.... #.... .....",
    "s": "..... ..... .#### #.... .###. ....# ####. .....",
    "t": ".#... .#... ###.. .#... .#... .#..# ..##. .....",
    "u": "..... ..... #...# #...# #...# #..## .##.# .....",
    "ü": ".#.#. ..... #...# #...# #...# #..## .##.# .....",
    "v": "..... ..... #...# #...# #...# .#.#. ..#.. .....",
    "w": "..... ..... #...# #...# #.#.# #.#.# .#.#. .....",
    "x": "..... ..... #...# .#.#. ..#.. .#.#. #...# .....",
    "y": "..... ..... #...# #...# #...# .#### ....# .###.",
    "z": "..... ..... ##### ...#. ..#.. .#... ##### .....",
    "0": ".###. #...# #..## #.#.# ##..# #...# .###. .....",
    "1": "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. .....",
    "2": ".###. #...# ....# ...#. ..#.. .#... ##### .....",
    "3": "####. ....# ....# .###. ....# ....# ####. .....",
    "4": "...#. ..##. .#.#. #..#. ##### ...#. ...#. .....",
    "5": "##### #.... ####. ....# ....# #...# .###. .....",
    "6": ".###. #.... #.... ####. #...# #...# .###. .....",
    "7": "##### ....# ...#. ..#.. .#... .#... .#... .....",
    "8": ".###. #...# #...# .###. #...# #...# .###. .....",
    "9": ".###. #...# #...# .#### ....# ....# .###. .....",
    " ": "..... ..... ..... ..... ..... ..... ..... .....",
    ".": "..... ..... ..... ..... ..... .##.. .##.. .....",
    ",": "..... ..... ..... ..... ..... .##.. ..#.. .#...",
    ":": "..... .##.. .##.. ..... .##.. .##.. ..... .....",
    "-": "..... ..... ..... .###. ..... ..... ..... .....",
    "/": "....# ....# ...#. ..#.. .#... #.... #.... .....",
    ">": "#.... .#... ..#.. ...#. ..#.. .#... #.... .....",
    "_": "..... ..... ..... ..... ..... ..... ##### .....",
    "?": ".###. #...# ....# ...#. ..#.. ..... ..#.. .....",
})

# FONT_BOLD: 5 x 9 capitals with two-pixel strokes, for the word on the "EMPTY" icon.
FONT_BOLD = _font({
    "L": "##... ##... ##... ##... ##... ##... ##... ##### #####",
    "E": "##### ##### ##... ##... ####. ##... ##... ##### #####",
    "R": "####. ##.## ##.## ##.## ####. ###.. ##.#. ##.## ##.##",
    "?": "##### ##### ##### ##### ##### ##### ##### ##### #####",
})

# FONT_3X5: tiny capitals and digits for labels on the larger pictures.
FONT_3X5 = _font({
    "A": ".#. #.# ### #.# #.#", "C": "### #.. #.. #.. ###", "D": "##. #.# #.# #.# ##.",
    "E": "### #.. ##. #.. ###", "H": "#.# #.# ### #.# #.#", "M": "#.# ### ### #.# #.#",
    "O": "### #.# #.# #.# ###", "R": "##. #.# ##. #.# #.#", "S": "### #.. ### ..# ###",
    "T": "### .#. .#. .#. .#.", "X": "#.# #.# .#. #.# #.#", "?": "### ..# .#. ... .#.",
    " ": "... ... ... ... ...", ">": "#.. .#. ..# .#. #..",
})


# ---------------------------------------------------------------------------------------------
# Output

def write_xpm(canvas, path, name, hotspot=None):
    used = sorted({c for row in canvas.px for c in row}, key=lambda c: (c != TRANSPARENT, c))
    opaque = [c for c in used if c != TRANSPARENT]
    if len(used) > 16:
        sys.exit(f"{path}: {len(used)} colours, at most 16 allowed")
    ident = "".join(ch if ch.isalnum() else "_" for ch in name.lower())
    if ident[0].isdigit():
        ident = "picture_" + ident
    header = f"{canvas.width} {canvas.height} {len(used)} 1"
    if hotspot:
        header += f" {hotspot[0]} {hotspot[1]}"
    lines = ["/* XPM */", f"static const char *const {ident}_xpm[] = {{",
             f'"{header}",']
    if TRANSPARENT in used:
        lines.append(f'"{TRANSPARENT} c None",')
    for c in opaque:
        lines.append(f'"{c} c {PALETTE[c]}",')
    rows = ['"' + "".join(row) + '"' for row in canvas.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def write_png(canvas, path, scale=1):
    """Writes an RGBA PNG, each pixel enlarged to scale x scale."""
    raw = bytearray()
    for row in canvas.px:
        line = bytearray([0])
        for c in row:
            if c == TRANSPARENT:
                rgba = (0, 0, 0, 0)
            else:
                v = PALETTE[c]
                rgba = (int(v[1:3], 16), int(v[3:5], 16), int(v[5:7], 16), 255)
            line += bytes(rgba) * scale
        for _ in range(scale):
            raw += line

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    w, h = canvas.width * scale, canvas.height * scale
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------------------------
# Parts shared by several pictures

def draw_modem(c, x, y, w, h, depth, leds, label=True, k=1):
    """An external desktop modem seen slightly from above: front face w x h with its top-left
    corner at (x, y), the top and right side going back by depth pixels, a row of lights."""
    top = Canvas(c.width, c.height)
    top.polygon([(x, y), (x + w, y), (x + w + depth, y - depth), (x + depth, y - depth)], "w")
    top.polygon([(x + w, y), (x + w + depth, y - depth), (x + w + depth, y + h - depth),
                 (x + w, y + h)], "d")
    top.fill_rect(x, y, x + w - 1, y + h - 1, "s")
    # vents on the top face
    for i in range(3):
        vx = x + depth + 3 + i * 3
        top.line(vx, y - depth + 2, vx - depth + 3, y - 1, "s")
    top.outline("k")
    c.blit(top, 0, 0)
    # edge between front and top, and the base line
    c.hline(x, x + w - 1, y, "k")
    c.vline(x + w, y, y + h - 1, "k")
    if label and h >= 12:
        c.text(x + 2 * k, y + 2 * k, "MODEM", "n", font=FONT_3X5, scale=k)
    ly = y + h - 4 * k
    for i, colour in enumerate(leds):
        lx = x + 2 * k + i * 4 * k
        c.fill_rect(lx, ly, lx + 2 * k - 1, ly + 2 * k - 1, colour)


def draw_pen(c, tip, tail, body="B", width=4):
    """A fountain pen from its tail down to the nib at tip."""
    pen = Canvas(c.width, c.height)
    tx, ty = tip
    ex, ey = tail
    length = math.hypot(ex - tx, ey - ty)
    ux, uy = (ex - tx) / length, (ey - ty) / length
    nib_end = (tx + ux * 5, ty + uy * 5)
    cap_start = (tx + ux * (length - 6), ty + uy * (length - 6))
    pen.line(nib_end[0], nib_end[1], ex, ey, body, width=width)
    pen.line(cap_start[0], cap_start[1], ex, ey, "n", width=width)
    # the nib: a wedge from the barrel to the tip
    px_, py_ = -uy, ux
    half = width / 2
    pen.polygon([(tx, ty), (nib_end[0] + px_ * half, nib_end[1] + py_ * half),
                 (nib_end[0] - px_ * half, nib_end[1] - py_ * half)], "Y")
    pen.set(tx, ty, "k")
    pen.outline("k")
    c.blit(pen, 0, 0)


def phone_base():
    """The body of a desk telephone with its dial; shared by ICON_1 and ICON_2 so that the
    two pictures agree pixel for pixel below the cradle."""
    b = Canvas(32, 32)
    b.polygon([(7, 14.5), (24, 14.5), (29.5, 29.5), (1.5, 29.5)], "R")
    b.polygon([(24, 14.5), (29.5, 29.5), (26, 29.5), (22, 16)], "r")   # shaded right side
    b.hline(5, 26, 28, "r")
    b.disc(15.5, 22, 5.2, "s")
    b.disc(15.5, 22, 2.2, "w")
    for a in range(0, 360, 40):
        if 200 < a < 320:
            continue
        b.set(15.5 + 3.6 * math.cos(math.radians(a)), 22 - 3.6 * math.sin(math.radians(a)), "k")
    b.set(19, 25, "k")  # finger stop
    # cradle prongs
    b.fill_rect(7, 12, 9, 14, "s")
    b.fill_rect(22, 12, 24, 14, "s")
    b.outline("k")
    return b


def handset(points_from, points_to, r=3.6):
    """A telephone handset from the mouthpiece centre to the earpiece centre."""
    h = Canvas(32, 32)
    (x0, y0), (x1, y1) = points_from, points_to
    h.line(x0, y0, x1, y1, "R", width=3)
    h.disc(x0, y0, r, "R")
    h.disc(x1, y1, r, "R")
    h.outline("k")
    return h


def coiled_cord(c, points, amplitude=1.3, period=3.0):
    """A curly telephone cord along a list of points: a continuous wavy black stroke."""
    trail = []
    travelled = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = max(1, int(math.hypot(x1 - x0, y1 - y0) * 2))
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        for i in range(n):
            t = i / n
            off = amplitude * math.sin(2 * math.pi * (travelled + t * length) / period)
            trail.append((x0 + (x1 - x0) * t + nx * off, y0 + (y1 - y0) * t + ny * off))
        travelled += length
    trail.append(points[-1])
    for (x0, y0), (x1, y1) in zip(trail, trail[1:]):
        c.line(x0, y0, x1, y1, "k")


# ---------------------------------------------------------------------------------------------
# Main window: hook indicator, modem, connection lamp, status strip

def icon_1():
    """Line on hook: the whole telephone with the handset in its cradle."""
    c = phone_base()
    c.blit(handset((6.5, 9), (24.5, 9), r=3.6), 0, 0)
    coiled_cord(c, [(3, 12), (2, 16), (3.5, 19)])
    return c


def hook_off_pair():
    """ICON_3 (upper half) and ICON_2 (lower half) of the off-hook picture. They are drawn on
    one 32 x 62 canvas because the program puts ICON_2 30 pixels below ICON_3."""
    tall = Canvas(32, 62)
    lifted = handset((8, 18), (23, 7), r=3.8)
    tall.blit(lifted, 0, 0)
    # motion marks beside the lifted handset
    tall.line(27, 14, 29, 12, "d")
    tall.line(26, 18, 29, 17, "d")
    tall.line(3, 8, 5, 10, "d")
    base = phone_base()
    tall.blit(base, 0, 30)
    coiled_cord(tall, [(6, 22), (4, 30), (4, 40), (3.5, 49)])
    upper = tall.crop(0, 0, 32, 32)
    lower = tall.crop(0, 30, 32, 32)
    return upper, lower


def modem_set():
    """MODEM_1 to MODEM_4. The program draws the upper part (MODEM_1) at H - 125 and the lower
    part (MODEM_4) at H - 95 and clears y H - 120 to H - 90 between draws, so the modem is
    drawn on one tall canvas inside that band; rows above and below stay transparent.
    MODEM_2 and MODEM_3 are the upper part with the send or the receive light on."""
    parts = {}
    for name, leds in (("MODEM_1", "Gttg"), ("MODEM_2", "GYtg"), ("MODEM_3", "GtYg")):
        tall = Canvas(32, 62)
        draw_modem(tall, 1, 15, 25, 17, 5, leds)
        # feet
        tall.fill_rect(3, 32, 6, 33, "k")
        tall.fill_rect(20, 32, 23, 33, "k")
        parts[name] = tall.crop(0, 0, 32, 32)
        if name == "MODEM_1":
            parts["MODEM_4"] = tall.crop(0, 30, 32, 32)
    return parts


def lamp(disc, shine, state):
    """Connection lamp: a round lamp with a plug and a socket, joined or apart."""
    c = Canvas(32, 32)
    c.disc(15.5, 15.5, 15.2, "k")
    c.disc(15.5, 15.5, 14.0, disc)
    c.arc(15.5, 15.5, 11.5, 100, 170, shine, width=2.0)
    parts = Canvas(32, 32)
    if state == "apart":
        plug_x, socket_x = 3, 22
    else:
        plug_x, socket_x = 7, 16
    # plug body with grip ridges and its two pins, then the socket, which hides the pins
    # when the plug is in
    parts.fill_rect(plug_x, 12, plug_x + 5, 19, "w")
    parts.fill_rect(plug_x + 6, 13, plug_x + 9, 14, "s")
    parts.fill_rect(plug_x + 6, 17, plug_x + 9, 18, "s")
    parts.fill_rect(socket_x, 11, socket_x + 6, 20, "w")
    parts.outline("k")
    parts.vline(plug_x + 1, 13, 18, "d")
    parts.vline(plug_x + 3, 13, 18, "d")
    parts.fill_rect(socket_x, 13, socket_x + 1, 14, "k")
    parts.fill_rect(socket_x, 17, socket_x + 1, 18, "k")
    c.blit(parts, 0, 0)
    c.line(1, 16, plug_x - 1, 16, "k", width=2)
    c.line(socket_x + 8, 16, 30, 16, "k", width=2)
    if state == "apart":
        c.line(plug_x + 12, 12, socket_x - 3, 19, "R", width=2)
        c.line(plug_x + 12, 19, socket_x - 3, 12, "R", width=2)
    if state == "flash":
        for a in (60, 90, 120, 240, 270, 300):
            r0, r1 = 8.5, 12.5
            ca, sa = math.cos(math.radians(a)), -math.sin(math.radians(a))
            c.line(15.5 + ca * r0, 15.5 + sa * r0, 15.5 + ca * r1, 15.5 + sa * r1, "w")
    return c


def bitmap_2():
    """Background of the status strip, 64 x 20. The program keeps columns 0 to 4 and 59 to 63
    as the ends and stretches columns 6 to 25 over the rest of the width."""
    c = Canvas(64, 20, "s")
    c.hline(0, 63, 0, "d")
    c.hline(0, 63, 1, "w")
    c.hline(0, 63, 18, "d")
    c.hline(0, 63, 19, "k")
    c.vline(0, 1, 18, "w")
    c.vline(63, 1, 18, "d")
    c.vline(62, 2, 18, "d")
    # size grip in the right end
    for i in range(3):
        c.line(59 + i * 1, 17, 62, 14 + i * 1, "d" if i % 2 == 0 else "w")
    return c


def bitmap_1():
    """Separator between two fields of the status strip, 10 x 20."""
    c = Canvas(10, 20, "s")
    c.hline(0, 9, 0, "d")
    c.hline(0, 9, 1, "w")
    c.hline(0, 9, 18, "d")
    c.hline(0, 9, 19, "k")
    c.vline(4, 2, 17, "d")
    c.vline(5, 2, 17, "w")
    return c


# ---------------------------------------------------------------------------------------------
# Script statements: drawn on the white statement box of the editor and the palette

def delay_icon():
    """DELAY: a stopwatch with the elapsed time marked on its face."""
    c = Canvas(32, 32)
    cx, cy = 15.5, 18.0
    # crown and the side button
    c.fill_rect(13, 1, 18, 3, "s")
    c.fill_rect(14, 4, 17, 5, "d")
    c.polygon([(24, 6), (27, 9), (25, 11), (22, 8)], "s")
    c.outline("k")
    c.disc(cx, cy, 13.0, "k")
    c.disc(cx, cy, 11.8, "s")
    c.arc(cx, cy, 10.8, 100, 200, "w", width=1.2)
    c.disc(cx, cy, 9.8, "k")
    c.disc(cx, cy, 9.0, "w")
    # elapsed time: a sector from twelve to two o'clock
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - cx, y - cy)
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            if d <= 8.2 and 30 <= a <= 90:
                c.set(x, y, "Y")
    for i in range(12):
        a = math.radians(90 - i * 30)
        r0 = 6.6 if i % 3 == 0 else 7.6
        c.line(cx + r0 * math.cos(a), cy - r0 * math.sin(a),
               cx + 8.2 * math.cos(a), cy - 8.2 * math.sin(a), "k")
    a = math.radians(30)
    c.line(cx, cy, cx + 7.5 * math.cos(a), cy - 7.5 * math.sin(a), "R", width=2)
    c.line(cx, cy, cx, cy - 6, "k")
    c.fill_rect(15, 17, 16, 18, "k")
    return c


def book(c, pen=True):
    """An open book with written lines, and a pen writing on the right-hand page."""
    b = Canvas(32, 32)
    b.polygon([(0.5, 10), (15.5, 12), (31.5, 10), (31.5, 28), (15.5, 30), (0.5, 28)], "n")
    b.polygon([(1.5, 7.5), (7.5, 5.5), (15.5, 8.5), (15.5, 27.5), (7.5, 24.5), (1.5, 26.5)], "w")
    b.polygon([(16.5, 8.5), (24.5, 5.5), (30.5, 7.5), (30.5, 26.5), (24.5, 24.5), (16.5, 27.5)], "w")
    b.outline("k")
    c.blit(b, 0, 0)
    c.vline(15, 8, 28, "k")
    c.vline(16, 8, 28, "d")
    # lines of text that follow the curve of the pages
    for i in range(5):
        y = 10 + i * 3
        c.line(3, y, 7, y - 2, "d")
        c.line(8, y - 2, 13, y, "d")
        if i < 3:
            c.line(18, y, 23, y - 2, "d")
            c.line(24, y - 2, 28, y, "d")
    if pen:
        draw_pen(c, (20, 22), (30, 6), body="B", width=3)


def startlog_icon():
    """STARTLOG: an open book with a pen."""
    c = Canvas(32, 32)
    book(c)
    return c


def stoplog_icon():
    """STOPLOG: the same book crossed out in red."""
    c = Canvas(32, 32)
    book(c)
    c.line(3, 4, 28, 28, "R", width=3)
    c.line(28, 4, 3, 28, "R", width=3)
    return c


def small_modem(c, leds):
    draw_modem(c, 1, 19, 24, 11, 5, leds, label=False)
    c.fill_rect(3, 30, 5, 31, "k")
    c.fill_rect(19, 30, 21, 31, "k")
    # the slot of the front panel
    c.hline(3, 21, 22, "d")


def waitfor_icon():
    """WAITFOR: a modem under a magnifying glass that enlarges its front and lights."""
    c = Canvas(32, 32)
    small_modem(c, "GYtg")
    cx, cy, r = 12.5, 16.5, 8.5
    glass = Canvas(32, 32)
    glass.disc(cx, cy, r, "w")
    # what the lens shows: the top edge of the front panel and two lights, twice as large
    glass.fill_rect(0, 17, 31, 31, "s")
    glass.hline(0, 31, 16, "k")
    glass.hline(0, 31, 17, "k")
    glass.fill_rect(6, 21, 9, 24, "G")
    glass.fill_rect(14, 21, 17, 24, "Y")
    glass.hline(5, 20, 19, "d")
    for y in range(32):
        for x in range(32):
            if math.hypot(x - cx, y - cy) > r - 0.5:
                glass.px[y][x] = TRANSPARENT
    c.blit(glass, 0, 0)
    c.arc(cx, cy, 6.0, 105, 165, "C", width=1.6)
    c.ring(cx, cy, r + 1.3, r - 0.6, "k")
    c.line(19, 23, 23, 27, "k", width=3)
    c.line(22, 26, 29, 31, "k", width=4)
    c.line(23, 27, 28, 30, "r", width=2)
    return c


def putstr_icon():
    """PUTSTR: a modem with a pen that writes onto it."""
    c = Canvas(32, 32)
    small_modem(c, "GYtg")
    # a line of writing leaving the pen
    c.line(3, 12, 6, 9, "n")
    c.line(6, 9, 8, 12, "n")
    c.line(8, 12, 11, 9, "n")
    c.line(11, 9, 13, 12, "n")
    draw_pen(c, (14, 14), (29, 1), body="B", width=4)
    return c


def empty_icon():
    """EMPTY: the word LEER in an empty, dashed frame."""
    c = Canvas(32, 32)
    for x in range(2, 30):
        if x % 4 < 2:
            c.set(x, 2, "d")
            c.set(x, 29, "d")
    for y in range(2, 30):
        if y % 4 < 2:
            c.set(2, y, "d")
            c.set(29, y, "d")
    w = text_width("LEER", FONT_BOLD)
    c.text((32 - w) // 2, 11, "LEER", "k", font=FONT_BOLD)
    return c


def stroke_mark(strokes, dark, light):
    """A 16 x 16 mark of broad strokes in `dark` with a thin `light` line down each."""
    c = Canvas(16, 16)
    for width, colour in ((3, dark), (1, light)):
        for x0, y0, x1, y1 in strokes:
            c.line(x0, y0, x1, y1, colour, width=width)
    c.outline("k")
    return c


def check_mark():
    """CHECK: the green tick on the dialogs' OK button."""
    return stroke_mark([(2, 8, 6, 12), (6, 12, 13, 3)], "g", "G")


def cross_mark():
    """CROSS: the red cross on the dialogs' Cancel button."""
    return stroke_mark([(3, 3, 12, 12), (12, 3, 3, 12)], "r", "R")


def pointing_hand():
    """A white-gloved hand pointing right, with a grey cuff."""
    c = Canvas(32, 32)
    c.round_rect(15, 10, 30, 14, 2, "w")       # index finger
    c.round_rect(6, 9, 19, 23, 3, "w")         # back of the hand
    for y0 in (14, 17, 20):                    # the three curled fingers
        c.round_rect(14, y0, 21, y0 + 3, 1, "w")
    c.round_rect(9, 7, 18, 10, 1, "w")         # thumb over the fingers
    c.fill_rect(1, 10, 5, 22, "s")             # cuff
    c.outline("k")
    c.vline(5, 10, 22, "k")
    c.hline(10, 16, 11, "k")                   # thumb edge
    for y0 in (14, 17, 20):
        c.hline(15, 20, y0, "k")
    c.vline(2, 11, 21, "w")
    c.vline(4, 11, 21, "d")
    return c


def pointto_icon():
    """POINTTO: the hand beside the running statement, pointing right."""
    return pointing_hand()


def hand_cursor():
    """HAND: the palette's cursor, the same hand pointing up; the fingertip is the hot spot."""
    return pointing_hand().rotated_ccw()


# ---------------------------------------------------------------------------------------------
# The program: its icon and the start-up picture

def application_icon(size=32):
    """A terminal screen with a red handset in front: the program's icon at 32 or 48 pixels."""
    k = size / 32.0

    def s(v):
        return int(round(v * k))

    c = Canvas(size, size)
    mon = Canvas(size, size)
    mon.round_rect(s(1), s(2), s(26), s(21), max(1, s(2)), "s")
    mon.fill_rect(s(10), s(22), s(17), s(23), "d")
    mon.fill_rect(s(6), s(24), s(21), s(25), "s")
    mon.outline("k")
    c.blit(mon, 0, 0)
    c.fill_rect(s(4), s(5), s(23), s(18), "n")
    c.rect(s(4) - 1, s(5) - 1, s(23) + 1, s(18) + 1, "k")
    c.hline(s(2), s(25), s(21) - max(1, s(1)), "d")
    # text on the screen: a prompt and a few lines
    c.text(s(5) + 1, s(6) + 1, ">", "G", font=FONT_3X5, scale=max(1, s(1)))
    c.hline(s(9), s(19), s(7) + 1, "G")
    c.hline(s(6), s(16), s(11), "C")
    c.hline(s(6), s(20), s(14), "C")
    c.fill_rect(s(17), s(14) - 1, s(18), s(14), "w")
    hs = Canvas(size, size)
    hs.line(s(15), s(27), s(27), s(17), "R", width=max(3, s(3)))
    hs.disc(s(15), s(27), 3.8 * k, "R")
    hs.disc(s(27), s(17), 3.8 * k, "R")
    hs.outline("k")
    c.blit(hs, 0, 0)
    c.line(s(24), s(20), s(27), s(17), "w")
    return c


def raised_title(c, x, y, s, scale):
    """Big yellow letters with a light upper edge, a dark lower edge and a black shadow."""
    t = Canvas(c.width, c.height)
    for dx in range(3):          # thicken the strokes: the small font is one pixel wide
        for dy in range(2):
            t.text(x + dx, y + dy, s, "Y", scale=scale)
    shadow = Canvas(c.width, c.height)
    for yy in range(t.height):
        for xx in range(t.width):
            if t.px[yy][xx] != TRANSPARENT:
                shadow.set(xx + 2, yy + 2, "k")
    c.blit(shadow, 0, 0)
    shaded = t.copy()
    for yy in range(t.height):
        for xx in range(t.width):
            if t.px[yy][xx] == TRANSPARENT:
                continue
            if t.get(xx, yy - 1) == TRANSPARENT or t.get(xx - 1, yy) == TRANSPARENT:
                shaded.px[yy][xx] = "w"
            elif t.get(xx, yy + 1) == TRANSPARENT or t.get(xx + 1, yy) == TRANSPARENT:
                shaded.px[yy][xx] = "o"
    c.blit(shaded, 0, 0)


def startup_picture():
    """1234: the start-up picture, 215 x 219 - the program's name over a terminal, a modem
    and a telephone sending to the world."""
    W, H = 215, 219
    c = Canvas(W, H, "n")
    # raised frame
    c.rect(0, 0, W - 1, H - 1, "k")
    c.hline(1, W - 2, 1, "w")
    c.vline(1, 1, H - 2, "w")
    c.hline(1, W - 2, H - 2, "d")
    c.vline(W - 2, 1, H - 2, "d")
    c.rect(2, 2, W - 3, H - 3, "s")
    c.rect(3, 3, W - 4, H - 4, "k")

    title = "Korvane"
    tw = text_width(title, scale=4)
    raised_title(c, (W - tw - 2) // 2, 12, title, 4)
    sub = "Datenfernübertragung"
    c.text((W - text_width(sub)) // 2, 49, sub, "w")
    c.hline(14, W - 15, 62, "t")
    c.hline(14, W - 15, 63, "C")

    # the terminal: monitor and keyboard
    mon = Canvas(W, H)
    mon.round_rect(12, 73, 102, 141, 5, "s")
    mon.fill_rect(46, 142, 68, 147, "d")
    mon.fill_rect(36, 148, 78, 150, "s")
    mon.outline("k")
    c.blit(mon, 0, 0)
    c.hline(16, 98, 138, "d")
    c.vline(99, 77, 137, "d")
    c.fill_rect(20, 80, 94, 131, "k")
    c.rect(19, 79, 95, 132, "d")
    c.text(24, 84, "ATDP 1234", "G")
    c.text(24, 95, "CONNECT", "G")
    c.text(24, 106, "login:", "C")
    c.fill_rect(61, 112, 65, 113, "w")
    c.fill_rect(92, 134, 94, 136, "G")       # power light
    kb = Canvas(W, H)
    kb.polygon([(12, 158.5), (100, 158.5), (106.5, 172.5), (6.5, 172.5)], "s")
    kb.outline("k")
    c.blit(kb, 0, 0)
    for row, (y, x0, x1) in enumerate(((161, 15, 98), (164, 13, 100), (167, 11, 102))):
        for x in range(x0, x1, 5):
            c.fill_rect(x, y, x + 3, y + 1, "d" if row != 2 or 30 < x < 80 else "w")
    c.fill_rect(34, 170, 78, 170, "d")       # space bar

    # modem with the telephone on it
    draw_modem(c, 116, 151, 70, 22, 10, "GYGtg", k=2)
    c.fill_rect(120, 174, 127, 175, "k")
    c.fill_rect(176, 174, 183, 175, "k")
    c.blit(icon_1().scaled(2), 122, 86)
    # cable from the terminal to the modem
    c.line(102, 120, 109, 120, "k", width=2)
    c.line(109, 120, 109, 162, "k", width=2)
    c.line(109, 162, 115, 162, "k", width=2)
    # the signal going out
    for r in (10, 17, 24):
        c.arc(178, 92, r, 15, 80, "C", width=2.0)

    foot = "Terminal - Skripte - XModem"
    c.text((W - text_width(foot)) // 2, 188, foot, "s")
    c.hline(14, W - 15, 182, "t")
    dots = "Verzeichnis - Protokoll"
    c.text((W - text_width(dots)) // 2, 200, dots, "s")
    return c


# ---------------------------------------------------------------------------------------------
# The list of pictures: resource name -> (file name, picture)

def pictures():
    upper, lower = hook_off_pair()
    result = {
        "ICON_1": icon_1(),
        "ICON_2": lower,
        "ICON_3": upper,
    }
    result.update(modem_set())
    result["CONNECT"] = lamp("g", "G", "joined")
    result["NOCONNECT"] = lamp("d", "s", "apart")
    result["CONNECTF"] = lamp("Y", "w", "flash")
    result["BITMAP_1"] = bitmap_1()
    result["BITMAP_2"] = bitmap_2()
    result["1234"] = startup_picture()
    result["APPLICATION"] = application_icon(32)
    result["DELAY"] = delay_icon()
    result["WAITFOR"] = waitfor_icon()
    result["PUTSTR"] = putstr_icon()
    result["STARTLOG"] = startlog_icon()
    result["STOPLOG"] = stoplog_icon()
    result["EMPTY"] = empty_icon()
    result["POINTTO"] = pointto_icon()
    result["HAND"] = hand_cursor()
    result["CHECK"] = check_mark()
    result["CROSS"] = cross_mark()
    return result


SIZES = {
    "ICON_1": (32, 32), "ICON_2": (32, 32), "ICON_3": (32, 32),
    "MODEM_1": (32, 32), "MODEM_2": (32, 32), "MODEM_3": (32, 32), "MODEM_4": (32, 32),
    "CONNECT": (32, 32), "NOCONNECT": (32, 32), "CONNECTF": (32, 32),
    "BITMAP_1": (10, 20), "BITMAP_2": (64, 20), "1234": (215, 219), "APPLICATION": (32, 32),
    "DELAY": (32, 32), "WAITFOR": (32, 32), "PUTSTR": (32, 32), "STARTLOG": (32, 32),
    "STOPLOG": (32, 32), "EMPTY": (32, 32), "POINTTO": (32, 32), "HAND": (32, 32),
    "CHECK": (16, 16), "CROSS": (16, 16),
}

def fingertip(pic):
    """The cursor's hot spot: the topmost drawn pixel, at the middle of its run."""
    for y, row in enumerate(pic.px):
        xs = [x for x, ch in enumerate(row) if ch != TRANSPARENT]
        if xs:
            return (xs[0] + xs[-1]) // 2, y
    return 0, 0


def file_name(name):
    return "startup_1234.xpm" if name == "1234" else name.lower() + ".xpm"


def check(pics):
    """The rules the main window relies on when it draws these pictures."""
    for name, pic in pics.items():
        if (pic.width, pic.height) != SIZES[name]:
            sys.exit(f"{name}: {pic.width} x {pic.height}, expected {SIZES[name]}")
    # ICON_1 and ICON_2 are drawn at the same place; below the hook area (rows 20 and on)
    # nothing clears between them, so those rows must agree.
    if pics["ICON_1"].px[20:] != pics["ICON_2"].px[20:]:
        sys.exit("ICON_1 and ICON_2 differ below row 20")
    # The flash is drawn over CONNECT without clearing, then CONNECT again over it.
    for y in range(32):
        for x in range(32):
            if pics["CONNECTF"].px[y][x] != TRANSPARENT and pics["CONNECT"].px[y][x] == TRANSPARENT:
                sys.exit(f"CONNECTF covers ({x}, {y}) where CONNECT is transparent")
    # The modem's band: MODEM_1 rows 0-4 and MODEM_4 rows 5-31 lie outside the cleared area.
    for name, rows in (("MODEM_1", range(0, 5)), ("MODEM_4", range(5, 32))):
        for y in rows:
            if any(ch != TRANSPARENT for ch in pics[name].px[y]):
                sys.exit(f"{name} draws on row {y}, outside the modem band")


def write_qrc(path):
    """The Qt resource file: every picture under its resource name below ":/pictures/"."""
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">',
             "  <!-- The program's pictures under their resource names: \":/pictures/ICON_1\" and so on."
             " Written by tools/draw_pictures.py. -->",
             '  <qresource prefix="/pictures">']
    for name in SIZES:
        lines.append(f'    <file alias="{name}">{file_name(name)}</file>')
    lines += ["  </qresource>", "</RCC>", ""]
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.dirname(here)
    pics = pictures()
    check(pics)
    for name, pic in pics.items():
        hotspot = fingertip(pic) if name == "HAND" else None
        write_xpm(pic, os.path.join(out, file_name(name)), name, hotspot)
    write_qrc(os.path.join(out, "korvane.qrc"))
    # the icon of the desktop entry
    desktop = application_icon(48)
    write_xpm(desktop, os.path.join(out, "korvane.xpm"), "korvane")
    write_png(desktop, os.path.join(out, "korvane.png"))
    print(f"wrote {len(pics)} pictures and the desktop icon to {out}; "
          f"HAND hot spot {fingertip(pics['HAND'])}")


if __name__ == "__main__":
    main()
