#!/usr/bin/python3
"""Draws the pictures of the isometric locations into content/art/locations/.

Floor tiles, wall pictures, props (boxes seen from the isometric angle, in
the states the locations give them) and the characters' frames, front and
back. Uses Pillow (Debian package python3-pil); run with the system Python:

    /usr/bin/python3 tools/art/locations.py

make_art.py calls draw_all() too. The output is the same bytes on every run.

Geometry, as the game's isometric layer has it: a tile is 100 x 50 pixels
(0.5 world units a tile at 100 pixels a unit, slope tan 26.5 degrees), a unit
of height is 50 pixels. A prop's picture has its bottom edge on the nearest
corner of its footprint and is centred on the footprint, so it is drawn here
around that anchor.
"""
import math
import os
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:  # make_art.py may run under a Python without Pillow
    Image = ImageDraw = None

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "art", "locations")

SLOPE = 0.49858162   # tan(26.5 degrees)
TILE = 50.0          # pixels a ground step moves sideways (0.5 units * 100)
RISE = TILE * SLOPE  # pixels a ground step moves down
HEIGHT = 50.0        # pixels of one unit of height
SS = 4               # supersampling


def rgb(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


def shade(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3]) + (c[3],)


class Pic:
    """A picture drawn in flat pixels around an anchor (y up), supersampled."""

    def __init__(self, w, h, ax=None, ay=0):
        self.w, self.h = int(w), int(h)
        self.ax = self.w / 2.0 if ax is None else ax   # anchor in picture pixels from the left
        self.ay = ay                                    # anchor height above the bottom edge
        self.img = Image.new("RGBA", (self.w * SS, self.h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def pt(self, fx, fy):
        return ((self.ax + fx) * SS, (self.h - self.ay - fy) * SS)

    def iso(self, x, y, z):
        """A point of the footprint's space (tiles, height units) in picture pixels."""
        return self.pt((x - y) * TILE, -(x + y) * RISE + z * HEIGHT)

    def poly(self, pts, fill, outline=None, width=1):
        self.d.polygon(pts, fill=fill)
        if outline is not None:
            self.d.line(pts + [pts[0]], fill=outline, width=width * SS, joint="curve")

    def ipoly(self, corners, fill, outline=None, width=1):
        self.poly([self.iso(*c) for c in corners], fill, outline, width)

    def ellipse(self, cx, cy, rx, ry, fill, outline=None, width=1):
        a, b = self.pt(cx - rx, cy + ry), self.pt(cx + rx, cy - ry)
        self.d.ellipse([a, b], fill=fill, outline=outline, width=width * SS if outline else 0)

    def rect(self, x0, y0, x1, y1, fill):
        a, b = self.pt(x0, y1), self.pt(x1, y0)
        self.d.rectangle([a, b], fill=fill)

    def line(self, a, b, fill, width=1):
        self.d.line([self.pt(*a), self.pt(*b)], fill=fill, width=max(1, int(width * SS)))

    def save(self, name):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        path = os.path.join(OUT, name + ".png")
        out.save(path, optimize=True)
        return "locations/" + name


def prop_pic(sx, sy, top, margin=6):
    """A picture for a footprint sx x sy reaching `top` height units."""
    w = (sx + sy) * TILE + 2 * margin
    below = (sx + sy) * RISE
    h = below + top * HEIGHT + margin
    p = Pic(w, h)
    # The anchor is the footprint's nearest corner: shift so iso() works from the footprint's corner.
    p.ox = (sx - sy) / 2.0 * TILE
    p.oy = -(sx + sy) * RISE
    orig = p.iso

    def iso(x, y, z, orig=orig):
        fx = (x - y) * TILE - p.ox
        fy = -(x + y) * RISE + z * HEIGHT - p.oy
        return p.pt(fx, fy)
    p.iso = iso
    return p


def box(p, x0, y0, z0, sx, sy, sz, col, outline=None, top=None):
    """A box from (x0, y0, z0) of extent (sx, sy, sz): its three faces that show."""
    x1, y1, z1 = x0 + sx, y0 + sy, z0 + sz
    line = outline if outline is not None else shade(col, 0.45)
    p.ipoly([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], shade(col, 0.78), line)   # +y face
    p.ipoly([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], shade(col, 0.62), line)   # +x face
    p.ipoly([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], top or shade(col, 1.0), line)


# ------------------------------------------------------------ floors and walls

def floor_tile(name, base, pattern):
    p = Pic(100, 50, 50, 0)

    def tp(x, y):  # tile space 0..1 to picture: (0, 0) is the top corner
        return p.pt((x - y) * 50, 50 - (x + y) * 25)
    diamond = [tp(0, 0), tp(1, 0), tp(1, 1), tp(0, 1)]
    p.poly(diamond, base)
    if pattern == "planks":
        for i in range(1, 4):
            t = i / 4.0
            p.d.line([tp(t, 0), tp(t, 1)], fill=shade(base, 0.8), width=SS)
        p.d.line([tp(0.5, 0.35), tp(0.75, 0.35)], fill=shade(base, 0.85), width=SS)
        p.d.line([tp(0.0, 0.7), tp(0.25, 0.7)], fill=shade(base, 0.85), width=SS)
    elif pattern == "planks2":
        for i in range(1, 4):
            t = i / 4.0
            p.d.line([tp(0, t), tp(1, t)], fill=shade(base, 0.82), width=SS)
    elif pattern == "asphalt":
        for (x, y) in [(0.2, 0.3), (0.6, 0.2), (0.4, 0.7), (0.8, 0.6), (0.3, 0.9)]:
            q = tp(x, y)
            p.d.ellipse([q[0] - 2 * SS, q[1] - SS, q[0] + 2 * SS, q[1] + SS], fill=shade(base, 1.2))
    elif pattern == "line":
        p.poly([tp(0, 0.45), tp(1, 0.45), tp(1, 0.55), tp(0, 0.55)], rgb("#e8d35a"))
    elif pattern == "crossing":
        for i in range(4):
            a = 0.05 + i * 0.25
            p.poly([tp(a, 0.1), tp(a + 0.13, 0.1), tp(a + 0.13, 0.9), tp(a, 0.9)], rgb("#e9e9e4"))
    elif pattern == "slabs":
        p.d.line([tp(0.5, 0), tp(0.5, 1)], fill=shade(base, 0.8), width=SS)
        p.d.line([tp(0, 0.5), tp(1, 0.5)], fill=shade(base, 0.8), width=SS)
    p.d.line(diamond + [diamond[0]], fill=shade(base, 0.88), width=SS)
    return p.save(name)


def wall_pic(name, w, h, base, kind):
    """A wall picture: its content is a parallelogram falling to the right by
    w * slope over the picture's width, as a wall along x is drawn."""
    p = Pic(w, h, 0, 0)
    k = w * SLOPE

    def wp(u, v):  # u 0..1 along, v pixels up from the slanted bottom
        return p.pt(u * w, k * (1 - u) + v)
    H = h - k
    face = [wp(0, 0), wp(1, 0), wp(1, H), wp(0, H)]
    p.poly(face, base)
    if kind == "paper":
        for i in range(1, 8):
            u = i / 8.0
            p.d.line([wp(u, H * 0.3), wp(u, H)], fill=shade(base, 0.9), width=2 * SS)
        p.poly([wp(0, 0), wp(1, 0), wp(1, H * 0.3), wp(0, H * 0.3)], rgb("#6b4a32"))
        p.d.line([wp(0, H * 0.3), wp(1, H * 0.3)], fill=rgb("#8a6446"), width=3 * SS)
        p.poly([wp(0, H - 8), wp(1, H - 8), wp(1, H), wp(0, H)], rgb("#ece3d0"))
    elif kind == "brick":
        rows = 12
        for r in range(rows + 1):
            v = H * r / rows
            p.d.line([wp(0, v), wp(1, v)], fill=shade(base, 0.7), width=SS * 2)
            if r < rows:
                off = 0.125 if r % 2 else 0.0
                for c in range(4):
                    u = off + c * 0.25
                    if 0 < u < 1:
                        p.d.line([wp(u, v), wp(u, v + H / rows)], fill=shade(base, 0.7), width=SS * 2)
        p.poly([wp(0, H - 10), wp(1, H - 10), wp(1, H), wp(0, H)], rgb("#5b5f66"))
    p.d.line(face + [face[0]], fill=shade(base, 0.6), width=SS)
    return p.save(name)


# ------------------------------------------------------------ props

def desk():
    sx, sy, sz = 2, 1, 0.8
    p = prop_pic(sx, sy, 1.6)
    wood = rgb("#8b5a3c")
    for (x, y) in [(0.05, 0.05), (1.85, 0.05), (0.05, 0.85), (1.85, 0.85)]:
        box(p, x, y, 0, 0.1, 0.1, 0.7, shade(wood, 0.8))
    box(p, 1.3, 0.05, 0.1, 0.65, 0.9, 0.6, wood)          # drawers
    for z in (0.25, 0.45):
        p.d.line([p.iso(1.95, 0.2, z), p.iso(1.95, 0.85, z)], fill=shade(wood, 0.4), width=SS)
    box(p, 0, 0, 0.7, 2, 1, 0.1, rgb("#a0694a"))           # top
    box(p, 0.3, 0.25, 0.8, 0.5, 0.35, 0.02, rgb("#f2efe6"))  # papers
    box(p, 0.9, 0.3, 0.8, 0.45, 0.4, 0.18, rgb("#2f3136"))   # typewriter
    box(p, 0.95, 0.32, 0.98, 0.35, 0.1, 0.12, rgb("#44474e"))
    box(p, 1.55, 0.55, 0.8, 0.18, 0.18, 0.12, rgb("#c9b27a"))  # cup
    return p.save("office_desk")


def bookshelf():
    sx, sy, sz = 0.6, 2, 2.4
    p = prop_pic(sx, sy, sz + 0.1)
    wood = rgb("#6e4a30")
    box(p, 0, 0, 0, sx, sy, sz, wood)
    colours = ["#b03a2e", "#2e6fb0", "#d9a441", "#3f8f4f", "#7a4fb0", "#c8c0aa", "#a04070"]
    i = 0
    for shelf in range(4):
        z0 = 0.15 + shelf * 0.57
        p.ipoly([(sx, 0.08, z0), (sx, sy - 0.08, z0), (sx, sy - 0.08, z0 + 0.47), (sx, 0.08, z0 + 0.47)],
                shade(wood, 0.35))
        y = 0.12
        while y < sy - 0.2:
            bw = 0.1 + (i * 7 % 5) * 0.025
            bh = 0.3 + (i * 3 % 4) * 0.04
            c = rgb(colours[i % len(colours)])
            p.ipoly([(sx, y, z0), (sx, y + bw, z0), (sx, y + bw, z0 + bh), (sx, y, z0 + bh)], shade(c, 0.8),
                    shade(c, 0.5))
            y += bw + 0.02
            i += 1
    return p.save("office_bookshelf")


def plant():
    p = prop_pic(0.8, 0.8, 1.8, margin=14)
    box(p, 0.15, 0.15, 0, 0.5, 0.5, 0.45, rgb("#b5643c"))
    leaf = rgb("#3f8f4f")
    c = p.iso(0.4, 0.4, 0.45)
    for (dx, dy, r) in [(-14, 18, 14), (12, 22, 13), (0, 38, 15), (-10, 52, 11), (10, 50, 12), (0, 64, 9)]:
        cx = (c[0] / SS - p.ax) + dx
        cy = (p.h - p.ay) - c[1] / SS + dy
        p.ellipse(cx, cy, r, r * 0.8, shade(leaf, 0.85 + (dy % 3) * 0.08), shade(leaf, 0.55))
    return p.save("office_plant")


def floor_lamp(on):
    p = prop_pic(0.6, 0.6, 2.6, margin=20)
    metal = rgb("#3a3d44")
    box(p, 0.1, 0.1, 0, 0.4, 0.4, 0.06, metal)
    box(p, 0.27, 0.27, 0.06, 0.06, 0.06, 1.7, metal)
    top = p.iso(0.3, 0.3, 1.76)
    cx, cy = top[0] / SS - p.ax, (p.h - p.ay) - top[1] / SS
    if on:
        p.ellipse(cx, cy + 8, 40, 30, (255, 230, 140, 70))
        p.ellipse(cx, cy + 8, 26, 20, (255, 236, 160, 110))
    shadec = rgb("#f3d98a") if on else rgb("#b9a57a")
    p.poly([p.pt(cx - 12, cy + 26), p.pt(cx + 12, cy + 26), p.pt(cx + 20, cy), p.pt(cx - 20, cy)], shadec,
           shade(shadec, 0.6))
    if on:
        p.ellipse(cx, cy - 1, 10, 4, (255, 250, 210, 255))
    return p.save("office_lamp_" + ("on" if on else "off"))


def cabinet(opened):
    sx, sy, sz = 1, 1, 1.3
    p = prop_pic(sx, sy, sz + 0.1)
    steel = rgb("#6c7a86")
    box(p, 0, 0, 0, sx, sy, sz, steel)
    # The door is on the +x face (facing down-right).
    if opened:
        p.ipoly([(sx, 0.1, 0.1), (sx, 0.9, 0.1), (sx, 0.9, 1.2), (sx, 0.1, 1.2)], rgb("#1d2126"))
        box(p, 0.55, 0.2, 0.15, 0.4, 0.6, 0.18, rgb("#e9e2cf"))   # files inside
        box(p, 0.55, 0.25, 0.65, 0.4, 0.5, 0.12, rgb("#d0b070"))
        p.ipoly([(sx, 0.9, 0.1), (sx + 0.75, 1.4, 0.1), (sx + 0.75, 1.4, 1.2), (sx, 0.9, 1.2)], shade(steel, 0.9),
                shade(steel, 0.45))
    else:
        p.ipoly([(sx, 0.1, 0.1), (sx, 0.9, 0.1), (sx, 0.9, 1.2), (sx, 0.1, 1.2)], shade(steel, 0.7),
                shade(steel, 0.4))
        d = p.iso(sx, 0.5, 0.65)
        p.d.ellipse([d[0] - 6 * SS, d[1] - 6 * SS, d[0] + 6 * SS, d[1] + 6 * SS], fill=rgb("#c9ccd0"),
                    outline=rgb("#3a3d44"), width=SS)
    return p.save("office_cabinet_" + ("open" if opened else "closed"))


def rug():
    sx, sy = 3, 2
    p = prop_pic(sx, sy, 0.05, margin=2)
    p.ipoly([(0, 0, 0), (sx, 0, 0), (sx, sy, 0), (0, sy, 0)], rgb("#7b2d3a"), rgb("#4d1a24"))
    p.ipoly([(0.25, 0.25, 0), (sx - 0.25, 0.25, 0), (sx - 0.25, sy - 0.25, 0), (0.25, sy - 0.25, 0)], None,
            rgb("#d9b86a"), 2)
    p.ipoly([(1.2, 0.7, 0), (1.8, 0.7, 0), (1.8, 1.3, 0), (1.2, 1.3, 0)], rgb("#d9b86a"))
    return p.save("office_rug")


def street_lamp(on):
    p = prop_pic(0.5, 0.5, 4.0, margin=30)
    iron = rgb("#2b2f36")
    box(p, 0.12, 0.12, 0, 0.26, 0.26, 0.2, iron)
    box(p, 0.21, 0.21, 0.2, 0.08, 0.08, 3.0, iron)
    top = p.iso(0.25, 0.25, 3.2)
    cx, cy = top[0] / SS - p.ax, (p.h - p.ay) - top[1] / SS
    if on:
        p.ellipse(cx, cy + 14, 48, 40, (255, 220, 120, 60))
        p.ellipse(cx, cy + 14, 30, 26, (255, 230, 150, 100))
    glass = rgb("#ffe9a0") if on else rgb("#8d9aa3")
    p.poly([p.pt(cx - 10, cy), p.pt(cx + 10, cy), p.pt(cx + 14, cy + 28), p.pt(cx - 14, cy + 28)], glass, iron, 2)
    p.poly([p.pt(cx - 18, cy + 28), p.pt(cx + 18, cy + 28), p.pt(cx, cy + 40)], iron)
    return p.save("street_lamp_" + ("on" if on else "off"))


def bench():
    sx, sy = 2, 0.7
    p = prop_pic(sx, sy, 1.3)
    wood = rgb("#9c6b3f")
    iron = rgb("#30343a")
    for x in (0.15, 1.75):
        box(p, x, 0.1, 0, 0.1, 0.5, 0.45, iron)
    box(p, 0, 0.05, 0.45, sx, 0.6, 0.08, wood)
    box(p, 0, 0.0, 0.53, sx, 0.08, 0.55, shade(wood, 0.95))
    return p.save("street_bench")


def mailbox():
    p = prop_pic(0.6, 0.6, 1.4)
    red = rgb("#c0392b")
    box(p, 0.22, 0.22, 0, 0.16, 0.16, 0.5, rgb("#2b2f36"))
    box(p, 0.05, 0.05, 0.5, 0.5, 0.5, 0.75, red)
    p.ipoly([(0.55, 0.15, 1.0), (0.55, 0.45, 1.0), (0.55, 0.45, 1.06), (0.55, 0.15, 1.06)], rgb("#1d1f23"))
    return p.save("street_mailbox")


def tree():
    p = prop_pic(1, 1, 4.2, margin=40)
    box(p, 0.4, 0.4, 0, 0.2, 0.2, 1.8, rgb("#6b4a2e"))
    top = p.iso(0.5, 0.5, 2.4)
    cx, cy = top[0] / SS - p.ax, (p.h - p.ay) - top[1] / SS
    leaf = rgb("#2f7d43")
    for (dx, dy, r) in [(-30, 0, 34), (28, 6, 32), (0, 24, 40), (-18, 48, 28), (20, 46, 30), (0, 66, 22)]:
        p.ellipse(cx + dx, cy + dy, r, r * 0.85, shade(leaf, 0.8 + (abs(dx) % 3) * 0.1), shade(leaf, 0.5))
    return p.save("street_tree")


def car():
    """Bruno's delivery van: a tall load box behind a short cab at the +x end."""
    sx, sy = 3, 1.4
    p = prop_pic(sx, sy, 2.0)
    paint = rgb("#2e6fb0")
    for (x, y) in [(0.3, 0.0), (2.3, 0.0), (0.3, 1.2), (2.3, 1.2)]:
        box(p, x, y, 0, 0.32, 0.2, 0.35, rgb("#1c1d20"))
    box(p, 2.05, 0.1, 0.2, 0.95, sy - 0.2, 0.55, paint)                  # cab's bonnet
    box(p, 2.05, 0.15, 0.75, 0.55, sy - 0.3, 0.5, shade(paint, 1.06))   # cab
    p.ipoly([(2.6, 0.25, 0.8), (2.6, 1.15, 0.8), (2.6, 1.15, 1.18), (2.6, 0.25, 1.18)], rgb("#9fc3df"))
    p.ipoly([(2.15, 1.25, 0.8), (2.5, 1.25, 0.8), (2.5, 1.25, 1.15), (2.15, 1.25, 1.15)], rgb("#8bb3d3"))
    box(p, 0, 0.05, 0.2, 2.05, sy - 0.1, 1.55, rgb("#e8e4d8"))            # load box
    # A blue band with a camera on the load box's long side.
    p.ipoly([(0.15, sy - 0.05, 0.85), (1.9, sy - 0.05, 0.85), (1.9, sy - 0.05, 1.2), (0.15, sy - 0.05, 1.2)], paint)
    p.ipoly([(0.8, sy - 0.05, 0.9), (1.25, sy - 0.05, 0.9), (1.25, sy - 0.05, 1.15), (0.8, sy - 0.05, 1.15)],
            rgb("#2b2f36"))
    lens = p.iso(1.02, sy - 0.05, 1.02)
    p.d.ellipse([lens[0] - 4 * SS, lens[1] - 4 * SS, lens[0] + 4 * SS, lens[1] + 4 * SS], fill=rgb("#9fc3df"))
    p.ipoly([(3.0, 0.25, 0.45), (3.0, 0.45, 0.45), (3.0, 0.45, 0.55), (3.0, 0.25, 0.55)], rgb("#ffe9a0"))
    p.ipoly([(3.0, 0.95, 0.45), (3.0, 1.15, 0.45), (3.0, 1.15, 0.55), (3.0, 0.95, 0.55)], rgb("#ffe9a0"))
    return p.save("street_car")


def stall():
    """Bruno's camera stall: a wooden counter with cameras on it under a striped awning."""
    sx, sy = 1.6, 0.8
    p = prop_pic(sx, sy, 2.4, margin=14)
    wood = rgb("#8a5a34")
    box(p, 0, 0, 0, sx, sy, 0.9, wood)
    # Planks on the street side (+y) and the short side (+x).
    for i in range(1, 4):
        x = sx * i / 4.0
        p.d.line([p.iso(x, sy, 0.05), p.iso(x, sy, 0.85)], fill=shade(wood, 0.5), width=SS)
    box(p, -0.05, -0.05, 0.9, sx + 0.1, sy + 0.1, 0.06, rgb("#b07a48"))    # counter top
    for i, x in enumerate((0.15, 0.62, 1.1)):                             # cameras for sale
        body = rgb(["#2b2f36", "#3a3d44", "#5a4030"][i])
        box(p, x, 0.3, 0.96, 0.34, 0.2, 0.2, body)
        c = p.iso(x + 0.17, 0.5, 1.06)
        p.d.ellipse([c[0] - 4 * SS, c[1] - 4 * SS, c[0] + 4 * SS, c[1] + 4 * SS], fill=rgb("#1c1d20"),
                    outline=rgb("#c8ccd2"), width=SS)
    iron = rgb("#3a3d44")
    for (x, y) in ((0.0, 0.0), (sx - 0.06, 0.0), (0.0, sy - 0.06), (sx - 0.06, sy - 0.06)):
        box(p, x, y, 0.96, 0.06, 0.06, 1.04, iron)
    # The awning slopes down towards the street, in red and cream stripes.
    n = 6
    for i in range(n):
        x0, x1 = sx * i / n, sx * (i + 1) / n
        col = rgb("#c0392b") if i % 2 == 0 else rgb("#f2e6c8")
        p.ipoly([(x0 - 0.05, -0.1, 2.2), (x1 - 0.05, -0.1, 2.2), (x1 + 0.05, sy + 0.25, 1.85),
                 (x0 + 0.05, sy + 0.25, 1.85)], col, shade(col, 0.6))
        p.ipoly([(x0 + 0.05, sy + 0.25, 1.85), (x1 + 0.05, sy + 0.25, 1.85), (x1 + 0.05, sy + 0.25, 1.7),
                 (x0 + 0.05, sy + 0.25, 1.7)], shade(col, 0.8), shade(col, 0.5))
    return p.save("street_stall")


# ------------------------------------------------------------ characters

def figure(name, look, view, pose, t):
    """One frame of a character, 70 x 124 pixels, feet 12 pixels above the
    bottom (the middle of its footprint). view: "f" (facing down-right) or
    "b" (facing up-left); pose: idle, walk, talk or wave; t: 0..1 in the cycle."""
    p = Pic(70, 124, 35, 12)
    face_side = 1 if view == "f" else -1
    bob = math.sin(t * 2 * math.pi) * (1.5 if pose != "walk" else 1.0)
    swing = math.sin(t * 2 * math.pi) if pose == "walk" else 0.0
    coat, trousers, skin, hair = look["coat"], look["legs"], look["skin"], look["hair"]
    p.ellipse(0, 0, 18, 6, (0, 0, 0, 70))
    # legs
    for side, ph in ((-1, 1), (1, -1)):
        fx = side * 5 + ph * swing * 7 * face_side
        p.poly([p.pt(side * 6 - 3, 44), p.pt(side * 6 + 3, 44), p.pt(fx + 3, 2), p.pt(fx - 3, 2)], trousers)
        p.ellipse(fx + face_side * 2, 2, 5, 2.5, rgb("#1e1e22"))
    # body
    top = 82 + bob
    if look.get("dress"):
        p.poly([p.pt(-11, top), p.pt(11, top), p.pt(17, 34), p.pt(-17, 34)], coat, shade(coat, 0.6))
    else:
        p.poly([p.pt(-12, top), p.pt(12, top), p.pt(15, 30), p.pt(-15, 30)], coat, shade(coat, 0.6))
        p.line((0, top - 2), (0, 34), shade(coat, 0.7), 1.5)
        p.line((-13, 56), (13, 56), shade(coat, 0.55), 3)   # belt
    # arms
    for side in (-1, 1):
        raise_arm = (pose == "wave" and side == face_side) or (pose == "talk" and side == face_side and t < 0.5)
        sx = side * 13
        if raise_arm:
            lift = 24 + (math.sin(t * 2 * math.pi * (2 if pose == "wave" else 1)) * 6 if pose == "wave" else 0)
            p.poly([p.pt(sx - 3, top - 4), p.pt(sx + 3, top - 4), p.pt(sx + side * 8 + 3, top + lift),
                    p.pt(sx + side * 8 - 3, top + lift)], shade(coat, 0.85))
            p.ellipse(sx + side * 8, top + lift + 2, 3.5, 3.5, skin)
        else:
            a = -swing * side * 5 * face_side
            p.poly([p.pt(sx - 3, top - 3), p.pt(sx + 3, top - 3), p.pt(sx + a + 3, 46), p.pt(sx + a - 3, 46)],
                   shade(coat, 0.85))
            p.ellipse(sx + a, 44, 3.5, 3.5, skin)
    # head
    hy = top + 13
    # Seen from the back the head is hair (under a hat too), a bald one skin.
    head = skin if view == "f" or look.get("bald") else hair
    p.ellipse(0, hy, 10, 11, head, shade(head, 0.7))
    if view == "f":
        p.ellipse(4, hy + 2, 1.6, 1.8, rgb("#222222"))
        p.ellipse(-2, hy + 2, 1.6, 1.8, rgb("#222222"))
        if pose == "talk" and t < 0.5:
            p.ellipse(2, hy - 5, 3, 2, rgb("#7a2a2a"))
        else:
            p.line((-1, hy - 5), (4, hy - 5), rgb("#7a3a30"), 1.2)
    if look.get("shirt") is not None and view == "f":
        p.poly([p.pt(-5, top), p.pt(5, top), p.pt(0, top - 14)], look["shirt"])
        if look.get("bowtie") is not None:
            p.poly([p.pt(-4, top - 1), p.pt(0, top - 3), p.pt(-4, top - 5)], look["bowtie"])
            p.poly([p.pt(4, top - 1), p.pt(0, top - 3), p.pt(4, top - 5)], look["bowtie"])
    if view == "f" and look.get("moustache") is not None:
        p.poly([p.pt(-4, hy - 2), p.pt(6, hy - 2), p.pt(5, hy - 4), p.pt(-3, hy - 4)], look["moustache"])
    if look.get("cap") is not None:
        # A flat cap: a low crown and a peak over the eyes (towards the viewer from the front).
        cap = look["cap"]
        p.ellipse(0, hy + 7, 11.5, 6, cap, shade(cap, 0.6))
        if view == "f":
            p.ellipse(3, hy + 4, 9, 3, shade(cap, 0.8), shade(cap, 0.5))
    elif look.get("hat"):
        p.ellipse(0, hy + 8, 15, 4, look["hat"], shade(look["hat"], 0.6))
        p.poly([p.pt(-9, hy + 8), p.pt(9, hy + 8), p.pt(8, hy + 19), p.pt(-8, hy + 19)], look["hat"],
               shade(look["hat"], 0.6))
        p.line((-9, hy + 11), (9, hy + 11), rgb("#3a2a20"), 2)
    elif look.get("bald"):
        # A grey fringe over the ears and round the back, the crown bare.
        for side in (-1, 1):
            p.ellipse(side * 9, hy + 1, 3, 5, hair)
        if view == "b":
            p.ellipse(0, hy - 3, 10, 6, hair)
    else:
        if view == "f":
            p.poly([p.pt(-11, hy + 1), p.pt(-10, hy + 10), p.pt(0, hy + 13), p.pt(10, hy + 10), p.pt(11, hy + 4),
                    p.pt(4, hy + 7), p.pt(-6, hy + 6), p.pt(-10, hy - 8)], hair)
        else:
            p.ellipse(0, hy + 1, 11, 12, hair)
            p.poly([p.pt(-10, hy), p.pt(10, hy), p.pt(8, hy - 16), p.pt(-8, hy - 16)], hair)
    return p.save("%s_%s_%s_%d" % (name, pose, view, int(round(t * 100))))


def character_frames(name, look, poses):
    made = {}
    for pose, count in poses:
        for view in ("f", "b"):
            frames = []
            for i in range(count):
                frames.append(figure(name, look, view, pose, i / float(count)))
            made[(pose, view)] = frames
    return made


# ------------------------------------------------------------ all

def draw_all(root=ROOT):
    if Image is None:
        print("locations: Pillow is missing (apt install python3-pil); location pictures not drawn")
        return []
    global OUT
    OUT = os.path.join(root, "content", "art", "locations")
    os.makedirs(OUT, exist_ok=True)
    made = []
    made.append(floor_tile("office_floor_a", rgb("#b08458"), "planks"))
    made.append(floor_tile("office_floor_b", rgb("#a77c52"), "planks2"))
    made.append(floor_tile("street_asphalt", rgb("#4a4d54"), "asphalt"))
    made.append(floor_tile("street_line", rgb("#4a4d54"), "line"))
    made.append(floor_tile("street_crossing", rgb("#4a4d54"), "crossing"))
    made.append(floor_tile("street_pavement", rgb("#a9a59a"), "slabs"))
    made.append(wall_pic("office_wall", 100, 200, rgb("#5f7f7a"), "paper"))
    made.append(wall_pic("street_wall", 100, 250, rgb("#9a4b3a"), "brick"))
    made += [desk(), bookshelf(), plant(), floor_lamp(False), floor_lamp(True), cabinet(False), cabinet(True), rug()]
    made += [street_lamp(False), street_lamp(True), bench(), mailbox(), tree(), car(), stall()]
    detective = {"coat": rgb("#b79a6a"), "legs": rgb("#3b3a40"), "skin": rgb("#e8c4a0"), "hair": rgb("#3a2a20"),
                 "hat": rgb("#6a5a48")}
    anna = {"coat": rgb("#b8323c"), "legs": rgb("#2c2c34"), "skin": rgb("#f0cfb0"), "hair": rgb("#2a1c16"),
            "dress": True}
    for frames in character_frames("vesperin", detective, [("idle", 2), ("walk", 4), ("talk", 2)]).values():
        made += frames
    for frames in character_frames("anna", anna, [("idle", 2), ("walk", 4), ("wave", 3)]).values():
        made += frames
    # The butler of the office and the stall keeper of Lantern Street, in the
    # colours of their portraits (faces.py).
    butler = {"coat": rgb("#2f2f36"), "legs": rgb("#26262c"), "skin": rgb("#e9b896"), "hair": rgb("#9a9a9a"),
              "bald": True, "shirt": rgb("#f4f4f0"), "bowtie": rgb("#1a1a1e"), "moustache": rgb("#8a8a8a")}
    stall_keeper = {"coat": rgb("#5b7a3a"), "legs": rgb("#3a3226"), "skin": rgb("#c98d6b"), "hair": rgb("#1e1a18"),
                    "cap": rgb("#3a4a2a"), "shirt": rgb("#c8963a"), "moustache": rgb("#1e1a18")}
    for name, look in (("pennyworth", butler), ("bruno", stall_keeper)):
        for frames in character_frames(name, look, [("idle", 2), ("walk", 4), ("talk", 2)]).values():
            made += frames
    return made


if __name__ == "__main__":
    pics = draw_all()
    print("%d location pictures in %s" % (len(pics), OUT))
    sys.exit(0)
