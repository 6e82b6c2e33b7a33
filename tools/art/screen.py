"""The board screen's and the start-up scene's pictures: buttons, frames,
slots, bars and dots drawn in greys so that the builders' tints colour them,
and the pictures that show as they are (the help hand, the level-up badge,
the unlimited-energy mark, the video mark, the settings gear, the board's
background and the loading screen).

Drawn with Pillow at four times the size and scaled down, so edges are
smooth; nothing random and no time stamps, so every run writes the same
bytes. Called from make_art.py's main:

    screen.draw_all(ART)
"""
import json
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # samples per pixel side
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


# ------------------------------------------------------------- helpers

class Canvas:
    """An RGBA picture drawn at SS times its size."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))

    def s(self, v):
        return v * SS

    def box(self, x0, y0, x1, y1):
        return [x0 * SS, y0 * SS, x1 * SS, y1 * SS]

    def mask(self, draw_fn):
        m = Image.new("L", self.im.size, 0)
        draw_fn(ImageDraw.Draw(m))
        return m

    def fill(self, mask, colour, alpha=1.0):
        """Paints `colour` (an RGB tuple or a picture of the canvas size) through `mask`."""
        if isinstance(colour, tuple):
            layer = Image.new("RGBA", self.im.size, colour + (255,))
        else:
            layer = colour
        if alpha < 1:
            mask = mask.point(lambda v: int(v * alpha + 0.5))
        layer = layer.copy()
        a = layer.getchannel("A")
        layer.putalpha(Image.composite(a, Image.new("L", self.im.size, 0), mask))
        self.im = Image.alpha_composite(self.im, layer)

    def shadow(self, mask, dx, dy, blur, alpha):
        m = mask.filter(ImageFilter.GaussianBlur(blur * SS))
        moved = Image.new("L", self.im.size, 0)
        moved.paste(m, (dx * SS, dy * SS))
        self.fill(moved, (0, 0, 0), alpha)

    def gradient(self, top, bottom, y0=0, y1=None):
        """A vertical gradient picture from `top` (at row y0) to `bottom` (at y1)."""
        y1 = self.h if y1 is None else y1
        col = Image.new("RGBA", (1, self.im.size[1]))
        px = col.load()
        for y in range(self.im.size[1]):
            t = min(1.0, max(0.0, (y / SS - y0) / max(1e-6, (y1 - y0))))
            px[0, y] = tuple(int(top[i] + (bottom[i] - top[i]) * t + 0.5) for i in range(3)) + (255,)
        return col.resize(self.im.size, Image.NEAREST)

    def save(self, art, name):
        out = self.im.resize((self.w, self.h), Image.LANCZOS)
        out.save(os.path.join(art, name + ".png"), optimize=True)
        return name


def grey(v):
    return (v, v, v)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size * SS)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(3))


# ----------------------------------------------- tintable (grey) pieces

def button(art):
    """A pill-cornered button: light face, a darker lip along the bottom."""
    w, h, r = 200, 84, 26
    c = Canvas(w, h)
    body = c.mask(lambda d: d.rounded_rectangle(c.box(2, 2, w - 2, h - 2), c.s(r), fill=255))
    c.fill(body, grey(150))  # the lip
    face = c.mask(lambda d: d.rounded_rectangle(c.box(2, 2, w - 2, h - 9), c.s(r), fill=255))
    c.fill(face, c.gradient(grey(255), grey(212), 2, h - 9))
    shine = c.mask(lambda d: d.rounded_rectangle(c.box(10, 7, w - 10, 26), c.s(10), fill=255))
    c.fill(shine, grey(255), 0.55)
    return c.save(art, "button")


def button_round(art):
    w = 96
    c = Canvas(w, w)
    body = c.mask(lambda d: d.ellipse(c.box(2, 2, w - 2, w - 2), fill=255))
    c.fill(body, grey(150))
    face = c.mask(lambda d: d.ellipse(c.box(2, 2, w - 2, w - 8), fill=255))
    c.fill(face, c.gradient(grey(255), grey(210), 2, w - 8))
    shine = c.mask(lambda d: d.ellipse(c.box(20, 8, w - 20, 34), fill=255))
    c.fill(shine, grey(255), 0.5)
    return c.save(art, "button_round")


def window_frame(art):
    """A window's frame: a rim, and a face that is lighter at the top."""
    w, r = 240, 46
    c = Canvas(w, w)
    outer = c.mask(lambda d: d.rounded_rectangle(c.box(0, 0, w, w), c.s(r), fill=255))
    c.fill(outer, grey(170))
    inner = c.mask(lambda d: d.rounded_rectangle(c.box(8, 8, w - 8, w - 8), c.s(r - 8), fill=255))
    c.fill(inner, c.gradient(grey(255), grey(228), 8, w - 8))
    edge = c.mask(lambda d: d.rounded_rectangle(c.box(8, 8, w - 8, w - 8), c.s(r - 8), outline=255,
                                                width=c.s(3)))
    c.fill(edge, grey(255), 0.8)
    return c.save(art, "window_frame")


def panel(art):
    """A low panel (the item information strip): small corners, a top rim."""
    w, h, r = 160, 80, 16
    c = Canvas(w, h)
    outer = c.mask(lambda d: d.rounded_rectangle(c.box(0, 0, w, h), c.s(r), fill=255))
    c.fill(outer, c.gradient(grey(255), grey(220)))
    rim = c.mask(lambda d: d.rounded_rectangle(c.box(0, 0, w, h), c.s(r), outline=255, width=c.s(3)))
    c.fill(rim, grey(160))
    return c.save(art, "panel")


def slot(art):
    """A slot that things sit in: a sunken square."""
    w, r = 120, 22
    c = Canvas(w, w)
    outer = c.mask(lambda d: d.rounded_rectangle(c.box(0, 0, w, w), c.s(r), fill=255))
    c.fill(outer, grey(255))
    inner = c.mask(lambda d: d.rounded_rectangle(c.box(6, 6, w - 6, w - 6), c.s(r - 5), fill=255))
    c.fill(inner, c.gradient(grey(170), grey(205), 6, w - 6))
    return c.save(art, "slot")


def slot_glow(art):
    """A soft round light behind a picture."""
    w = 120
    c = Canvas(w, w)
    disc = c.mask(lambda d: d.ellipse(c.box(14, 14, w - 14, w - 14), fill=255))
    c.fill(disc.filter(ImageFilter.GaussianBlur(10 * SS)), grey(255))
    return c.save(art, "slot_glow")


def dot(art):
    """A notification dot: a disc with a pale rim and a glint."""
    w = 48
    c = Canvas(w, w)
    c.fill(c.mask(lambda d: d.ellipse(c.box(1, 1, w - 1, w - 1), fill=255)), grey(255))
    c.fill(c.mask(lambda d: d.ellipse(c.box(5, 5, w - 5, w - 5), fill=255)), c.gradient(grey(235), grey(190), 5, w - 5))
    c.fill(c.mask(lambda d: d.ellipse(c.box(13, 9, 25, 19), fill=255)), grey(255), 0.8)
    return c.save(art, "dot")


def bar(art):
    """A progress bar's track and fill: a pill."""
    w, h = 200, 28
    c = Canvas(w, h)
    c.fill(c.mask(lambda d: d.rounded_rectangle(c.box(0, 0, w, h), c.s(h / 2), fill=255)),
           c.gradient(grey(255), grey(205)))
    c.fill(c.mask(lambda d: d.rounded_rectangle(c.box(8, 3, w - 8, 10), c.s(3), fill=255)), grey(255), 0.5)
    return c.save(art, "bar")


def rays(art):
    """A sunburst behind a reward or a badge."""
    w = 260
    c = Canvas(w, w)
    cx = cy = w / 2

    def draw(d):
        n = 16
        for i in range(n):
            a0 = 2 * math.pi * i / n
            a1 = a0 + math.pi / n
            pts = [(c.s(cx), c.s(cy)), (c.s(cx + w * math.cos(a0)), c.s(cy + w * math.sin(a0))),
                   (c.s(cx + w * math.cos(a1)), c.s(cy + w * math.sin(a1)))]
            d.polygon(pts, fill=255)
    m = c.mask(draw)
    # Bright at the centre, gone at the picture's inscribed circle.
    size = c.im.size[0]
    fade = Image.radial_gradient("L").resize((size, size)).point(lambda v: max(0, 255 - int(v * 255 / 181)))
    fade = fade.point(lambda v: int(255 * (v / 255) ** 1.5))
    m = Image.composite(m, Image.new("L", m.size, 0), fade)
    c.fill(m, grey(255), 0.8)
    c.fill(fade, grey(255), 0.3)
    return c.save(art, "rays")


# ------------------------------------------------ pictures shown as drawn

def hand(art):
    """The help hand: a white glove, its forefinger's tip near the picture's
    centre (where the hand is placed), so it points at the cell it is on."""
    w = 160
    c = Canvas(w, w)
    ink = (45, 40, 60)
    # The glove in picture pixels, finger pointing up and a little left.
    finger = [(66, 70), (74, 26), (78, 20), (86, 20), (90, 27), (88, 74)]
    palm = (58, 66, 132, 140)

    def glove(d, grow):
        g = grow * SS
        d.rounded_rectangle([palm[0] * SS - g, palm[1] * SS - g, palm[2] * SS + g, palm[3] * SS + g], 24 * SS + g, fill=255)
        d.rounded_rectangle([68 * SS - g, 18 * SS - g, 92 * SS + g, 90 * SS + g], 12 * SS + g, fill=255)
        for k, (x0, y0) in enumerate(((92, 60), (104, 66), (116, 74))):
            d.rounded_rectangle([x0 * SS - g, y0 * SS - g, (x0 + 20) * SS + g, (y0 + 44) * SS + g], 10 * SS + g, fill=255)
        d.rounded_rectangle([40 * SS - g, 84 * SS - g, 74 * SS + g, 108 * SS + g], 12 * SS + g, fill=255)  # thumb
    outline = c.mask(lambda d: glove(d, 5))
    c.shadow(outline, 4, 5, 4, 0.35)
    c.fill(outline, ink)
    body = c.mask(lambda d: glove(d, 0))
    c.fill(body, c.gradient((255, 255, 255), (222, 226, 238), 18, 140))
    # Knuckle creases and the cuff.
    creases = c.mask(lambda d: [d.line([c.s(x), c.s(y0), c.s(x), c.s(y1)], fill=255, width=c.s(2))
                                for x, y0, y1 in ((92, 86, 104), (104, 90, 108), (116, 96, 112))])
    c.fill(creases, ink, 0.55)
    cuff = c.mask(lambda d: d.rounded_rectangle(c.box(70, 126, 138, 150), c.s(8), fill=255))
    c.fill(cuff, ink)
    c.fill(c.mask(lambda d: d.rounded_rectangle(c.box(74, 129, 134, 146), c.s(6), fill=255)), (255, 196, 64))
    # A tap ring at the fingertip, so the point is plain on any cell.
    ring = c.mask(lambda d: d.ellipse(c.box(66, 8, 96, 38), outline=255, width=c.s(3)))
    c.fill(ring, (255, 196, 64), 0.9)
    del finger
    return c.save(art, "hand")


def icon_infinity(art):
    """Unlimited energy: a golden infinity sign with a dark outline."""
    w, h = 120, 72
    c = Canvas(w, h)

    def lemniscate(d, width):
        pts = []
        for i in range(241):
            t = 2 * math.pi * i / 240
            den = 1 + math.sin(t) ** 2
            x = 50 * math.cos(t) / den
            y = 50 * math.sin(t) * math.cos(t) / den
            pts.append((c.s(w / 2 + x), c.s(h / 2 + y * 1.1)))
        d.line(pts, fill=255, width=c.s(width), joint="curve")
    c.fill(c.mask(lambda d: lemniscate(d, 18)), (70, 45, 10))
    c.fill(c.mask(lambda d: lemniscate(d, 11)), c.gradient((255, 236, 120), (240, 160, 20), 10, h - 10))
    return c.save(art, "icon_infinity")


def icon_video(art):
    """An advert to watch: a rounded screen with a play mark."""
    w = 96
    c = Canvas(w, w)
    body = c.mask(lambda d: d.rounded_rectangle(c.box(6, 16, w - 6, w - 16), c.s(14), fill=255))
    c.shadow(body, 0, 3, 3, 0.35)
    c.fill(body, c.gradient((255, 90, 90), (200, 30, 50), 16, w - 16))
    play = c.mask(lambda d: d.polygon([(c.s(38), c.s(32)), (c.s(38), c.s(64)), (c.s(66), c.s(48))], fill=255))
    c.fill(play, (255, 255, 255))
    return c.save(art, "icon_video")


def icon_settings(art):
    """The options: a gear."""
    w = 96
    c = Canvas(w, w)
    cx = cy = w / 2

    def gear(d):
        teeth = 8
        pts = []
        for i in range(teeth * 4):
            a = 2 * math.pi * i / (teeth * 4)
            r = 40 if (i % 4) in (1, 2) else 31
            pts.append((c.s(cx + r * math.cos(a)), c.s(cy + r * math.sin(a))))
        d.polygon(pts, fill=255)
        d.ellipse(c.box(cx - 14, cy - 14, cx + 14, cy + 14), fill=0)
    m = c.mask(gear)
    c.shadow(m, 0, 3, 2, 0.4)
    c.fill(m, c.gradient((250, 250, 255), (190, 200, 220)))
    return c.save(art, "icon_settings")


def level_up(art):
    """The level-up badge: a golden medal with an arrow up and a ribbon."""
    w = 260
    c = Canvas(w, w)
    ribbon = c.mask(lambda d: [d.polygon([(c.s(x0), c.s(150)), (c.s(x0 + 44), c.s(150)), (c.s(x0 + 44), c.s(250)),
                                          (c.s(x0 + 22), c.s(228)), (c.s(x0), c.s(250))], fill=255)
                               for x0 in (72, 144)])
    c.fill(ribbon, c.gradient((220, 60, 70), (150, 25, 45), 150, 250))
    disc = c.mask(lambda d: d.ellipse(c.box(30, 14, 230, 214), fill=255))
    c.shadow(disc, 0, 5, 5, 0.4)
    c.fill(disc, c.gradient((255, 226, 110), (214, 140, 20), 14, 214))
    inner = c.mask(lambda d: d.ellipse(c.box(52, 36, 208, 192), fill=255))
    c.fill(inner, c.gradient((250, 175, 40), (255, 222, 100), 36, 192))
    arrow = c.mask(lambda d: d.polygon([(c.s(130), c.s(52)), (c.s(184), c.s(112)), (c.s(150), c.s(112)),
                                        (c.s(150), c.s(170)), (c.s(110), c.s(170)), (c.s(110), c.s(112)),
                                        (c.s(76), c.s(112))], fill=255))
    c.shadow(arrow, 0, 3, 2, 0.3)
    c.fill(arrow, (255, 255, 255))
    return c.save(art, "level_up")


def background(art):
    """The board screen's background: a dark blue wall with a lattice, the
    same all the way across so any sideways offset looks alike."""
    w, h = 800, 480
    c = Canvas(w, h)
    c.fill(c.mask(lambda d: d.rectangle(c.box(0, 0, w, h), fill=255)), c.gradient((34, 42, 70), (20, 24, 42)))
    step = 40

    def lattice(d):
        for k in range(-h // step - 1, w // step + h // step + 2):
            x = k * step
            d.line([c.s(x), 0, c.s(x + h), c.s(h)], fill=255, width=c.s(2))
            d.line([c.s(x), 0, c.s(x - h), c.s(h)], fill=255, width=c.s(2))
    c.fill(c.mask(lattice), (120, 140, 200), 0.10)

    def studs(d):
        for yy in range(0, h + step, step):
            for xx in range(0, w + step, step):
                x = xx + (step / 2 if (yy // step) % 2 else 0)
                d.ellipse(c.box(x - 3, yy - 3, x + 3, yy + 3), fill=255)
    c.fill(c.mask(studs), (150, 170, 230), 0.10)
    return c.save(art, "background_default")


def loading_background(art):
    """The loading screen: a night sky over the town, the game's name, and
    a spotlight where the food picture stands."""
    w, h = 540, 960
    c = Canvas(w, h)
    c.fill(c.mask(lambda d: d.rectangle(c.box(0, 0, w, h), fill=255)), c.gradient((28, 18, 56), (12, 40, 62)))
    light = c.mask(lambda d: d.ellipse(c.box(70, 250, 470, 650), fill=255)).filter(ImageFilter.GaussianBlur(60 * SS))
    c.fill(light, (255, 210, 150), 0.35)

    def stars(d):
        # A fixed scatter: a simple congruential walk keeps every run the same.
        v = 12345
        for _ in range(90):
            v = (v * 1103515245 + 12345) % 2 ** 31
            x = v % w
            v = (v * 1103515245 + 12345) % 2 ** 31
            y = v % 260
            r = 1 + (v >> 8) % 3 * 0.6
            d.ellipse(c.box(x - r, y - r, x + r, y + r), fill=255)
    c.fill(c.mask(stars), (255, 255, 230), 0.8)

    def town(d):
        x = 0
        v = 777
        while x < w:
            v = (v * 1103515245 + 12345) % 2 ** 31
            bw = 40 + v % 50
            bh = 90 + (v >> 7) % 120
            d.rectangle(c.box(x, h - bh, x + bw, h), fill=255)
            if (v >> 3) % 2:
                d.polygon([(c.s(x), c.s(h - bh)), (c.s(x + bw / 2), c.s(h - bh - 30)), (c.s(x + bw), c.s(h - bh))], fill=255)
            x += bw + 4
    skyline = c.mask(town)
    c.fill(skyline, (10, 12, 28))

    def windows(d):
        v = 4242
        for _ in range(70):
            v = (v * 1103515245 + 12345) % 2 ** 31
            x = v % w
            v = (v * 1103515245 + 12345) % 2 ** 31
            y = h - 20 - v % 150
            d.rectangle(c.box(x, y, x + 6, y + 8), fill=255)
    c.fill(Image.composite(c.mask(windows), Image.new("L", c.im.size, 0), skyline), (255, 200, 90), 0.85)
    title = font(56)
    d = ImageDraw.Draw(c.im)
    text = "mergecase"
    tw = d.textlength(text, font=title)
    glow = c.mask(lambda m: m.text(((c.s(w) - tw) / 2, c.s(120)), text, font=title, fill=255))
    c.fill(glow.filter(ImageFilter.GaussianBlur(6 * SS)), (255, 170, 60), 0.7)
    c.fill(glow, (255, 240, 210))
    return c.save(art, "loading_background")


def _plate(c, cx, cy):
    plate = c.mask(lambda d: d.ellipse(c.box(cx - 120, cy + 62, cx + 120, cy + 112), fill=255))
    c.shadow(plate, 0, 6, 6, 0.35)
    c.fill(plate, c.gradient((250, 250, 255), (200, 205, 220), cy + 62, cy + 112))


def food_croissant(c):
    cx, cy = 150, 150
    _plate(c, cx, cy)
    segs = [(-88, 34, 30), (-50, 14, 40), (0, 0, 50), (50, 14, 40), (88, 34, 30)]
    for dx, dy, r in segs:
        m = c.mask(lambda d, dx=dx, dy=dy, r=r: d.ellipse(c.box(cx + dx - r, cy + dy - r * 0.9, cx + dx + r, cy + dy + r * 0.9), fill=255))
        c.fill(m, (130, 70, 20))
        m2 = c.mask(lambda d, dx=dx, dy=dy, r=r: d.ellipse(c.box(cx + dx - r + 4, cy + dy - r * 0.9 + 3, cx + dx + r - 4, cy + dy + r * 0.9 - 6), fill=255))
        c.fill(m2, c.gradient((250, 196, 96), (214, 130, 40), cy + dy - r, cy + dy + r))
    shine = c.mask(lambda d: d.ellipse(c.box(cx - 30, cy - 40, cx + 10, cy - 24), fill=255))
    c.fill(shine, (255, 240, 200), 0.7)


def food_coffee(c):
    cx, cy = 150, 150
    _plate(c, cx, cy)
    cup = c.mask(lambda d: d.rounded_rectangle(c.box(cx - 70, cy - 40, cx + 70, cy + 80), c.s(40), fill=255))
    handle = c.mask(lambda d: d.ellipse(c.box(cx + 50, cy - 10, cx + 110, cy + 50), outline=255, width=c.s(14)))
    c.fill(handle, (225, 225, 235))
    c.fill(cup, c.gradient((255, 255, 255), (205, 210, 225), cy - 40, cy + 80))
    band = c.mask(lambda d: d.rectangle(c.box(cx - 70, cy + 10, cx + 70, cy + 26), fill=255))
    c.fill(Image.composite(band, Image.new("L", band.size, 0), cup), (220, 80, 70))
    top = c.mask(lambda d: d.ellipse(c.box(cx - 70, cy - 58, cx + 70, cy - 22), fill=255))
    c.fill(top, (240, 240, 248))
    coffee = c.mask(lambda d: d.ellipse(c.box(cx - 60, cy - 52, cx + 60, cy - 28), fill=255))
    c.fill(coffee, (110, 60, 30))
    heart = c.mask(lambda d: [d.ellipse(c.box(cx - 16, cy - 48, cx, cy - 36), fill=255),
                              d.ellipse(c.box(cx, cy - 48, cx + 16, cy - 36), fill=255),
                              d.polygon([(c.s(cx - 15), c.s(cy - 40)), (c.s(cx + 15), c.s(cy - 40)), (c.s(cx), c.s(cy - 30))], fill=255)])
    c.fill(heart, (240, 210, 170))
    steam = c.mask(lambda d: [d.arc(c.box(cx - 40 + k * 28, cy - 130, cx - 10 + k * 28, cy - 70), 100, 260, fill=255, width=c.s(6))
                              for k in range(3)])
    c.fill(steam, (255, 255, 255), 0.6)


def food_cupcake(c):
    cx, cy = 150, 150
    _plate(c, cx, cy)
    case = c.mask(lambda d: d.polygon([(c.s(cx - 70), c.s(cy)), (c.s(cx + 70), c.s(cy)), (c.s(cx + 52), c.s(cy + 86)), (c.s(cx - 52), c.s(cy + 86))], fill=255))
    c.fill(case, c.gradient((120, 190, 250), (60, 130, 210), cy, cy + 86))
    pleats = c.mask(lambda d: [d.line([c.s(cx - 56 + 16 * k), c.s(cy + 4), c.s(cx - 44 + 13 * k), c.s(cy + 84)], fill=255, width=c.s(3)) for k in range(8)])
    c.fill(Image.composite(pleats, Image.new("L", pleats.size, 0), case), (40, 90, 170), 0.6)
    for r, dy in ((78, -8), (62, -44), (40, -76)):
        m = c.mask(lambda d, r=r, dy=dy: d.ellipse(c.box(cx - r, cy + dy - r * 0.5, cx + r, cy + dy + r * 0.5), fill=255))
        c.fill(m, c.gradient((255, 215, 230), (240, 140, 180), cy + dy - r * 0.5, cy + dy + r * 0.5))
    cherry = c.mask(lambda d: d.ellipse(c.box(cx - 16, cy - 118, cx + 16, cy - 86), fill=255))
    c.fill(cherry, (210, 30, 50))
    c.fill(c.mask(lambda d: d.ellipse(c.box(cx - 8, cy - 112, cx, cy - 104), fill=255)), (255, 220, 220))
    sprinkles = c.mask(lambda d: [d.line([c.s(cx + x), c.s(cy + y), c.s(cx + x + 8), c.s(cy + y - 5)], fill=255, width=c.s(4))
                                  for x, y in ((-50, -10), (-20, -30), (20, -14), (40, -36), (-35, -52), (5, -60), (30, -70), (-8, -2))])
    c.fill(sprinkles, (255, 250, 180))


def food_donut(c):
    cx, cy = 150, 150
    _plate(c, cx, cy)
    ring = c.mask(lambda d: [d.ellipse(c.box(cx - 100, cy - 70, cx + 100, cy + 90), fill=255),
                             d.ellipse(c.box(cx - 30, cy - 10, cx + 30, cy + 30), fill=0)])
    c.shadow(ring, 0, 4, 4, 0.3)
    c.fill(ring, c.gradient((240, 180, 100), (190, 120, 50), cy - 70, cy + 90))
    icing = c.mask(lambda d: [d.ellipse(c.box(cx - 88, cy - 64, cx + 88, cy + 70), fill=255),
                              d.ellipse(c.box(cx - 38, cy - 16, cx + 38, cy + 34), fill=0)])
    c.fill(icing, c.gradient((170, 100, 210), (120, 60, 170), cy - 64, cy + 70))
    sprinkles = c.mask(lambda d: [d.line([c.s(cx + x), c.s(cy + y), c.s(cx + x + 9), c.s(cy + y + 4)], fill=255, width=c.s(4))
                                  for x, y in ((-70, -10), (-50, -40), (-10, -52), (30, -46), (58, -22), (64, 16), (40, 44), (-20, 50), (-60, 30))])
    c.fill(sprinkles, (255, 240, 120))
    shine = c.mask(lambda d: d.arc(c.box(cx - 76, cy - 56, cx + 40, cy + 20), 190, 250, fill=255, width=c.s(8)))
    c.fill(shine, (255, 255, 255), 0.45)


def loading_food(art):
    made = []
    for i, draw in enumerate((food_croissant, food_coffee, food_cupcake, food_donut)):
        c = Canvas(300, 300)
        draw(c)
        made.append(c.save(art, "loading_food_%d" % i))
    return made


def loading_spinner(art):
    """Eight dots, each brighter than the last, turned by the overlay."""
    w = 140
    c = Canvas(w, w)
    for i in range(8):
        a = -math.pi / 2 + 2 * math.pi * i / 8
        x, y = w / 2 + 48 * math.cos(a), w / 2 + 48 * math.sin(a)
        r = 8 + i * 0.9
        m = c.mask(lambda d, x=x, y=y, r=r: d.ellipse(c.box(x - r, y - r, x + r, y + r), fill=255))
        c.fill(m, (255, 230, 190), 0.25 + 0.75 * i / 7)
    return c.save(art, "loading_spinner")


# Pictures drawn as slices: the renderer keeps this many pixels at each edge
# at their size and stretches only the middle (content/art/borders.json).
BORDERS = {"button": 30, "button_round": 0, "window_frame": 56, "panel": 20, "slot": 28, "bar": 14}


def write_borders(art):
    borders = {k: v for k, v in sorted(BORDERS.items()) if v > 0}
    with open(os.path.join(art, "borders.json"), "w") as f:
        json.dump(borders, f, indent=1, sort_keys=True)
        f.write("\n")


def draw_all(art):
    os.makedirs(art, exist_ok=True)
    write_borders(art)
    made = [button(art), button_round(art), window_frame(art), panel(art), slot(art), slot_glow(art), dot(art),
            bar(art), rays(art), hand(art), icon_infinity(art), icon_video(art), icon_settings(art),
            level_up(art), background(art), loading_background(art), loading_spinner(art)]
    made += loading_food(art)
    return made
