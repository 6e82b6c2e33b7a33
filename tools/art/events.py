"""Pictures of the timed events and the locations, drawn with Pillow.

Called from make_art.py's main; also runs alone:

    /usr/bin/python3 tools/art/events.py     # writes its pictures into content/art/

Everything is drawn at four times the size and scaled down, with fixed
shapes and colours only, so every run writes the same bytes.
"""
import json
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CATALOGUE = os.path.join(ROOT, "content", "catalogue")
ART = os.path.join(ROOT, "content", "art")
SS = 4  # supersampling

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GOLD = (246, 196, 40)


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    """Drawing in units: (0, 0) is the centre, x right, y up, the shorter
    side spans -1 .. 1."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.k = min(w, h) * SS / 2

    def p(self, x, y):
        return (self.w * SS / 2 + x * self.k, self.h * SS / 2 - y * self.k)

    def box(self, cx, cy, w, h):
        x0, y0 = self.p(cx - w / 2, cy + h / 2)
        x1, y1 = self.p(cx + w / 2, cy - h / 2)
        return [x0, y0, x1, y1]

    def rrect(self, cx, cy, w, h, r, fill, outline=None, width=0):
        self.d.rounded_rectangle(self.box(cx, cy, w, h), radius=r * self.k, fill=fill,
                                 outline=outline, width=int(width * self.k))

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.d.ellipse(self.box(cx, cy, 2 * r, 2 * r), fill=fill, outline=outline, width=int(width * self.k))

    def poly(self, pts, fill):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=fill)

    def line(self, pts, fill, width):
        self.d.line([self.p(x, y) for x, y in pts], fill=fill, width=max(1, int(width * self.k)), joint="curve")

    def save(self, name):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        path = os.path.join(ART, name + ".png")
        out.save(path, "PNG", optimize=False, compress_level=9)
        return name


# ------------------------------------------------------------ emblems

def emblem_basket(c, s, col):
    dark, light = mix(col, BLACK, 0.35), mix(col, WHITE, 0.45)
    c.line([(-0.45 * s, 0.05 * s), (-0.3 * s, 0.6 * s), (0.3 * s, 0.6 * s), (0.45 * s, 0.05 * s)], dark, 0.1 * s)
    c.poly([(-0.75 * s, 0.1 * s), (0.75 * s, 0.1 * s), (0.55 * s, -0.65 * s), (-0.55 * s, -0.65 * s)], col)
    for i in range(4):
        y = 0.0 - 0.18 * i * s
        c.line([(-0.68 * s + 0.05 * i * s, y), (0.68 * s - 0.05 * i * s, y)], dark, 0.05 * s)
    c.circle(-0.25 * s, 0.28 * s, 0.14 * s, (220, 60, 60))
    c.circle(0.15 * s, 0.3 * s, 0.14 * s, light)


def emblem_fishtank(c, s, col):
    c.rrect(0, -0.05 * s, 1.5 * s, 1.15 * s, 0.12 * s, mix(col, WHITE, 0.55), mix(col, BLACK, 0.3), 0.07 * s)
    c.rrect(0, -0.25 * s, 1.38 * s, 0.7 * s, 0.08 * s, mix(col, WHITE, 0.2))
    c.poly([(-0.1 * s, 0.0), (0.25 * s, 0.15 * s), (0.25 * s, -0.15 * s)], (250, 140, 40))
    c.circle(-0.15 * s, 0, 0.2 * s, (250, 140, 40))
    c.circle(-0.25 * s, 0.05 * s, 0.04 * s, BLACK)
    for x, y, r in ((0.4, 0.3, 0.06), (0.5, 0.45, 0.04), (-0.45, 0.35, 0.05)):
        c.circle(x * s, y * s, r * s, WHITE)


def emblem_tikihut(c, s, col):
    dark = mix(col, BLACK, 0.4)
    c.rrect(0, -0.35 * s, 1.0 * s, 0.7 * s, 0.04 * s, (170, 110, 60))
    c.rrect(0, -0.45 * s, 0.3 * s, 0.5 * s, 0.03 * s, (90, 55, 30))
    c.poly([(-0.85 * s, 0.0), (0, 0.8 * s), (0.85 * s, 0.0)], col)
    for i in range(5):
        x = -0.6 + 0.3 * i
        c.line([(x * s, 0.0), (x * 0.4 * s, 0.6 * s)], dark, 0.04 * s)


def emblem_treasure(c, s, col):
    c.rrect(0, -0.15 * s, 1.5 * s, 0.9 * s, 0.06 * s, col)
    c.rrect(0, 0.38 * s, 1.5 * s, 0.45 * s, 0.2 * s, mix(col, BLACK, 0.35))
    c.rrect(0, 0.1 * s, 1.5 * s, 0.12 * s, 0, GOLD)
    c.rrect(-0.55 * s, -0.15 * s, 0.12 * s, 0.9 * s, 0, GOLD)
    c.rrect(0.55 * s, -0.15 * s, 0.12 * s, 0.9 * s, 0, GOLD)
    c.rrect(0, 0.05 * s, 0.26 * s, 0.32 * s, 0.05 * s, (255, 230, 120))
    for x, y in ((-0.3, 0.72), (0.05, 0.8), (0.35, 0.7)):
        c.circle(x * s, y * s, 0.12 * s, (255, 220, 60), (200, 150, 20), 0.03 * s)


EMBLEMS = {"basket": emblem_basket, "fishtank": emblem_fishtank, "tikihut": emblem_tikihut,
           "treasurechest": emblem_treasure}


def item(name, kind, col, level, levels, generator):
    c = Canvas(120, 120)
    frame = (232, 178, 40) if generator else mix(col, BLACK, 0.2)
    c.rrect(0, 0, 1.9, 1.9, 0.3, frame)
    inner = 1.7 if generator else 1.78
    c.rrect(0, 0, inner, inner, 0.25, mix(col, WHITE, 0.78))
    size = 0.6 + 0.25 * (level - 1) / max(1, levels - 1) if levels > 1 else 0.75
    EMBLEMS[kind](c, size, col)
    if levels > 1:
        n = min(levels, 10)
        for i in range(n):
            x = -0.09 * (n - 1) + 0.18 * i
            on = i < level
            c.circle(x, 0.8, 0.065, mix(col, BLACK, 0.3) if on else WHITE)
        c.circle(0.62, -0.62, 0.3, WHITE, mix(col, BLACK, 0.3), 0.05)
        digit(c, str(level), 0.62, -0.62, 0.3, (30, 30, 40))
    return c.save(name)


def digit(c, s, cx, cy, h, col):
    # Seven-segment digits: plain, and the same on every machine.
    segs = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd",
            "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg"}
    w, t = h * 0.5, h * 0.13
    for ch in s:
        on = segs.get(ch, "")
        pts = {"a": ((-w / 2, h / 2), (w / 2, h / 2)), "b": ((w / 2, h / 2), (w / 2, 0)),
               "c": ((w / 2, 0), (w / 2, -h / 2)), "d": ((-w / 2, -h / 2), (w / 2, -h / 2)),
               "e": ((-w / 2, 0), (-w / 2, -h / 2)), "f": ((-w / 2, h / 2), (-w / 2, 0)),
               "g": ((-w / 2, 0), (w / 2, 0))}
        for seg in on:
            (x0, y0), (x1, y1) = pts[seg]
            c.line([(cx + x0 * 0.9, cy + y0 * 0.9), (cx + x1 * 0.9, cy + y1 * 0.9)], col, t)


# -------------------------------------------------------- event pictures

def event_fair():
    c = Canvas(150, 150)
    c.circle(0, 0, 0.96, (224, 138, 48))
    c.circle(0, 0, 0.84, (252, 226, 190))
    c.poly([(-0.6, -0.45), (0, 0.45), (0.6, -0.45)], (214, 60, 90))
    c.poly([(-0.3, -0.45), (0, 0.45), (0.3, -0.45)], WHITE)
    c.poly([(-0.12, -0.45), (0, -0.05), (0.12, -0.45)], (120, 30, 50))
    c.line([(0, 0.45), (0, 0.72)], (90, 60, 40), 0.05)
    c.poly([(0, 0.72), (0.28, 0.63), (0, 0.55)], (60, 160, 230))
    c.rrect(0, -0.5, 1.3, 0.1, 0.03, (120, 80, 50))
    return c.save("event_fair")


def event_christmas():
    c = Canvas(150, 150)
    c.circle(0, 0, 0.96, (58, 157, 93))
    c.circle(0, 0, 0.84, (226, 244, 232))
    green = (40, 130, 70)
    for i, (w, y) in enumerate(((0.62, -0.35), (0.5, -0.02), (0.36, 0.28))):
        c.poly([(-w, y), (0, y + 0.42), (w, y)], green)
    c.rrect(0, -0.48, 0.18, 0.2, 0.02, (120, 80, 50))
    for x, y, col in ((-0.25, -0.2, (220, 50, 50)), (0.2, -0.05, GOLD), (-0.1, 0.2, (60, 140, 230)),
                      (0.3, -0.3, (230, 90, 200))):
        c.circle(x, y, 0.07, col)
    star = [(0.0, 0.78), (0.05, 0.66), (0.17, 0.66), (0.07, 0.58), (0.11, 0.46), (0.0, 0.53),
            (-0.11, 0.46), (-0.07, 0.58), (-0.17, 0.66), (-0.05, 0.66)]
    c.poly(star, GOLD)
    return c.save("event_christmas")


def rush_truck():
    c = Canvas(120, 110)
    body = (220, 110, 50)
    c.rrect(-0.25, 0.05, 1.1, 0.8, 0.08, body)
    c.rrect(0.55, -0.05, 0.55, 0.6, 0.1, mix(body, BLACK, 0.2))
    c.rrect(0.6, 0.08, 0.32, 0.22, 0.04, (200, 230, 255))
    c.rrect(-0.25, 0.05, 0.8, 0.12, 0, WHITE)
    for x in (-0.55, 0.5):
        c.circle(x, -0.45, 0.2, (40, 40, 50))
        c.circle(x, -0.45, 0.08, (200, 200, 210))
    return c.save("rush_truck")


def rush_button():
    c = Canvas(150, 150)
    c.circle(0, 0, 0.96, (255, 244, 225))
    c.circle(0, 0, 0.96, None, (220, 110, 50), 0.08)
    return c.save("rush_button")


def paintbrush():
    c = Canvas(100, 100)
    c.circle(0, 0, 0.95, WHITE, (60, 120, 200), 0.1)
    c.line([(-0.45, -0.45), (0.2, 0.2)], (150, 95, 50), 0.16)
    c.poly([(0.1, 0.3), (0.3, 0.1), (0.62, 0.42), (0.42, 0.62)], (150, 150, 160))
    c.poly([(0.42, 0.62), (0.62, 0.42), (0.75, 0.75)], (60, 120, 200))
    return c.save("paintbrush")


def main(chains=None):
    os.makedirs(ART, exist_ok=True)
    if chains is None:
        chains = json.load(open(os.path.join(CATALOGUE, "chains.json")))["chains"]
    made = [event_fair(), event_christmas(), rush_truck(), rush_button(), paintbrush()]
    for ch in chains:
        if ch["name"] not in EMBLEMS:
            continue
        col = hexrgb(ch["colour"])
        levels = len(ch["tiles"])
        for i, t in enumerate(ch["tiles"]):
            name = t.get("name", "%s_%d" % (ch["name"], i + 1))
            made.append(item(t.get("sprite", name), ch["name"], col, i + 1, levels, bool(t.get("energy"))))
    return made


if __name__ == "__main__":
    print("%d pictures in %s" % (len(main()), ART))
    sys.exit(0)
