#!/usr/bin/env python3
"""Draws the board's pictures into content/art/ from the catalogue.

Every level of every chain is its own object (items.py and its drawings);
a chain without drawings there gets an emblem in its colour and shape with
its level as pips and a number. The characters' faces are faces.py's. The
board's overlays, cells and top-bar icons are drawn here. The screens' own pictures (buttons,
frames, the help hand, the loading screen) are screen.py's, drawn with Pillow.

    /usr/bin/python3 tools/art/make_art.py   # writes content/art/*.png (needs python3-pil)
"""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CATALOGUE = os.path.join(ROOT, "content", "catalogue")
ART = os.path.join(ROOT, "content", "art")
SS = 3  # samples per pixel side

# ------------------------------------------------------------- PNG output

def write_png(path, w, h, rgba):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(rgba[y * w * 4:(y + 1) * w * 4])
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)

# ------------------------------------------------------------ geometry
# Shapes are predicates on (x, y) in [-1, 1]², y up, with a bounding box.

class Shape:
    def __init__(self, fn, box=(-1, -1, 1, 1)):
        self.fn, self.box = fn, box
    def __call__(self, x, y):
        b = self.box
        return b[0] <= x <= b[2] and b[1] <= y <= b[3] and self.fn(x, y)
    def __sub__(self, other):
        return Shape(lambda x, y: self(x, y) and not other(x, y), self.box)
    def __or__(self, other):
        b = (min(self.box[0], other.box[0]), min(self.box[1], other.box[1]),
             max(self.box[2], other.box[2]), max(self.box[3], other.box[3]))
        return Shape(lambda x, y: self(x, y) or other(x, y), b)

def circle(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))

def ring(cx, cy, r, t):
    return circle(cx, cy, r) - circle(cx, cy, r - t)

def rrect(cx, cy, w, h, r=0.0):
    hw, hh = w / 2, h / 2
    def fn(x, y):
        dx, dy = abs(x - cx) - (hw - r), abs(y - cy) - (hh - r)
        if dx <= 0 or dy <= 0:
            return abs(x - cx) <= hw and abs(y - cy) <= hh
        return dx * dx + dy * dy <= r * r
    return Shape(fn, (cx - hw, cy - hh, cx + hw, cy + hh))

def poly(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    def fn(x, y):
        inside = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside
    return Shape(fn, (min(xs), min(ys), max(xs), max(ys)))

def star(cx, cy, n, r1, r2, turn=0.0):
    pts = []
    for i in range(2 * n):
        a = math.pi / 2 + turn + i * math.pi / n
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)

def regular(cx, cy, n, r, turn=0.0):
    return poly([(cx + r * math.cos(turn + 2 * math.pi * i / n), cy + r * math.sin(turn + 2 * math.pi * i / n))
                 for i in range(n)])

def bar(x0, y0, x1, y1, t):
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1
    ox, oy = -dy / n * t / 2, dx / n * t / 2
    return poly([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)])

# ------------------------------------------------------------- colour

def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))

def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))

WHITE, BLACK = (255, 255, 255), (0, 0, 0)

# -------------------------------------------------------------- raster

def render(w, h, layers):
    """layers: list of (Shape, (r, g, b), alpha) drawn in order."""
    out = bytearray(w * h * 4)
    n = SS * SS
    for py in range(h):
        for px in range(w):
            r = g = b = a = 0.0
            for sy in range(SS):
                y = 1 - 2 * (py + (sy + 0.5) / SS) / h
                for sx in range(SS):
                    x = -1 + 2 * (px + (sx + 0.5) / SS) / w
                    cr = cg = cb = ca = 0.0
                    for shape, col, alpha in layers:
                        if shape(x, y):
                            # "over" compositing, premultiplied
                            cr = col[0] * alpha + cr * (1 - alpha)
                            cg = col[1] * alpha + cg * (1 - alpha)
                            cb = col[2] * alpha + cb * (1 - alpha)
                            ca = alpha + ca * (1 - alpha)
                    r += cr; g += cg; b += cb; a += ca
            i = (py * w + px) * 4
            if a > 0:
                out[i] = min(255, int(r / a + 0.5))
                out[i + 1] = min(255, int(g / a + 0.5))
                out[i + 2] = min(255, int(b / a + 0.5))
            out[i + 3] = min(255, int(255 * a / n + 0.5))
    return out

# ------------------------------------------------------------- glyphs

FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11100", "10010", "10001", "10001", "10001", "10010", "11100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
}

def text_shape(s, cx, cy, height):
    cell = height / 7
    width = len(s) * 6 * cell - cell
    x0 = cx - width / 2
    parts = []
    for k, ch in enumerate(s):
        rows = FONT.get(ch.upper())
        if not rows:
            continue
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == "1":
                    x = x0 + (k * 6 + c) * cell
                    y = cy + height / 2 - (r + 1) * cell
                    parts.append((x, y, x + cell, y + cell))
    if not parts:
        return Shape(lambda x, y: False, (0, 0, 0, 0))
    box = (min(p[0] for p in parts), min(p[1] for p in parts), max(p[2] for p in parts), max(p[3] for p in parts))
    def fn(x, y):
        for p in parts:
            if p[0] <= x <= p[2] and p[1] <= y <= p[3]:
                return True
        return False
    return Shape(fn, box)

# -------------------------------------------------------- chain shapes

def chain_shape(kind, s, col):
    """Layers of the chain's emblem at size s (about 0.55 .. 0.8)."""
    dark, light = mix(col, BLACK, 0.35), mix(col, WHITE, 0.45)
    L = []
    if kind == "bag":
        L += [(ring(0, 0.25 * s, 0.35 * s, 0.1 * s), dark, 1), (rrect(0, -0.15 * s, 1.2 * s, 0.9 * s, 0.2 * s), col, 1),
              (rrect(0, 0.05 * s, 1.2 * s, 0.12 * s), dark, 1)]
    elif kind == "ring":
        L += [(bar(0.3 * s, -0.3 * s, 0.8 * s, -0.8 * s, 0.22 * s), dark, 1), (circle(-0.1 * s, 0.1 * s, 0.55 * s), light, 1),
              (ring(-0.1 * s, 0.1 * s, 0.62 * s, 0.16 * s), col, 1)]
    elif kind == "box":
        L += [(rrect(0, 0, 1.5 * s, 1.5 * s, 0.06 * s), col, 1), (rrect(0, 0, 1.5 * s, 1.5 * s) - rrect(0, 0, 1.2 * s, 1.2 * s), dark, 1),
              (bar(-0.6 * s, -0.6 * s, 0.6 * s, 0.6 * s, 0.18 * s), dark, 1), (bar(-0.6 * s, 0.6 * s, 0.6 * s, -0.6 * s, 0.18 * s), dark, 1)]
    elif kind == "shelf":
        L += [(rrect(0, 0, 1.3 * s, 1.5 * s, 0.05 * s), dark, 1), (rrect(0, 0, 1.1 * s, 1.3 * s), light, 1)]
        for yy in (-0.35, 0.15):
            L.append((rrect(0, yy * s, 1.1 * s, 0.1 * s), dark, 1))
        for i, xx in enumerate((-0.35, -0.15, 0.1, 0.3)):
            L.append((rrect(xx * s, 0.4 * s, 0.14 * s, 0.4 * s), col if i % 2 else mix(col, WHITE, 0.2), 1))
    elif kind == "book":
        L += [(rrect(0.05 * s, 0, 1.1 * s, 1.4 * s, 0.08 * s), col, 1), (rrect(-0.42 * s, 0, 0.2 * s, 1.4 * s), dark, 1),
              (rrect(0.12 * s, 0.3 * s, 0.6 * s, 0.12 * s), light, 1)]
    elif kind == "folder":
        L += [(poly([(-0.7 * s, 0.5 * s), (-0.2 * s, 0.5 * s), (-0.1 * s, 0.35 * s), (0.7 * s, 0.35 * s), (0.7 * s, -0.6 * s), (-0.7 * s, -0.6 * s)]), dark, 1),
              (rrect(0, -0.15 * s, 1.4 * s, 0.9 * s, 0.05 * s), col, 1), (rrect(0.1 * s, -0.1 * s, 0.7 * s, 0.1 * s), light, 1)]
    elif kind == "key":
        L += [(ring(-0.4 * s, 0.2 * s, 0.35 * s, 0.15 * s), col, 1), (bar(-0.1 * s, 0.05 * s, 0.75 * s, -0.5 * s, 0.16 * s), col, 1),
              (bar(0.45 * s, -0.3 * s, 0.6 * s, -0.1 * s, 0.14 * s), dark, 1), (bar(0.6 * s, -0.42 * s, 0.75 * s, -0.22 * s, 0.14 * s), dark, 1)]
    elif kind == "safe":
        L += [(rrect(0, 0, 1.5 * s, 1.5 * s, 0.12 * s), col, 1), (rrect(0, 0, 1.25 * s, 1.25 * s, 0.08 * s), dark, 1),
              (circle(0, 0, 0.38 * s), light, 1), (circle(0, 0, 0.12 * s), dark, 1), (bar(0, 0, 0.3 * s, 0.2 * s, 0.08 * s), dark, 1)]
    elif kind == "camera":
        L += [(rrect(-0.35 * s, 0.5 * s, 0.4 * s, 0.25 * s, 0.05 * s), dark, 1), (rrect(0, 0, 1.5 * s, 1.0 * s, 0.15 * s), col, 1),
              (circle(0.05 * s, -0.05 * s, 0.38 * s), dark, 1), (circle(0.05 * s, -0.05 * s, 0.25 * s), light, 1)]
    elif kind == "square":
        L += [(rrect(0, 0, 1.4 * s, 1.2 * s, 0.04 * s), WHITE, 1), (rrect(0, 0.05 * s, 1.2 * s, 0.9 * s), col, 1),
              (circle(0.3 * s, 0.25 * s, 0.15 * s), light, 1), (poly([(-0.6 * s, -0.4 * s), (-0.1 * s, 0.15 * s), (0.3 * s, -0.4 * s)]), dark, 1)]
    elif kind == "film":
        L += [(rrect(0, 0, 1.5 * s, 1.0 * s, 0.05 * s), col, 1), (rrect(0, 0, 1.0 * s, 0.55 * s), light, 1)]
        for i in range(5):
            xx = (-0.6 + 0.3 * i) * s
            L += [(rrect(xx, 0.4 * s, 0.14 * s, 0.1 * s), WHITE, 1), (rrect(xx, -0.4 * s, 0.14 * s, 0.1 * s), WHITE, 1)]
    elif kind == "tent":
        L += [(poly([(-0.8 * s, -0.6 * s), (0, 0.75 * s), (0.8 * s, -0.6 * s)]), col, 1),
              (poly([(-0.25 * s, -0.6 * s), (0, -0.05 * s), (0.25 * s, -0.6 * s)]), dark, 1), (bar(0, 0.75 * s, 0, 0.95 * s, 0.06 * s), dark, 1)]
    elif kind == "drop":
        L += [(bar(0, -0.45 * s, 0.05 * s, -0.95 * s, 0.04 * s), dark, 1), (poly([(-0.12 * s, -0.45 * s), (0, -0.3 * s), (0.12 * s, -0.45 * s)]), col, 1),
              (circle(0, 0.15 * s, 0.55 * s), col, 1), (circle(-0.18 * s, 0.35 * s, 0.12 * s), light, 1)]
    elif kind == "heart":
        L += [(circle(-0.3 * s, 0.2 * s, 0.38 * s) | circle(0.3 * s, 0.2 * s, 0.38 * s) | poly([(-0.66 * s, 0.08 * s), (0, -0.7 * s), (0.66 * s, 0.08 * s)]), col, 1),
              (circle(-0.35 * s, 0.3 * s, 0.1 * s), light, 1)]
    elif kind == "house":
        L += [(poly([(-0.85 * s, 0.1 * s), (0, 0.8 * s), (0.85 * s, 0.1 * s)]), dark, 1), (rrect(0, -0.3 * s, 1.2 * s, 0.85 * s), col, 1),
              (rrect(0, -0.45 * s, 0.3 * s, 0.55 * s), dark, 1), (rrect(0.38 * s, -0.2 * s, 0.25 * s, 0.25 * s), light, 1),
              (circle(-0.38 * s, -0.2 * s, 0.12 * s), light, 1)]
    elif kind == "circle":
        L += [(rrect(0, 0.62 * s, 0.25 * s, 0.18 * s), dark, 1), (circle(0, 0, 0.6 * s), col, 1),
              (rrect(0, 0, 1.2 * s, 0.14 * s), light, 1), (circle(-0.22 * s, 0.25 * s, 0.1 * s), WHITE, 0.7)]
    elif kind == "star6":
        L += [(star(0, 0, 8, 0.7 * s, 0.58 * s), col, 1)]
        for a in range(5):
            ang = a * 2 * math.pi / 5
            L.append((circle(0.3 * s * math.cos(ang), 0.3 * s * math.sin(ang), 0.08 * s), dark, 1))
    elif kind == "bolt":
        L += [(poly([(0.15 * s, 0.85 * s), (-0.5 * s, -0.05 * s), (-0.05 * s, -0.05 * s), (-0.2 * s, -0.85 * s),
                     (0.5 * s, 0.1 * s), (0.05 * s, 0.1 * s)]), col, 1)]
    elif kind == "hexagon":
        L += [(regular(0, 0, 6, 0.75 * s, math.pi / 6), col, 1), (regular(0, 0, 6, 0.55 * s, math.pi / 6), light, 1),
              (text_shape("XP", 0, 0, 0.42 * s), dark, 1)]
    elif kind == "star":
        L += [(star(0, 0, 5, 0.8 * s, 0.35 * s), col, 1), (star(0, 0, 5, 0.45 * s, 0.2 * s), light, 1)]
    elif kind == "diamond":
        L += [(poly([(0, -0.8 * s), (-0.7 * s, 0.2 * s), (-0.4 * s, 0.55 * s), (0.4 * s, 0.55 * s), (0.7 * s, 0.2 * s)]), col, 1),
              (poly([(0, -0.8 * s), (-0.25 * s, 0.2 * s), (0.25 * s, 0.2 * s)]), light, 1)]
    elif kind == "ticket":
        L += [(rrect(0, 0, 1.5 * s, 0.85 * s, 0.08 * s) - circle(-0.75 * s, 0, 0.16 * s) - circle(0.75 * s, 0, 0.16 * s), col, 1),
              (text_shape("T", 0, 0, 0.45 * s), light, 1)]
    elif kind == "ringbolt":
        L += [(ring(0, 0, 0.75 * s, 0.14 * s), col, 1), (poly([(0.1 * s, 0.55 * s), (-0.35 * s, -0.05 * s), (-0.03 * s, -0.05 * s),
                                                              (-0.12 * s, -0.55 * s), (0.35 * s, 0.08 * s), (0.04 * s, 0.08 * s)]), dark, 1)]
    elif kind == "card":
        L += [(rrect(0, 0, 1.1 * s, 1.5 * s, 0.12 * s), col, 1), (rrect(0, 0, 0.9 * s, 1.3 * s, 0.08 * s), light, 1),
              (circle(0, 0.2 * s, 0.25 * s), col, 1), (rrect(0, -0.3 * s, 0.55 * s, 0.3 * s, 0.12 * s), col, 1)]
    elif kind == "chest":
        L += [(rrect(0, -0.15 * s, 1.5 * s, 0.9 * s, 0.06 * s), col, 1), (rrect(0, 0.38 * s, 1.5 * s, 0.45 * s, 0.2 * s), dark, 1),
              (rrect(0, 0.1 * s, 1.5 * s, 0.12 * s), mix(col, (255, 215, 0), 0.7), 1), (rrect(0, 0.05 * s, 0.24 * s, 0.3 * s, 0.05 * s), (255, 215, 0), 1)]
    else:
        L += [(circle(0, 0, 0.6 * s), col, 1)]
    return L

def item_layers(kind, col, level, levels, special):
    base = mix(col, WHITE, 0.78)
    # Generators wear a gold frame; everything else a frame in its chain's colour.
    frame = (232, 178, 40) if special == "generator" else mix(col, BLACK, 0.2)
    inner = 1.7 if special == "generator" else 1.78
    L = [(rrect(0, 0, 1.9, 1.9, 0.3), frame, 1), (rrect(0, 0, inner, inner, 0.25), base, 1)]
    size = 0.6 + 0.25 * (level - 1) / max(1, levels - 1) if levels > 1 else 0.75
    L += chain_shape(kind, size, col)
    if levels > 1 and special != "crate":
        n = min(levels, 10)
        for i in range(n):
            x = -0.09 * (n - 1) + 0.18 * i
            on = i < level
            L.append((circle(x, 0.8, 0.065), mix(col, BLACK, 0.3) if on else WHITE, 1 if on else 0.8))
        L.append((circle(0.62, -0.62, 0.3), WHITE, 1))
        L.append((ring(0.62, -0.62, 0.3, 0.05), mix(col, BLACK, 0.3), 1))
        L.append((text_shape(str(level), 0.62, -0.62, 0.3), (30, 30, 40), 1))
    return L

# ------------------------------------------------------------ pictures

def save(name, w, h, layers):
    write_png(os.path.join(ART, name + ".png"), w, h, render(w, h, layers))

def ui_pictures():
    gold, grey = (246, 196, 40), (90, 96, 110)
    pics = {
        "cell_light": (140, 140, [(rrect(0, 0, 1.96, 1.96, 0.14), (236, 226, 205), 1)]),
        "cell_dark": (140, 140, [(rrect(0, 0, 1.96, 1.96, 0.14), (214, 200, 174), 1)]),
        "selection": (140, 140, [(rrect(0, 0, 2, 2, 0.2) - rrect(0, 0, 1.8, 1.8, 0.14), (255, 255, 255), 1),
                                 (rrect(0, 0, 1.94, 1.94, 0.18) - rrect(0, 0, 1.86, 1.86, 0.14), (60, 170, 255), 1)]),
        "lock": (120, 120, [(rrect(0, 0, 1.9, 1.9, 0.3), (40, 40, 50), 0.45),
                            (ring(0, 0.18, 0.36, 0.12) - rrect(0, -0.2, 1, 0.5), grey, 1),
                            (rrect(0, -0.25, 0.9, 0.7, 0.1), gold, 1), (circle(0, -0.2, 0.1), (80, 60, 20), 1),
                            (rrect(0, -0.35, 0.07, 0.2), (80, 60, 20), 1)]),
        "bubble": (120, 120, [(circle(0, 0, 0.98), (150, 210, 255), 0.35), (ring(0, 0, 0.98, 0.06), (200, 235, 255), 0.9),
                              (circle(-0.4, 0.45, 0.16), WHITE, 0.85)]),
        "checkmark": (40, 40, [(circle(0, 0, 0.98), (40, 170, 70), 1),
                               (bar(-0.5, 0.0, -0.12, -0.4, 0.24) | bar(-0.2, -0.4, 0.5, 0.45, 0.24), WHITE, 1)]),
        "energy_mark": (34, 34, [(circle(0, 0, 0.98), (255, 255, 255), 1), (circle(0, 0, 0.85), (40, 120, 220), 1),
                                 (poly([(0.15, 0.7), (-0.45, -0.05), (-0.05, -0.05), (-0.2, -0.7), (0.45, 0.1), (0.05, 0.1)]), (255, 220, 60), 1)]),
        "timer": (40, 40, [(circle(0, 0, 0.98), WHITE, 1), (ring(0, 0, 0.98, 0.14), (60, 60, 70), 1)]),
        "timer_fill": (40, 40, [(circle(0, 0, 0.8), (240, 120, 40), 1), (bar(0, 0, 0, 0.55, 0.12), WHITE, 1), (bar(0, 0, 0.4, 0, 0.12), WHITE, 1)]),
        "chest_closed": (160, 160, chain_shape("chest", 1.1, (160, 82, 45))),
        "chest_lid": (160, 70, [(rrect(0, 0, 1.9, 1.8, 0.5), (110, 55, 30), 1), (rrect(0, -0.4, 1.9, 0.3), (246, 196, 40), 1)]),
        "card_frame": (140, 190, [(rrect(0, 0, 1.96, 1.96, 0.18), (250, 246, 235), 1), (rrect(0, 0, 1.96, 1.96, 0.18) - rrect(0, 0, 1.8, 1.86, 0.14), (180, 140, 60), 1)]),
        "tap": (100, 100, [(ring(0, 0, 0.95, 0.18), WHITE, 0.9), (circle(0, 0, 0.35), WHITE, 0.9)]),
        # The storage button's mark: a crate with its lid open.
        "storage": (100, 100, [(rrect(0, -0.2, 1.5, 1.1, 0.12), (150, 100, 50), 1), (rrect(0, -0.2, 1.3, 0.9, 0.08), (205, 160, 95), 1),
                               (rrect(0, -0.2, 1.5, 0.16), (150, 100, 50), 1), (poly([(-0.8, 0.42), (0.8, 0.42), (0.6, 0.85), (-0.6, 0.85)]), (120, 80, 40), 1),
                               (rrect(0, 0.36, 0.3, 0.14, 0.05), (246, 196, 40), 1)]),
        # The player's level: a green badge with a chevron, unlike the stars' gold star beside it.
        "icon_level": (160, 160, [(regular(0, 0, 6, 0.97, math.pi / 2), (20, 110, 80), 1), (regular(0, 0, 6, 0.82, math.pi / 2), (60, 200, 140), 1),
                                  (bar(-0.42, -0.05, 0.02, 0.4, 0.22) | bar(-0.02, 0.4, 0.42, -0.05, 0.22), WHITE, 1),
                                  (bar(-0.42, -0.45, 0.02, 0.0, 0.22) | bar(-0.02, 0.0, 0.42, -0.45, 0.22), WHITE, 0.75)]),
        "icon_energy": (160, 160, [(poly([(0.2, 0.95), (-0.6, -0.05), (-0.05, -0.05), (-0.25, -0.95), (0.6, 0.12), (0.05, 0.12)]), (255, 210, 40), 1)]),
        "icon_star": (160, 160, [(star(0, 0, 5, 0.95, 0.42), (246, 170, 20), 1)]),
        "icon_gem": (160, 160, [(poly([(0, -0.9), (-0.85, 0.25), (-0.5, 0.7), (0.5, 0.7), (0.85, 0.25)]), (170, 80, 220), 1)]),
    }
    for name, (w, h, layers) in pics.items():
        save(name, w, h, layers)
    return list(pics)

def main():
    os.makedirs(ART, exist_ok=True)
    chains = json.load(open(os.path.join(CATALOGUE, "chains.json")))["chains"]
    made = ui_pictures()
    made += screen.draw_all(ART)
    # Every level of every chain as its own object (items*.py); a chain that
    # has no drawings there gets its emblem in its colour.
    import items
    drawn, left = items.draw_chains(chains)
    made += drawn
    for c in left:
        col = hexrgb(c["colour"])
        levels = len(c["tiles"])
        for i, t in enumerate(c["tiles"]):
            name = t.get("name", "%s_%d" % (c["name"], i + 1))
            sprite = t.get("sprite", name)
            special = "generator" if t.get("energy") else "crate" if t.get("disableDrag") else ""
            save(sprite, 120, 120, item_layers(c["shape"], col, i + 1, levels, special))
            made.append(sprite)
    made += __import__("faces").main()  # the characters' avatars, happy faces and dialogue portraits
    made += __import__("customers").main()
    made += __import__("locations").draw_all(ROOT)  # the locations' pictures (Pillow)
    made += __import__("story").main(ART)  # the story's portraits, covers and window parts
    made += __import__("events").main()  # the events' and locations' pictures (Pillow)
    made += __import__("video").main(ROOT)  # the story's video clip (Pillow)
    print("%d pictures in %s" % (len(made), ART))

if __name__ == "__main__":
    sys.exit(main())
