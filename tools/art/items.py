"""The board's item pictures: one drawn object for every level of every chain.

Each level of a chain is its own object that grows in worth along the chain
(a torn page, a notebook, a leather journal, a case file ...), drawn here
with Pillow in fixed shapes and colours, so every run writes the same bytes.
The drawings of the chains live in items_case.py (the case's chains),
items_rewards.py (collectibles, cards and chests) and items_fair.py (the
events' and locations' chains); this file holds the drawing kit and puts a
picture together:

- a rounded tile in the chain's colour behind the object (generators wear a
  gold frame and a glow: tap them and they give things);
- the object, with a dark outline in the chain's colour and a soft shadow so
  it reads at the size of a board cell;
- the level as a small badge in the upper left corner (the board keeps the
  other corners for its timer, checkmark and energy marks).

A chain without a drawing here falls back to make_art.py's emblem.

    /usr/bin/python3 tools/art/make_art.py     # draws these with everything else
"""
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "content", "art")
SIZE = 120          # picture side in pixels, as the board expects
SS = 4              # samples per pixel side
N = SIZE * SS
K = N / 2.0         # canvas pixels per unit: the picture spans -1 .. 1

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GOLD = (244, 190, 48)
GOLD_DARK = (176, 118, 22)
PAPER = (250, 244, 226)
PAPER_OLD = (232, 218, 182)
INK = (52, 44, 40)
STEEL = (150, 160, 174)
BRASS = (214, 168, 64)
WOOD = (170, 112, 62)
WOOD_DARK = (118, 74, 38)
GLASS = (190, 226, 246)
RED = (214, 58, 52)


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.35):
    return mix(c, BLACK, t)


def X(x):
    return N / 2.0 + x * K


def Y(y):
    return N / 2.0 - y * K


def _shift(m, dx, dy):
    out = Image.new("L", m.size, 0)
    out.paste(m, (int(dx), int(dy)))
    return out


class Pen:
    """Draws shapes onto one layer in units (0, 0 the centre, y up, -1 .. 1).

    Every shape is filled with a top-to-bottom shading of its colour and a
    thin bevel (lit from the upper left); `flat=True` draws it plain. While a
    clip is set (`clip(mask)` .. `unclip()`), shapes only land inside it.
    `place(ox, oy, s)` draws what follows moved to (ox, oy) and scaled by s
    (the faces are drawn in their own units and placed on cards and badges).
    A pen of another size (w x h canvas pixels, k pixels per unit) draws the
    portraits."""

    def __init__(self, w=N, h=N, k=K):
        self.w, self.h, self.k = w, h, k
        self.img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        self._clip = None
        self.ox, self.oy, self.s = 0.0, 0.0, 1.0
        self.light, self.dark, self.bevel = 0.28, 0.22, 0.028  # the shading of shapes not drawn flat

    def place(self, ox=0.0, oy=0.0, s=1.0):
        self.ox, self.oy, self.s = ox, oy, s

    def X(self, x):
        return self.w / 2.0 + (self.ox + x * self.s) * self.k

    def Y(self, y):
        return self.h / 2.0 - (self.oy + y * self.s) * self.k

    def L(self, v):
        return v * self.s * self.k

    # ------------------------------------------------------------ masks
    def blank(self):
        return Image.new("L", (self.w, self.h), 0)

    def m_ellipse(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        m = self.blank()
        ImageDraw.Draw(m).ellipse([self.X(cx - rx), self.Y(cy + ry), self.X(cx + rx), self.Y(cy - ry)], fill=255)
        return m

    def m_rrect(self, cx, cy, w, h, r=0.0):
        m = self.blank()
        box = [self.X(cx - w / 2), self.Y(cy + h / 2), self.X(cx + w / 2), self.Y(cy - h / 2)]
        if r > 0:
            ImageDraw.Draw(m).rounded_rectangle(box, radius=self.L(r), fill=255)
        else:
            ImageDraw.Draw(m).rectangle(box, fill=255)
        return m

    def m_poly(self, pts):
        m = self.blank()
        ImageDraw.Draw(m).polygon([(self.X(x), self.Y(y)) for x, y in pts], fill=255)
        return m

    def m_line(self, pts, w, round_ends=True):
        m = self.blank()
        d = ImageDraw.Draw(m)
        px = [(self.X(x), self.Y(y)) for x, y in pts]
        d.line(px, fill=255, width=max(1, int(self.L(w))), joint="curve")
        if round_ends:
            r = self.L(w) / 2
            for (x, y) in (px[0], px[-1]):
                d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return m

    def _box(self, cx, cy, rx, ry):
        return [self.X(cx - rx), self.Y(cy + ry), self.X(cx + rx), self.Y(cy - ry)]

    def m_arc(self, cx, cy, rx, ry, a0, a1, w):
        """An arc from angle a0 to a1 (degrees, counter-clockwise from +x)."""
        m = self.blank()
        ImageDraw.Draw(m).arc(self._box(cx, cy, rx, ry), -a1, -a0, fill=255, width=max(1, int(self.L(w))))
        return m

    def m_pie(self, cx, cy, rx, ry, a0, a1):
        m = self.blank()
        ImageDraw.Draw(m).pieslice(self._box(cx, cy, rx, ry), -a1, -a0, fill=255)
        return m

    def m_chord(self, cx, cy, rx, ry, a0, a1):
        m = self.blank()
        ImageDraw.Draw(m).chord(self._box(cx, cy, rx, ry), -a1, -a0, fill=255)
        return m

    @staticmethod
    def m_sub(a, b):
        return ImageChops.subtract(a, b)

    @staticmethod
    def m_and(a, b):
        return ImageChops.multiply(a, b)

    @staticmethod
    def m_or(a, b):
        return ImageChops.lighter(a, b)

    # ------------------------------------------------------------ paint
    def clip(self, m):
        self._clip = m

    def unclip(self):
        self._clip = None

    def put(self, m, col, flat=False, light=None, dark=None, bevel=None, alpha=1.0):
        light = self.light if light is None else light
        dark = self.dark if dark is None else dark
        bevel = self.bevel if bevel is None else bevel
        if self._clip is not None:
            m = ImageChops.multiply(m, self._clip)
        box = m.getbbox()
        if not box:
            return
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        mc = m.crop(box)
        if alpha < 1.0:
            mc = mc.point(lambda v: int(v * alpha + 0.5))
        if flat:
            layer = Image.new("RGBA", (w, h), col + (255,))
        else:
            top = Image.new("RGB", (w, h), lighter(col, light))
            bottom = Image.new("RGB", (w, h), darker(col, dark))
            grad = Image.linear_gradient("L").resize((w, h))
            layer = Image.composite(bottom, top, grad).convert("RGBA")
        layer.putalpha(mc)
        self.img.alpha_composite(layer, (x0, y0))
        if not flat and bevel > 0:
            b = max(1, int(bevel * self.k))
            hi = ImageChops.subtract(m, _shift(m, b, b))
            lo = ImageChops.subtract(m, _shift(m, -b, -b))
            self.put(hi, lighter(col, 0.55), flat=True, alpha=0.55 * alpha)
            self.put(lo, darker(col, 0.35), flat=True, alpha=0.45 * alpha)

    # ------------------------------------------------------------ shapes
    def ellipse(self, cx, cy, rx, ry=None, col=WHITE, **kw):
        self.put(self.m_ellipse(cx, cy, rx, ry), col, **kw)

    def circle(self, cx, cy, r, col, **kw):
        self.put(self.m_ellipse(cx, cy, r), col, **kw)

    def ring(self, cx, cy, r, t, col, **kw):
        self.put(self.m_sub(self.m_ellipse(cx, cy, r), self.m_ellipse(cx, cy, r - t)), col, **kw)

    def rrect(self, cx, cy, w, h, r, col, **kw):
        self.put(self.m_rrect(cx, cy, w, h, r), col, **kw)

    def rect(self, x0, y0, x1, y1, col, **kw):
        self.put(self.m_rrect((x0 + x1) / 2, (y0 + y1) / 2, abs(x1 - x0), abs(y1 - y0)), col, **kw)

    def poly(self, pts, col, **kw):
        self.put(self.m_poly(pts), col, **kw)

    def line(self, pts, w, col, flat=True, **kw):
        self.put(self.m_line(pts, w), col, flat=flat, **kw)

    def arc(self, cx, cy, rx, ry, a0, a1, w, col, flat=True, **kw):
        self.put(self.m_arc(cx, cy, rx, ry, a0, a1, w), col, flat=flat, **kw)

    def pie(self, cx, cy, rx, ry, a0, a1, col, **kw):
        self.put(self.m_pie(cx, cy, rx, ry, a0, a1), col, **kw)

    def chord(self, cx, cy, rx, ry, a0, a1, col, **kw):
        self.put(self.m_chord(cx, cy, rx, ry, a0, a1), col, **kw)

    def star(self, cx, cy, n, r1, r2, col, turn=0.0, **kw):
        self.poly(star_points(cx, cy, n, r1, r2, turn), col, **kw)

    def shine(self, cx, cy, r, alpha=0.85):
        """A small four-pointed glint."""
        self.poly(star_points(cx, cy, 4, r, r * 0.22), WHITE, flat=True, alpha=alpha)

    def text(self, s, cx, cy, h, col, w=None):
        """Stroke lettering (digits and a few capitals), centred."""
        glyph_text(self, s, cx, cy, h, col, w)


def star_points(cx, cy, n, r1, r2, turn=0.0):
    pts = []
    for i in range(2 * n):
        a = math.pi / 2 + turn + i * math.pi / n
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, n, r, turn=0.0):
    return [(cx + r * math.cos(turn + 2 * math.pi * i / n), cy + r * math.sin(turn + 2 * math.pi * i / n))
            for i in range(n)]


# ---------------------------------------------------------------- lettering
# Glyphs as strokes in a box of width 0.6 and height 1 (y up from the base).

GLYPHS = {
    "0": [[(0.3, 1), (0.05, 0.8), (0.05, 0.2), (0.3, 0), (0.55, 0.2), (0.55, 0.8), (0.3, 1)]],
    "1": [[(0.12, 0.78), (0.34, 1), (0.34, 0)], [(0.1, 0), (0.56, 0)]],
    "2": [[(0.06, 0.78), (0.2, 0.97), (0.42, 0.97), (0.55, 0.78), (0.5, 0.56), (0.06, 0.02), (0.58, 0.02)]],
    "3": [[(0.06, 0.9), (0.3, 1), (0.52, 0.88), (0.52, 0.64), (0.26, 0.52)],
          [(0.26, 0.52), (0.55, 0.38), (0.55, 0.12), (0.3, 0), (0.04, 0.1)]],
    "4": [[(0.44, 0), (0.44, 1), (0.04, 0.3), (0.6, 0.3)]],
    "5": [[(0.54, 1), (0.1, 1), (0.07, 0.56), (0.36, 0.6), (0.56, 0.42), (0.54, 0.14), (0.3, 0), (0.04, 0.1)]],
    "6": [[(0.5, 0.94), (0.3, 1), (0.08, 0.78), (0.05, 0.3), (0.2, 0.02), (0.42, 0.02), (0.56, 0.22),
           (0.52, 0.46), (0.3, 0.58), (0.06, 0.42)]],
    "7": [[(0.04, 1), (0.58, 1), (0.24, 0)]],
    "8": [[(0.3, 0.52), (0.08, 0.66), (0.1, 0.92), (0.3, 1), (0.5, 0.92), (0.52, 0.66), (0.3, 0.52),
           (0.05, 0.36), (0.07, 0.08), (0.3, 0), (0.53, 0.08), (0.55, 0.36), (0.3, 0.52)]],
    "9": [[(0.54, 0.58), (0.3, 0.44), (0.06, 0.58), (0.08, 0.9), (0.3, 1), (0.52, 0.88), (0.55, 0.5),
           (0.4, 0.08), (0.12, 0.04)]],
    "X": [[(0.04, 1), (0.56, 0)], [(0.56, 1), (0.04, 0)]],
    "P": [[(0.08, 0), (0.08, 1), (0.4, 1), (0.56, 0.86), (0.56, 0.62), (0.4, 0.48), (0.08, 0.48)]],
    "?": [[(0.06, 0.76), (0.16, 0.95), (0.34, 1), (0.52, 0.9), (0.54, 0.68), (0.3, 0.48), (0.3, 0.3)],
          [(0.3, 0.04), (0.3, 0.0)]],
    "S": [[(0.55, 0.86), (0.36, 1), (0.16, 0.98), (0.05, 0.8), (0.14, 0.6), (0.46, 0.42), (0.56, 0.22),
           (0.44, 0.02), (0.22, 0), (0.04, 0.14)]],
    "T": [[(0.02, 1), (0.58, 1)], [(0.3, 1), (0.3, 0)]],
    "A": [[(0.02, 0), (0.3, 1), (0.58, 0)], [(0.14, 0.36), (0.46, 0.36)]],
    "V": [[(0.02, 1), (0.3, 0), (0.58, 1)]],
    "I": [[(0.3, 0), (0.3, 1)]],
    "E": [[(0.54, 1), (0.08, 1), (0.08, 0), (0.54, 0)], [(0.08, 0.52), (0.44, 0.52)]],
    "O": [[(0.3, 1), (0.04, 0.78), (0.04, 0.22), (0.3, 0), (0.56, 0.22), (0.56, 0.78), (0.3, 1)]],
    "C": [[(0.56, 0.84), (0.36, 1), (0.16, 0.94), (0.04, 0.7), (0.04, 0.3), (0.16, 0.06), (0.36, 0),
           (0.56, 0.16)]],
    "R": [[(0.08, 0), (0.08, 1), (0.4, 1), (0.56, 0.86), (0.56, 0.64), (0.4, 0.5), (0.08, 0.5)],
          [(0.32, 0.5), (0.58, 0)]],
    "+": [[(0.3, 0.2), (0.3, 0.8)], [(0.02, 0.5), (0.58, 0.5)]],
}


def glyph_text(pen, s, cx, cy, h, col, w=None):
    w = w if w is not None else h * 0.17
    adv = 0.74 * h
    x0 = cx - (len(s) * adv - 0.14 * h) / 2
    for k, ch in enumerate(s):
        for stroke in GLYPHS.get(ch, []):
            pts = [(x0 + k * adv + gx * h, cy - h / 2 + gy * h) for gx, gy in stroke]
            if len(pts) == 2 and pts[0] == pts[1]:
                pts[1] = (pts[1][0], pts[1][1] + 0.001)
            pen.line(pts, w, col)


# ---------------------------------------------------------------- the picture

def tile(col, generator, top):
    """The rounded tile under the object."""
    t = Pen()
    if generator:
        t.rrect(0, 0, 1.94, 1.94, 0.3, GOLD, flat=True)
        t.put(t.m_sub(t.m_rrect(0, 0, 1.94, 1.94, 0.3), t.m_rrect(0, 0.02, 1.84, 1.86, 0.26)), lighter(GOLD, 0.5),
              flat=True)
        inner = (1.72, 0.24)
    else:
        t.rrect(0, 0, 1.94, 1.94, 0.3, mix(col, WHITE, 0.35), flat=True)
        inner = (1.84, 0.27)
    base = mix(col, WHITE, 0.8)
    t.rrect(0, 0, inner[0], inner[0], inner[1], base, flat=True)
    # A soft light in the middle, brighter for the worthier levels.
    glow = Image.new("L", (N, N), 0)
    r = 0.62 + 0.18 * top
    ImageDraw.Draw(glow).ellipse([X(-r), Y(r * 0.95), X(r), Y(-r * 0.95)], fill=int(150 + 90 * top))
    glow = glow.filter(ImageFilter.GaussianBlur(K * 0.28))
    clip = t.m_rrect(0, 0, inner[0], inner[0], inner[1])
    glow = ImageChops.multiply(glow, clip)
    layer = Image.new("RGBA", (N, N), ((255, 240, 180) if generator else mix(col, WHITE, 0.97)) + (0,))
    layer.putalpha(glow)
    t.img.alpha_composite(layer)
    if generator:
        # Rays: the generator gives things.
        rays = Image.new("L", (N, N), 0)
        d = ImageDraw.Draw(rays)
        for i in range(12):
            a0 = i * 30
            d.pieslice([X(-1.3), Y(1.3), X(1.3), Y(-1.3)], a0, a0 + 12, fill=80)
        rays = ImageChops.multiply(rays, glow)
        ray_layer = Image.new("RGBA", (N, N), (255, 255, 240, 0))
        ray_layer.putalpha(rays)
        t.img.alpha_composite(ray_layer)
    return t.img


def badge(pen, level, col):
    cx, cy, r = -0.66, 0.66, 0.22
    pen.circle(cx, cy, r + 0.035, darker(col, 0.45), flat=True)
    pen.circle(cx, cy, r, WHITE, flat=True)
    pen.text(str(level), cx, cy, 0.24 if level < 10 else 0.2, darker(col, 0.55), w=0.065)


def compose(obj, col, generator=False, top=0.0, outline=None):
    """Tile, shadow, outline and object into one picture of SS-times size."""
    a = obj.getchannel("A")
    ocol = outline if outline is not None else mix(col, (30, 20, 26), 0.72)
    grow = a.filter(ImageFilter.MaxFilter(9))
    shadow = grow.filter(ImageFilter.GaussianBlur(10)).point(lambda v: int(v * 0.32))
    shadow = _shift(shadow, 0, int(0.07 * K))
    out = tile(col, generator, top)
    sh = Image.new("RGBA", (N, N), (40, 26, 20, 0))
    sh.putalpha(shadow)
    out.alpha_composite(sh)
    ol = Image.new("RGBA", (N, N), ocol + (0,))
    ol.putalpha(grow)
    out.alpha_composite(ol)
    out.alpha_composite(obj)
    return out


def write(path, img):
    """Saves a finished picture as a 256-colour PNG with its alpha: a quarter
    of the bytes, and no visible change at the size the game shows it."""
    img.quantize(colors=256, method=Image.Quantize.FASTOCTREE).save(path, "PNG", optimize=True)


def save(name, img, art=None):
    path = os.path.join(art or ART, name + ".png")
    write(path, img.resize((SIZE, SIZE), Image.LANCZOS))
    return name


ZOOM = 1.1  # the drawings are made a little small; the object fills its tile at this scale


def zoomed(img, z):
    if z == 1.0:
        return img
    big = img.resize((int(N * z + 0.5), int(N * z + 0.5)), Image.LANCZOS)
    o = (big.size[0] - N) // 2
    return big.crop((o, o, o + N, o + N))


def fit(img, z, limit=0.9):
    """The zoom that keeps the object (and its outline) inside the tile."""
    box = img.getchannel("A").getbbox()
    if not box:
        return z
    x0, y0, x1, y1 = box
    extent = max(abs(x0 - N / 2.0), abs(x1 - N / 2.0), abs(y0 - N / 2.0), abs(y1 - N / 2.0)) / K
    return min(z, limit / extent) if extent > 0 else z


def picture(name, draw, col, level, levels, generator, badge_shown=True, art=None):
    """Draws one item: `draw(pen, col)` paints the object on a transparent pen."""
    pen = Pen()
    draw(pen, col)
    pen.img = zoomed(pen.img, fit(pen.img, getattr(draw, "zoom", ZOOM)))
    top = (level - 1) / max(1, levels - 1) if levels > 1 else 0.5
    img = compose(pen.img, col, generator, top)
    if badge_shown and levels > 1:
        b = Pen()
        badge(b, level, col)
        img.alpha_composite(b.img)
    return save(name, img, art)


# ---------------------------------------------------------------- chains

def drawings():
    import items_case
    import items_fair
    import items_rewards
    table = {}
    for mod in (items_case, items_rewards, items_fair):
        table.update(mod.CHAINS)
    return table


def pick(i, levels, drawn):
    """Which drawing shows level i + 1 of a chain of `levels` levels: a shorter
    chain keeps the first and the finest drawing and spreads the rest; a
    longer one repeats the finest."""
    if levels >= drawn:
        return min(i, drawn - 1)
    if levels == 1:
        return drawn - 1
    return i * (drawn - 1) // (levels - 1)


def draw_chains(chains, art=None):
    """Draws every level of every chain that has drawings; returns
    (names drawn, chains left for the fallback)."""
    table = drawings()
    made, left = [], []
    for c in chains:
        levels = table.get(c["name"])
        if not levels and c["name"].startswith("card_"):
            import faces
            levels = [faces.card_drawing(c["name"][len("card_"):])]
        if not levels:
            left.append(c)
            continue
        col = hexrgb(c["colour"])
        n = len(c["tiles"])
        for i, t in enumerate(c["tiles"]):
            name = t.get("name", "%s_%d" % (c["name"], i + 1))
            sprite = t.get("sprite", name)
            draw = levels[pick(i, n, len(levels))]
            generator = bool(t.get("energy"))
            crate = bool(t.get("disableDrag"))
            made.append(picture(sprite, draw, col, i + 1, n, generator, badge_shown=not crate, art=art))
    return made, left
