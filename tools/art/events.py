"""Pictures of the timed events and the locations, drawn with Pillow.

Called from make_art.py's main; also runs alone:

    /usr/bin/python3 tools/art/events.py     # writes its pictures into content/art/

Everything is drawn at four times the size and scaled down, with fixed
shapes and colours only, so every run writes the same bytes.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "content", "art")
SS = 4  # supersampling

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GOLD = (246, 196, 40)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    """Drawing in units: (0, 0) is the centre, x right, y up, the shorter
    side spans -1 .. 1. Large pictures take fewer samples."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)
        self.k = min(w, h) * ss / 2

    def p(self, x, y):
        return (self.w * self.ss / 2 + x * self.k, self.h * self.ss / 2 - y * self.k)

    def px(self, x, y):
        """A point given in pixels from the top left."""
        return (x * self.ss, y * self.ss)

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


# ---------------------------------------------------- renovation pictures
#
# Drawn in picture pixels from the top left (y down), at half the size the
# location shows them and with two samples a side: a location picture is
# large and flat, and the screen scales it up smoothly.

class Pic:
    def __init__(self, name, w, h, half=True):
        self.name, self.w, self.h = name, w, h
        self.out = (w // 2, h // 2) if half else (w, h)
        self.s = (0.5 if half else 1.0) * 2  # pixels of the picture to canvas pixels
        self.img = Image.new("RGBA", (int(w * self.s), int(h * self.s)), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def r(self, x0, y0, x1, y1):
        return [x0 * self.s, y0 * self.s, x1 * self.s, y1 * self.s]

    def rect(self, x0, y0, x1, y1, fill, radius=0, outline=None, width=0):
        if radius:
            self.d.rounded_rectangle(self.r(x0, y0, x1, y1), radius=radius * self.s, fill=fill, outline=outline,
                                     width=int(width * self.s))
        else:
            self.d.rectangle(self.r(x0, y0, x1, y1), fill=fill, outline=outline, width=int(width * self.s))

    def ellipse(self, x0, y0, x1, y1, fill, outline=None, width=0):
        self.d.ellipse(self.r(x0, y0, x1, y1), fill=fill, outline=outline, width=int(width * self.s))

    def poly(self, pts, fill):
        self.d.polygon([(x * self.s, y * self.s) for x, y in pts], fill=fill)

    def line(self, pts, fill, width):
        self.d.line([(x * self.s, y * self.s) for x, y in pts], fill=fill, width=max(1, int(width * self.s)))

    def save(self):
        out = self.img.resize(self.out, Image.LANCZOS)
        out.save(os.path.join(ART, self.name + ".png"), "PNG", optimize=False, compress_level=9)
        return self.name


def shade(c, t):
    return mix(c, BLACK, t)


def light(c, t):
    return mix(c, WHITE, t)


def cafe_back():
    p = Pic("cafe_back", 1600, 1920)
    p.rect(0, 0, 1600, 1920, (236, 230, 222))
    p.rect(0, 1210, 1600, 1240, (200, 190, 180))
    return p.save()


def cafe_wall(i):
    p = Pic("cafe_wall_%d" % i, 1600, 1220)
    if i == 0:
        p.rect(0, 0, 1600, 1220, (168, 168, 160))
        for x, y in ((260, 300), (900, 520), (1300, 200), (520, 820)):
            p.line([(x, y), (x + 40, y + 60), (x + 10, y + 120), (x + 60, y + 190)], (120, 120, 112), 6)
        p.rect(0, 1100, 1600, 1220, (140, 138, 130))
    else:
        base = [(232, 192, 122), (140, 192, 160), (192, 138, 184)][i - 1]
        p.rect(0, 0, 1600, 1220, base)
        if i == 1:
            for x in range(0, 1600, 80):
                p.rect(x, 0, x + 30, 1100, light(base, 0.35))
        elif i == 2:
            for y in range(60, 1100, 140):
                for x in range(60 + (y // 140 % 2) * 70, 1600, 140):
                    p.ellipse(x - 18, y - 18, x + 18, y + 18, light(base, 0.45))
                    p.ellipse(x - 7, y - 7, x + 7, y + 7, (240, 200, 90))
        else:
            for y in range(0, 1100, 120):
                for x in range((y // 120 % 2) * 60, 1600, 120):
                    p.poly([(x, y + 60), (x + 60, y), (x + 120, y + 60), (x + 60, y + 120)], light(base, 0.22))
        p.rect(0, 1080, 1600, 1220, shade(base, 0.35))
        p.rect(0, 1080, 1600, 1096, light(base, 0.5))
    # The window of the cafe, the same in every wallpaper.
    p.rect(-0 + 180, 250, 620, 700, (120, 90, 60), radius=14)
    p.rect(200, 270, 600, 680, (170, 215, 240))
    p.line([(400, 270), (400, 680)], (120, 90, 60), 14)
    p.line([(200, 475), (600, 475)], (120, 90, 60), 14)
    return p.save()


def cafe_floor(i):
    p = Pic("cafe_floor_%d" % i, 1600, 720)
    if i == 0:
        p.rect(0, 0, 1600, 720, (150, 148, 142))
        for x, y, r in ((300, 300, 80), (1100, 500, 120), (800, 150, 60)):
            p.ellipse(x - r, y - r * 0.5, x + r, y + r * 0.5, (130, 128, 122))
    elif i == 1:
        for k, y in enumerate(range(0, 720, 72)):
            for x in range(-(k % 2) * 200, 1600, 400):
                c = [(176, 122, 69), (160, 108, 58), (188, 134, 80)][(x // 400 + k) % 3]
                p.rect(x, y, x + 400, y + 72, c, outline=shade(c, 0.3), width=3)
    elif i == 2:
        for y in range(0, 720, 90):
            for x in range(0, 1600, 90):
                c = (122, 143, 168) if (x // 90 + y // 90) % 2 == 0 else (226, 232, 240)
                p.rect(x, y, x + 90, y + 90, c)
    else:
        p.rect(0, 0, 1600, 720, (160, 74, 90))
        p.rect(60, 60, 1540, 660, None, outline=(230, 190, 120), width=16)
        for x in range(160, 1500, 160):
            p.ellipse(x - 20, 340, x + 20, 380, (200, 120, 130))
    p.rect(0, 0, 1600, 14, (0, 0, 0, 60))
    return p.save()


def cafe_counter(i):
    p = Pic("cafe_counter_%d" % i, 600, 420)
    if i == 0:
        for x, y in ((40, 200), (300, 200), (170, 40)):
            p.rect(x, y, x + 250, y + 200, (150, 110, 60), outline=(100, 70, 40), width=8)
            p.line([(x + 10, y + 10), (x + 240, y + 190)], (100, 70, 40), 8)
        return p.save()
    c = [(138, 90, 52), (58, 58, 68), (216, 208, 192)][i - 1]
    p.rect(20, 150, 580, 420, c, radius=10)
    p.rect(0, 130, 600, 170, shade(c, 0.3), radius=8)
    p.rect(60, 200, 540, 380, light(c, 0.12), radius=6)
    # A coffee machine and cups on top.
    p.rect(80, 20, 240, 130, (90, 90, 100), radius=10)
    p.rect(110, 40, 210, 90, (40, 40, 48), radius=6)
    for x in (320, 400, 480):
        p.rect(x, 80, x + 50, 130, WHITE, radius=8)
        p.ellipse(x + 44, 92, x + 66, 118, None, outline=WHITE, width=6)
    return p.save()


def cafe_table(i):
    p = Pic("cafe_table_%d" % i, 460, 340)
    if i == 0:
        p.rect(150, 120, 330, 300, (150, 110, 60), outline=(100, 70, 40), width=8)
        return p.save()
    c = [(185, 139, 90), (230, 230, 230), (90, 127, 185)][i - 1]
    for x in (20, 360):
        p.rect(x, 120, x + 80, 300, shade(c, 0.25), radius=14)
        p.rect(x - 10, 90, x + 90, 130, shade(c, 0.1), radius=10)
    p.ellipse(90, 60, 370, 150, c)
    p.rect(215, 120, 245, 320, shade(c, 0.35))
    p.ellipse(160, 300, 300, 336, shade(c, 0.35))
    p.rect(200, 50, 240, 90, WHITE, radius=6)
    return p.save()


def cafe_lamp(i):
    p = Pic("cafe_lamp_%d" % i, 240, 360)
    p.line([(120, 0), (120, 200)], (60, 60, 60), 6)
    if i == 0:
        p.ellipse(95, 190, 145, 250, (250, 245, 200))
        return p.save()
    c = [(242, 201, 76), (111, 207, 151), (235, 87, 87)][i - 1]
    p.ellipse(60, 250, 180, 330, (255, 250, 210, 160))
    p.poly([(40, 300), (90, 180), (150, 180), (200, 300)], c)
    p.rect(40, 292, 200, 306, shade(c, 0.3))
    return p.save()


def cafe_plant(i):
    p = Pic("cafe_plant_%d" % i, 260, 420)
    pot = (190, 110, 70)
    p.poly([(50, 280), (210, 280), (185, 410), (75, 410)], pot)
    p.rect(40, 270, 220, 300, shade(pot, 0.2), radius=8)
    if i == 0:
        return p.save()
    if i == 1:
        for a in range(-60, 61, 24):
            x = 130 + a * 1.4
            p.poly([(130, 280), (x - 18, 60 + abs(a)), (x + 18, 60 + abs(a))], (63, 154, 74))
    elif i == 2:
        p.rect(100, 90, 160, 285, (139, 191, 58), radius=28)
        p.rect(40, 150, 80, 240, (139, 191, 58), radius=18)
        p.rect(60, 220, 110, 246, (139, 191, 58), radius=10)
        p.rect(180, 120, 220, 220, (139, 191, 58), radius=18)
    else:
        p.line([(130, 280), (130, 140)], (60, 130, 60), 10)
        for x, y in ((90, 120), (170, 110), (130, 70), (100, 190), (165, 180)):
            p.ellipse(x - 30, y - 30, x + 30, y + 30, (194, 91, 143))
            p.ellipse(x - 10, y - 10, x + 10, y + 10, (250, 220, 100))
    return p.save()


def fair_back():
    p = Pic("fair_back", 1600, 1920)
    for k in range(12):
        y0 = k * 90
        p.rect(0, y0, 1600, y0 + 90, mix((120, 180, 235), (200, 230, 250), k / 11))
    p.rect(0, 1060, 1600, 1920, (110, 180, 90))
    for x in range(0, 1600, 70):
        p.line([(x, 1060), (x + 20, 1040)], (90, 160, 70), 6)
    p.poly([(700, 1920), (900, 1920), (840, 1060), (760, 1060)], (214, 190, 140))
    for x, y in ((200, 200), (1200, 320), (700, 120)):
        for dx, r in ((0, 60), (60, 45), (-55, 40)):
            p.ellipse(x + dx - r, y - r * 0.7, x + dx + r, y + r * 0.7, (250, 252, 255))
    return p.save()


def fair_plot(wide=False):
    w, h = (1400, 220) if wide else (400, 400)
    p = Pic("fair_plot_wide" if wide else "fair_plot", w, h)
    if wide:
        for x in range(40, 1400, 220):
            p.rect(x, 40, x + 24, 220, (140, 100, 60))
        p.line([(52, 60), (1352, 60)], (200, 170, 120), 8)
        return p.save()
    p.ellipse(20, 250, 380, 390, (170, 140, 100))
    p.rect(185, 120, 215, 330, (130, 90, 50))
    p.rect(100, 80, 300, 190, (200, 160, 100), radius=10, outline=(130, 90, 50), width=8)
    p.line([(150, 120), (250, 120)], (130, 90, 50), 8)
    p.line([(150, 150), (230, 150)], (130, 90, 50), 8)
    return p.save()


def fair_gate(i):
    c = [(224, 90, 90), (74, 143, 224), (224, 179, 74)][i - 1]
    p = Pic("fair_gate_%d" % i, 560, 440)
    for x in (40, 470):
        p.rect(x, 100, x + 50, 440, shade(c, 0.2))
    p.d.arc(p.r(40, 20, 520, 260), 180, 360, fill=c, width=int(40 * p.s))
    p.rect(130, 110, 430, 190, WHITE, radius=14, outline=c, width=8)
    for k, x in enumerate(range(160, 410, 50)):
        p.ellipse(x, 135, x + 30, 165, c if k % 2 == 0 else GOLD)
    return p.save()


def fair_carousel(i):
    c = [(224, 90, 154), (90, 192, 224), (154, 224, 90)][i - 1]
    p = Pic("fair_carousel_%d" % i, 500, 500)
    p.ellipse(40, 400, 460, 480, shade(c, 0.3))
    for k, x in enumerate(range(80, 440, 70)):
        p.rect(x, 170, x + 10, 420, (230, 220, 200))
        p.ellipse(x - 25, 290 + (k % 2) * 40, x + 35, 340 + (k % 2) * 40, WHITE)
    p.poly([(250, 20), (20, 180), (480, 180)], c)
    for x in range(20, 480, 46):
        p.ellipse(x, 165, x + 46, 205, light(c, 0.4))
    p.ellipse(235, 5, 265, 35, GOLD)
    return p.save()


def fair_wheel(i):
    c = [(224, 160, 74), (160, 90, 224), (74, 224, 176)][i - 1]
    p = Pic("fair_wheel_%d" % i, 580, 660)
    cx, cy, r = 290, 280, 240
    p.ellipse(cx - r, cy - r, cx + r, cy + r, None, outline=c, width=18)
    for k in range(12):
        a = k * math.pi / 6
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        p.line([(cx, cy), (x, y)], shade(c, 0.2), 6)
        p.rect(x - 26, y - 10, x + 26, y + 36, light(c, 0.3) if k % 2 else WHITE, radius=8)
    p.poly([(cx, cy), (cx - 150, 650), (cx - 110, 650)], (120, 120, 130))
    p.poly([(cx, cy), (cx + 150, 650), (cx + 110, 650)], (120, 120, 130))
    p.ellipse(cx - 24, cy - 24, cx + 24, cy + 24, GOLD)
    return p.save()


def fair_candy(i):
    c = [(242, 140, 184), (140, 211, 242), (242, 226, 140)][i - 1]
    p = Pic("fair_candy_%d" % i, 400, 380)
    p.rect(40, 180, 360, 380, (200, 150, 100), radius=8)
    p.rect(20, 170, 380, 200, shade(c, 0.3), radius=6)
    for k, x in enumerate(range(20, 380, 45)):
        p.rect(x, 60, x + 45, 175, c if k % 2 == 0 else WHITE)
    p.poly([(20, 60), (200, 0), (380, 60)], shade(c, 0.15))
    for x in (110, 200, 290):
        p.line([(x, 330), (x, 260)], (230, 220, 200), 6)
        p.ellipse(x - 32, 210, x + 32, 270, light(c, 0.25))
    return p.save()


def fair_balloons(i):
    c = [(224, 74, 74), (74, 224, 106), (74, 106, 224)][i - 1]
    p = Pic("fair_balloons_%d" % i, 280, 440)
    p.rect(70, 330, 210, 420, (180, 130, 80), radius=10)
    for x, y, col in ((80, 80, c), (140, 40, GOLD), (200, 90, light(c, 0.3)), (110, 160, WHITE), (175, 170, c)):
        p.line([(x, y + 45), (140, 330)], (240, 240, 240), 3)
        p.ellipse(x - 40, y - 50, x + 40, y + 50, col)
    return p.save()


def fair_lights(i):
    c = [(255, 216, 74), (255, 122, 216), (122, 255, 216)][i - 1]
    p = Pic("fair_lights_%d" % i, 1400, 220)
    for x in range(40, 1400, 220):
        p.rect(x, 40, x + 24, 220, (140, 100, 60))
    pts = [(52 + t * 13, 70 + 40 * math.sin(t / 100 * math.pi * 6) ** 2) for t in range(101)]
    p.line(pts, (60, 60, 60), 5)
    for k, (x, y) in enumerate(pts[::4]):
        col = c if k % 3 else WHITE
        p.ellipse(x - 14, y, x + 14, y + 34, col)
    return p.save()


def ui_small():
    made = []
    c = Canvas(100, 100)
    c.circle(0, 0, 0.96, WHITE)
    c.circle(0, 0, 0.8, None, (0, 0, 0, 40), 0.04)
    made.append(c.save("variant_button"))
    c = Canvas(118, 118)
    c.circle(0, 0, 0.97, None, WHITE, 0.12)
    made.append(c.save("variant_outline"))
    c = Canvas(150, 150)
    c.circle(0, 0, 0.96, (70, 120, 200))
    c.poly([(-0.6, 0.45), (-0.2, 0.6), (0.2, 0.45), (0.6, 0.6), (0.6, -0.45), (0.2, -0.6), (-0.2, -0.45), (-0.6, -0.6)],
           (245, 236, 210))
    c.line([(-0.2, 0.6), (-0.2, -0.45)], (200, 190, 160), 0.04)
    c.line([(0.2, 0.45), (0.2, -0.6)], (200, 190, 160), 0.04)
    c.circle(0.05, 0.05, 0.12, (230, 70, 70))
    made.append(c.save("map_button"))
    c = Canvas(90, 90)
    c.circle(0, 0, 0.96, WHITE)
    c.circle(0, 0, 0.84, (70, 120, 200))
    made.append(c.save("rush_stage"))
    c = Canvas(112, 112)
    c.circle(0, 0, 0.98, (0, 0, 0, 255))
    made.append(c.save("event_shade"))
    return made


def cafe_front():
    """The cafe as the map shows it: a shop front under an awning, in white
    so the map tints it with each cafe's colour."""
    p = Pic("cafe_front", 760, 380, half=False)
    p.rect(0, 0, 760, 380, (250, 250, 250))
    p.rect(40, 60, 720, 380, (235, 235, 235))
    for k, x in enumerate(range(40, 720, 68)):
        p.poly([(x, 60), (x + 68, 60), (x + 68, 130), (x + 34, 150), (x, 130)], (200, 200, 200) if k % 2 else WHITE)
    p.rect(30, 40, 730, 66, (170, 170, 170), radius=8)
    p.rect(90, 180, 330, 340, (150, 200, 230), outline=(120, 120, 120), width=8)
    p.rect(430, 170, 570, 380, (130, 100, 80), outline=(100, 80, 60), width=8)
    p.ellipse(545, 270, 560, 285, GOLD)
    p.rect(600, 190, 690, 300, (150, 200, 230), outline=(120, 120, 120), width=6)
    p.rect(240, 8, 520, 40, (90, 90, 90), radius=6)
    return p.save()


def renovation_pictures():
    made = [cafe_back(), cafe_front(), fair_back(), fair_plot(), fair_plot(True)]
    for i in range(4):
        made += [cafe_wall(i), cafe_floor(i), cafe_counter(i), cafe_table(i), cafe_lamp(i), cafe_plant(i)]
    for i in (1, 2, 3):
        made += [fair_gate(i), fair_carousel(i), fair_wheel(i), fair_candy(i), fair_balloons(i), fair_lights(i)]
    return made + ui_small()


def main():
    os.makedirs(ART, exist_ok=True)
    made = [event_fair(), event_christmas(), rush_truck(), rush_button(), paintbrush()]
    made += renovation_pictures()
    return made


if __name__ == "__main__":
    print("%d pictures in %s" % (len(main()), ART))
    sys.exit(0)
