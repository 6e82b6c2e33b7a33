"""The events' chains (the fair, the Christmas market) and the chains the new
locations open (picnic, aquarium, beach): every level its own object."""
import math

from items import GLASS, GOLD, GOLD_DARK, INK, PAPER, RED, WHITE, WOOD, WOOD_DARK, darker, lighter, mix, star_points
from items_case import sparkles, tilted

SNOW = (246, 250, 255)
GREEN = (60, 150, 80)
PINE = (40, 120, 70)


def stripes(p, mask, cols, w, deg=90, start=-1.2):
    """Fills mask with stripes of the given colours."""
    p.clip(mask)
    k = 0
    x = start
    while x < 1.2:
        a = math.radians(deg)
        dx, dy = math.cos(a) * 2, math.sin(a) * 2
        p.line([(x - dx, -dy), (x + dx, dy)], w, cols[k % len(cols)], flat=True)
        x += w
        k += 1
    p.unclip()


# ------------------------------------------------------------------ tent

def tent_1(p, col):
    """A little fair stall: a generator of prizes."""
    p.rect(-0.6, -0.7, -0.52, 0.2, WOOD_DARK)
    p.rect(0.52, -0.7, 0.6, 0.2, WOOD_DARK)
    p.rrect(0, -0.46, 1.34, 0.5, 0.04, WOOD)
    p.rect(-0.67, -0.26, 0.67, -0.18, darker(WOOD, 0.2))
    awning = p.m_poly([(-0.76, 0.2), (0.76, 0.2), (0.6, 0.62), (-0.6, 0.62)])
    p.put(awning, col)
    stripes(p, awning, [col, WHITE], 0.2)
    for k in range(6):
        x = -0.64 + k * 0.256
        p.chord(x + 0.128, 0.2, 0.128, 0.12, 180, 360, col if k % 2 == 0 else WHITE)
    p.circle(-0.2, -0.04, 0.1, (120, 190, 240))
    p.circle(0.16, -0.06, 0.09, GOLD)
    p.line([(0.0, 0.62), (0.0, 0.84)], 0.04, WOOD_DARK)
    p.poly([(0.0, 0.84), (0.24, 0.78), (0.0, 0.72)], (60, 160, 230))


def tent_2(p, col):
    """A striped tent with its flag: a bigger generator."""
    body = p.m_poly([(-0.8, -0.7), (0.0, 0.62), (0.8, -0.7)])
    p.put(body, col)
    p.clip(body)
    for k in range(-4, 5):
        if k % 2 == 0:
            p.poly([(0.0, 0.62), (k * 0.2 - 0.1, -0.7), (k * 0.2 + 0.1, -0.7)], WHITE, flat=True)
    p.unclip()
    p.poly([(-0.22, -0.7), (0.0, -0.1), (0.22, -0.7)], darker(col, 0.5), flat=True)
    p.line([(0.0, 0.6), (0.0, 0.92)], 0.04, WOOD_DARK)
    p.poly([(0.0, 0.92), (0.3, 0.84), (0.0, 0.76)], GOLD)
    p.rrect(0, -0.74, 1.7, 0.08, 0.03, darker(col, 0.3), flat=True)


def tent_3(p, col):
    """The big top: the fair's finest generator."""
    top = p.m_or(p.m_poly([(-0.86, 0.02), (0.0, 0.74), (0.86, 0.02)]), p.m_rrect(0, -0.36, 1.6, 0.8, 0.04))
    p.put(top, col)
    p.clip(p.m_rrect(0, -0.36, 1.6, 0.8))
    for k in range(8):
        if k % 2:
            p.rect(-0.8 + k * 0.2, -0.8, -0.6 + k * 0.2, 0.1, WHITE, flat=True)
    p.unclip()
    p.clip(p.m_poly([(-0.86, 0.02), (0.0, 0.74), (0.86, 0.02)]))
    for k in range(-4, 5):
        if k % 2 == 0:
            p.poly([(0.0, 0.74), (k * 0.22 - 0.11, 0.0), (k * 0.22 + 0.11, 0.0)], WHITE, flat=True)
    p.unclip()
    for k in range(8):
        x = -0.7 + k * 0.2
        p.chord(x, 0.04, 0.1, 0.1, 180, 360, GOLD)
    p.chord(0, -0.76, 0.26, 0.56, 0, 180, darker(col, 0.55))
    p.line([(0.0, 0.72), (0.0, 0.94)], 0.04, WOOD_DARK)
    p.poly([(0.0, 0.94), (0.28, 0.86), (0.0, 0.78)], GOLD)
    for x in (-0.86, 0.86):
        p.line([(x, 0.02), (x, 0.3)], 0.03, WOOD_DARK)
        p.poly([(x, 0.3), (x + 0.18, 0.25), (x, 0.2)], (60, 160, 230))
    sparkles(p, [(0.56, 0.7, 0.13), (-0.56, 0.64, 0.1)])


# --------------------------------------------------------------- balloon

def balloon(p, cx, cy, r, col, string=0.5, sway=0.08):
    p.line([(cx, cy - r * 1.15), (cx + sway, cy - r * 1.15 - string * 0.5), (cx - sway * 0.5, cy - r * 1.15 - string)],
           0.025, (110, 110, 120))
    p.poly([(cx - r * 0.16, cy - r * 1.18), (cx + r * 0.16, cy - r * 1.18), (cx, cy - r * 1.0)], darker(col, 0.1))
    p.ellipse(cx, cy, r, r * 1.16, col)
    p.ellipse(cx - r * 0.36, cy + r * 0.44, r * 0.16, r * 0.26, WHITE, flat=True, alpha=0.7)


def balloon_1(p, col):
    """A balloon not yet blown up, its string curled."""
    p.line([(-0.3, -0.36), (-0.46, -0.5), (-0.36, -0.66), (-0.52, -0.78)], 0.025, (110, 110, 120))
    p.poly(tilted([(-0.08, -0.06), (0.08, -0.06), (0.0, 0.1)], -0.26, -0.28, 40), darker(col, 0.1))
    limp = p.m_or(p.m_ellipse(0.1, 0.1, 0.42, 0.24), p.m_poly([(-0.3, -0.2), (-0.2, -0.3), (0.0, -0.02), (-0.1, 0.1)]))
    p.put(limp, col)
    p.arc(0.12, 0.06, 0.26, 0.12, 200, 320, 0.025, darker(col, 0.3))
    p.arc(0.2, 0.16, 0.16, 0.08, 20, 150, 0.025, lighter(col, 0.4))


def balloon_2(p, col):
    """A balloon on a string."""
    balloon(p, 0.0, 0.22, 0.46, col, string=0.6)


def balloon_3(p, col):
    """Two balloons."""
    balloon(p, 0.28, 0.3, 0.36, (80, 160, 230), string=0.7, sway=-0.1)
    balloon(p, -0.2, 0.2, 0.42, col, string=0.6)


def balloon_4(p, col):
    """Three balloons tied together."""
    balloon(p, -0.36, 0.26, 0.3, (240, 200, 60), string=0.7, sway=0.2)
    balloon(p, 0.36, 0.26, 0.3, (80, 160, 230), string=0.7, sway=-0.2)
    balloon(p, 0.0, 0.38, 0.34, col, string=0.8)
    p.poly([(-0.08, -0.5), (0.08, -0.5), (0.0, -0.62)], RED, flat=True)


def balloon_5(p, col):
    """A great bunch of balloons."""
    cols = [(240, 200, 60), (80, 160, 230), (120, 200, 110), (170, 110, 220), col]
    spots = [(-0.44, 0.38, 0.24), (0.44, 0.36, 0.24), (-0.18, 0.56, 0.26), (0.2, 0.58, 0.26), (0.0, 0.3, 0.28)]
    for (x, y, r), c in zip(spots, cols):
        p.line([(x, y - r), (0.0, -0.62)], 0.02, (110, 110, 120))
    for (x, y, r), c in zip(spots, cols):
        p.ellipse(x, y, r, r * 1.16, c)
        p.ellipse(x - r * 0.36, y + r * 0.44, r * 0.16, r * 0.26, WHITE, flat=True, alpha=0.7)
    p.poly([(-0.1, -0.56), (0.1, -0.56), (0.0, -0.72)], RED)


def balloon_6(p, col):
    """A hot-air balloon: the chain's last."""
    env = p.m_or(p.m_ellipse(0, 0.26, 0.64, 0.6), p.m_poly([(-0.56, 0.0), (0.56, 0.0), (0.16, -0.46), (-0.16, -0.46)]))
    p.put(env, col)
    p.clip(env)
    for k, x in enumerate((-0.44, -0.15, 0.15, 0.44)):
        if k % 2 == 0:
            p.ellipse(x + 0.14, 0.22, 0.1, 0.7, GOLD, flat=True)
    p.unclip()
    for x in (-0.14, 0.14):
        p.line([(x, -0.44), (x * 1.2, -0.62)], 0.025, WOOD_DARK)
    p.rrect(0, -0.72, 0.36, 0.24, 0.05, WOOD)
    p.line([(-0.18, -0.66), (0.18, -0.66)], 0.02, WOOD_DARK)
    sparkles(p, [(0.72, 0.7, 0.13), (-0.74, -0.4, 0.1)])


# ----------------------------------------------------------------- candy

def candy_1(p, col):
    """A wrapped sweet."""
    for s in (-1, 1):
        p.poly([(s * 0.26, 0.0), (s * 0.66, 0.26), (s * 0.58, 0.0), (s * 0.66, -0.26)], lighter(col, 0.2))
    p.ellipse(0, 0, 0.34, 0.26, col)
    stripes(p, p.m_ellipse(0, 0, 0.34, 0.26), [col, WHITE], 0.12, deg=60)


def candy_2(p, col):
    """A swirl lollipop."""
    p.line([(0.0, -0.1), (0.0, -0.84)], 0.1, WHITE, flat=False)
    p.circle(0, 0.22, 0.5, col)
    pts = []
    for k in range(120):
        a = k * 0.13
        r = 0.44 * k / 120
        pts.append((r * math.cos(a), 0.22 + r * math.sin(a)))
    p.line(pts, 0.07, WHITE)
    p.rrect(0, -0.2, 0.2, 0.1, 0.03, (120, 200, 230), flat=True)


def candy_3(p, col):
    """Candy floss on a stick."""
    p.line([(0.0, -0.2), (0.0, -0.86)], 0.08, PAPER, flat=False)
    for x, y, r in ((-0.3, 0.1, 0.3), (0.3, 0.12, 0.3), (0.0, 0.38, 0.34), (-0.22, 0.44, 0.22), (0.24, 0.44, 0.24),
                    (0.0, 0.06, 0.3)):
        p.circle(x, y, r, col)
    for x, y in ((-0.2, 0.3), (0.16, 0.5), (0.22, 0.14)):
        p.circle(x, y, 0.06, lighter(col, 0.5), flat=True)


def candy_4(p, col):
    """A toffee apple."""
    p.line([(0.04, 0.2), (0.14, 0.86)], 0.07, WOOD, flat=False)
    p.put(p.m_or(p.m_ellipse(-0.2, -0.1, 0.42, 0.46), p.m_ellipse(0.2, -0.1, 0.42, 0.46)), (200, 40, 50))
    p.put(p.m_and(p.m_or(p.m_ellipse(-0.2, -0.1, 0.44, 0.48), p.m_ellipse(0.2, -0.1, 0.44, 0.48)),
                  p.m_rrect(0, -0.52, 1.4, 0.4)), (190, 110, 40))
    p.ellipse(-0.34, 0.12, 0.08, 0.14, WHITE, flat=True, alpha=0.6)


def candy_5(p, col):
    """A heart-shaped box of chocolates."""
    heart = p.m_or(p.m_or(p.m_ellipse(-0.34, 0.16, 0.42), p.m_ellipse(0.34, 0.16, 0.42)),
                   p.m_poly([(-0.74, 0.08), (0.0, -0.78), (0.74, 0.08)]))
    p.put(heart, col)
    inner = p.m_or(p.m_or(p.m_ellipse(-0.32, 0.14, 0.32), p.m_ellipse(0.32, 0.14, 0.32)),
                   p.m_poly([(-0.62, 0.06), (0.0, -0.6), (0.62, 0.06)]))
    p.put(inner, (120, 60, 40), flat=True)
    for x, y in ((-0.34, 0.2), (0.0, 0.02), (0.34, 0.2), (-0.18, -0.24), (0.18, -0.24)):
        p.circle(x, y, 0.13, (90, 46, 30))
        p.circle(x - 0.03, y + 0.03, 0.04, lighter(col, 0.4), flat=True)
    p.line([(-0.2, 0.58), (0.0, 0.42), (0.2, 0.58)], 0.06, GOLD)


def candy_6(p, col):
    """A layered cake with candles: the sweetest of all."""
    p.ellipse(0, -0.7, 0.8, 0.12, PAPER)
    p.rrect(0, -0.42, 1.34, 0.5, 0.1, (240, 220, 200))
    p.rrect(0, 0.08, 0.96, 0.46, 0.1, lighter(col, 0.1))
    for y, w in ((-0.2, 1.34), (0.28, 0.96)):
        for k in range(int(w / 0.16)):
            x = -w / 2 + 0.08 + k * 0.16
            p.chord(x, y, 0.08, 0.1, 180, 360, col)
    p.rect(-0.67, -0.56, 0.67, -0.5, col, flat=True)
    for x in (-0.26, 0.0, 0.26):
        p.rect(x - 0.04, 0.3, x + 0.04, 0.6, (120, 180, 230))
        p.ellipse(x, 0.68, 0.05, 0.08, (255, 190, 60), flat=True)
    p.circle(0, 0.0, 0.08, RED)
    sparkles(p, [(0.64, 0.72, 0.13), (-0.66, 0.54, 0.1)])


# --------------------------------------------------------- christmashouse

def _house(p, col, w, h, roof_h, door=True, windows=2):
    wall = (196, 120, 70)
    p.rrect(0, -0.78 + h / 2, w, h, 0.04, wall)
    p.poly([(-w / 2 - 0.12, -0.78 + h), (0.0, -0.78 + h + roof_h), (w / 2 + 0.12, -0.78 + h)], col)
    p.put(p.m_and(p.m_poly([(-w / 2 - 0.12, -0.78 + h), (0.0, -0.78 + h + roof_h), (w / 2 + 0.12, -0.78 + h)]),
                  p.m_rrect(0, -0.78 + h + roof_h, 2.0, roof_h * 0.7)), SNOW)
    p.rrect(0, -0.78 + h + 0.02, w + 0.28, 0.1, 0.05, SNOW)
    if door:
        p.rrect(0, -0.78 + 0.2, 0.22, 0.4, 0.08, WOOD_DARK)
        p.circle(0.06, -0.6, 0.025, GOLD, flat=True)
    xs = [-w / 4 - 0.04, w / 4 + 0.04] if windows == 2 else [-w / 3, 0.0, w / 3]
    for x in xs:
        if door and abs(x) < 0.1:
            continue
        p.rrect(x, -0.78 + h * 0.62, 0.2, 0.2, 0.02, (255, 220, 110))
        p.line([(x, -0.78 + h * 0.62 - 0.1), (x, -0.78 + h * 0.62 + 0.1)], 0.02, WOOD_DARK)


def christmashouse_1(p, col):
    """A little hut under snow: gives festive things."""
    _house(p, col, 0.9, 0.66, 0.5, windows=2)
    p.rect(0.22, 0.2, 0.34, 0.5, (150, 80, 60))
    p.rect(0.2, 0.46, 0.36, 0.52, SNOW)


def christmashouse_2(p, col):
    """A cottage with a wreath and lit windows: a bigger generator."""
    _house(p, col, 1.24, 0.8, 0.6, windows=2)
    p.rect(0.34, 0.3, 0.48, 0.7, (150, 80, 60))
    p.rect(0.32, 0.66, 0.5, 0.74, SNOW)
    p.ring(0, 0.24, 0.12, 0.05, PINE, flat=True)
    p.circle(0, 0.13, 0.03, RED, flat=True)
    for k in range(7):
        x = -0.6 + k * 0.2
        p.circle(x, 0.02, 0.035, [RED, GOLD, (80, 160, 230)][k % 3], flat=True)


def christmashouse_3(p, col):
    """A festive house with its tree: the finest generator."""
    _house(p, col, 1.1, 0.86, 0.62, windows=2)
    for k in range(8):
        x = -0.55 + k * 0.157
        p.circle(x, 0.08, 0.035, [RED, GOLD, (80, 160, 230), (120, 220, 120)][k % 4], flat=True)
    for w, y in ((0.34, -0.74), (0.28, -0.46), (0.2, -0.22)):
        p.poly([(0.66 - w, y), (0.66, y + 0.36), (0.66 + w, y)], PINE)
    p.star(0.66, 0.2, 5, 0.1, 0.045, GOLD)
    p.circle(0.58, -0.56, 0.04, RED, flat=True)
    p.circle(0.74, -0.34, 0.04, GOLD, flat=True)
    p.rrect(-0.66, -0.68, 0.26, 0.22, 0.03, RED)
    p.rect(-0.68, -0.79, -0.64, -0.57, GOLD, flat=True)
    sparkles(p, [(-0.5, 0.78, 0.13), (0.62, 0.74, 0.11)])


# -------------------------------------------------------------- ornament

def bauble(p, cx, cy, r, col):
    p.rrect(cx, cy + r + 0.04, r * 0.4, r * 0.24, 0.03, GOLD)
    p.arc(cx, cy + r + 0.16, 0.06, 0.06, 0, 180, 0.025, GOLD_DARK)
    p.circle(cx, cy, r, col)
    p.ellipse(cx - r * 0.38, cy + r * 0.36, r * 0.16, r * 0.24, WHITE, flat=True, alpha=0.7)


def ornament_1(p, col):
    """A plain glass bauble."""
    bauble(p, 0, -0.08, 0.5, col)


def ornament_2(p, col):
    """A bauble with gold bands."""
    bauble(p, 0, -0.06, 0.58, col)
    m = p.m_ellipse(0, -0.06, 0.58)
    p.clip(m)
    for y in (-0.26, 0.14):
        p.rect(-0.6, y - 0.06, 0.6, y + 0.06, GOLD)
    for x in (-0.3, 0.0, 0.3):
        p.circle(x, -0.06, 0.05, WHITE, flat=True)
    p.unclip()


def ornament_3(p, col):
    """A bell with a bow."""
    bell = p.m_or(p.m_chord(0, 0.1, 0.4, 0.5, 0, 180), p.m_poly([(-0.4, 0.1), (0.4, 0.1), (0.56, -0.44), (-0.56, -0.44)]))
    p.put(bell, GOLD)
    p.rrect(0, -0.46, 1.18, 0.1, 0.05, GOLD_DARK)
    p.circle(0, -0.58, 0.1, GOLD_DARK)
    for s in (-1, 1):
        p.poly([(0, 0.62), (s * 0.34, 0.78), (s * 0.34, 0.46)], col)
        p.poly([(0, 0.58), (s * 0.14, 0.2), (s * 0.26, 0.3)], darker(col, 0.1))
    p.circle(0, 0.62, 0.08, darker(col, 0.1))


def ornament_4(p, col):
    """A star for the top of the tree."""
    p.rrect(0, -0.66, 0.18, 0.3, 0.04, GOLD_DARK)
    p.star(0, 0.06, 5, 0.72, 0.32, GOLD)
    p.star(0, 0.08, 5, 0.4, 0.18, lighter(GOLD, 0.5), flat=True)
    p.circle(0, 0.08, 0.1, col)


def ornament_5(p, col):
    """A wreath with a red bow."""
    for k in range(18):
        a = k * 2 * math.pi / 18
        p.ellipse(0.5 * math.cos(a), 0.06 + 0.5 * math.sin(a), 0.2, 0.14, PINE if k % 2 else GREEN)
    for k in range(6):
        a = k * 2 * math.pi / 6 + 0.3
        p.circle(0.5 * math.cos(a), 0.06 + 0.5 * math.sin(a), 0.06, col)
    for s in (-1, 1):
        p.poly([(0, -0.44), (s * 0.3, -0.3), (s * 0.3, -0.6)], col)
        p.poly([(0, -0.48), (s * 0.12, -0.84), (s * 0.24, -0.74)], darker(col, 0.1))
    p.circle(0, -0.44, 0.08, darker(col, 0.1))


def ornament_6(p, col):
    """A little decorated tree: the chain's last."""
    p.rect(-0.1, -0.84, 0.1, -0.6, WOOD_DARK)
    for w, y in ((0.66, -0.66), (0.52, -0.28), (0.38, 0.08)):
        p.poly([(-w, y), (0.0, y + 0.58), (w, y)], PINE)
    for x, y, c in ((-0.34, -0.52, col), (0.3, -0.46, GOLD), (-0.14, -0.2, (80, 160, 230)), (0.2, -0.1, col),
                    (-0.04, 0.2, GOLD), (0.36, -0.7, (80, 160, 230))):
        p.circle(x, y, 0.07, c)
    p.line([(-0.46, -0.36), (0.4, -0.24)], 0.03, GOLD)
    p.star(0, 0.7, 5, 0.2, 0.09, GOLD)
    sparkles(p, [(0.6, 0.6, 0.12), (-0.62, 0.36, 0.1)])


# ---------------------------------------------------------------- cookie

def cookie_1(p, col):
    """A round biscuit."""
    p.circle(0, 0, 0.48, col)
    for x, y in ((-0.2, 0.16), (0.16, 0.2), (0.04, -0.14), (-0.22, -0.2), (0.26, -0.1)):
        p.circle(x, y, 0.06, (90, 50, 30), flat=True)


def cookie_2(p, col):
    """A star biscuit with icing."""
    p.star(0, 0, 5, 0.64, 0.32, col)
    pts = star_points(0, 0, 5, 0.5, 0.24)
    p.line(pts + [pts[0]], 0.05, WHITE)
    p.circle(0, 0, 0.08, RED)


def cookie_3(p, col):
    """A gingerbread man."""
    p.circle(0, 0.44, 0.24, col)
    p.put(p.m_or(p.m_rrect(0, -0.08, 0.5, 0.66, 0.2), p.m_line([(-0.54, 0.14), (0.54, 0.14)], 0.24)), col)
    p.line([(-0.12, -0.3), (-0.32, -0.74)], 0.24, col, flat=False)
    p.line([(0.12, -0.3), (0.32, -0.74)], 0.24, col, flat=False)
    p.circle(-0.08, 0.5, 0.035, INK, flat=True)
    p.circle(0.08, 0.5, 0.035, INK, flat=True)
    p.arc(0, 0.42, 0.1, 0.07, 200, 340, 0.03, WHITE)
    for y in (0.08, -0.12):
        p.circle(0, y, 0.05, RED, flat=True)
    for s in (-1, 1):
        p.line([(s * 0.42, 0.2), (s * 0.42, 0.08)], 0.03, WHITE)


def cookie_4(p, col):
    """A plate of biscuits."""
    p.ellipse(0, -0.36, 0.84, 0.3, (240, 244, 250))
    p.ellipse(0, -0.34, 0.64, 0.2, (220, 228, 240), flat=True)
    for x, y in ((-0.34, -0.2), (0.3, -0.18), (0.0, -0.06), (-0.16, 0.16), (0.18, 0.2)):
        p.circle(x, y, 0.26, col)
        p.circle(x + 0.06, y + 0.04, 0.04, (90, 50, 30), flat=True)
        p.circle(x - 0.08, y - 0.06, 0.035, (90, 50, 30), flat=True)
    p.star(0.0, 0.5, 5, 0.2, 0.1, lighter(col, 0.2))


def cookie_5(p, col):
    """A jar of biscuits."""
    p.rrect(0, 0.62, 0.76, 0.2, 0.06, RED)
    p.circle(0, 0.76, 0.07, GOLD)
    p.rrect(0, -0.12, 1.06, 1.26, 0.24, mix(GLASS, WHITE, 0.2), alpha=0.9)
    for x, y in ((-0.24, -0.5), (0.22, -0.48), (0.0, -0.22), (-0.22, 0.06), (0.24, 0.04)):
        p.circle(x, y, 0.22, col)
        p.circle(x + 0.05, y + 0.04, 0.035, (90, 50, 30), flat=True)
    p.line([(-0.4, 0.34), (-0.4, -0.4)], 0.05, WHITE, alpha=0.7)


def cookie_6(p, col):
    """A festive biscuit tin tied with a ribbon: the chain's last."""
    p.ellipse(0, 0.32, 0.74, 0.22, (200, 40, 50))
    p.rrect(0, -0.2, 1.48, 1.04, 0.1, (190, 30, 44))
    p.ellipse(0, 0.32, 0.74, 0.22, (220, 60, 70))
    p.rect(-0.1, -0.72, 0.1, 0.52, GOLD)
    p.rect(-0.74, -0.3, 0.74, -0.16, GOLD)
    for s in (-1, 1):
        p.poly([(0, 0.5), (s * 0.34, 0.72), (s * 0.3, 0.36)], GOLD)
    p.circle(0, 0.5, 0.08, GOLD_DARK)
    for x, y in ((-0.44, 0.0), (0.44, -0.5), (-0.44, -0.52), (0.44, 0.02)):
        p.star(x, y, 5, 0.14, 0.06, WHITE, flat=True)
    p.circle(0.0, -0.46, 0.12, col)
    sparkles(p, [(0.68, 0.7, 0.13), (-0.7, 0.6, 0.1)])


# ---------------------------------------------------------------- basket

WICKER = (206, 152, 84)


def _weave(p, mask, base):
    p.put(mask, base)
    p.clip(mask)
    for k in range(12):
        y = -0.9 + k * 0.14
        p.line([(-1, y), (1, y)], 0.03, darker(base, 0.25))
    for k in range(14):
        x = -0.9 + k * 0.14
        p.line([(x, -1), (x, 1)], 0.02, lighter(base, 0.2), alpha=0.6)
    p.unclip()


def _basket(p, w, h, handle=True, base=WICKER, y0=-0.72):
    if handle:
        p.arc(0, y0 + h, w * 0.38, h * 0.9, 10, 170, 0.08, darker(base, 0.2), flat=False)
    _weave(p, p.m_poly([(-w / 2, y0 + h), (w / 2, y0 + h), (w / 2 - 0.12, y0), (-w / 2 + 0.12, y0)]), base)
    p.rrect(0, y0 + h, w + 0.06, 0.12, 0.05, darker(base, 0.1))


def basket_1(p, col):
    """A little wicker basket."""
    _basket(p, 1.0, 0.66, base=mix(WICKER, col, 0.3))


def basket_2(p, col):
    """A basket of fresh bread."""
    p.ellipse(-0.16, 0.0, 0.36, 0.2, (214, 160, 90))
    p.line([(-0.3, 0.06), (-0.22, -0.04)], 0.03, darker((214, 160, 90), 0.3))
    p.line([(-0.12, 0.08), (-0.04, -0.02)], 0.03, darker((214, 160, 90), 0.3))
    p.put(p.m_line([(0.1, -0.06), (0.44, 0.46)], 0.22), (200, 140, 70))
    _basket(p, 1.16, 0.66, base=mix(WICKER, col, 0.3))


def basket_3(p, col):
    """A basket of fruit and flowers."""
    for x, y, c in ((-0.3, 0.02, (200, 40, 50)), (0.0, 0.1, (250, 170, 40)), (0.3, 0.02, (120, 190, 60)),
                    (-0.12, 0.24, (150, 60, 160))):
        p.circle(x, y, 0.18, c)
    for x, y in ((0.34, 0.5), (0.14, 0.58)):
        p.line([(x - 0.1, 0.1), (x, y)], 0.03, GREEN)
        p.star(x, y, 5, 0.1, 0.05, (250, 240, 120))
    _basket(p, 1.26, 0.7, base=mix(WICKER, col, 0.3))
    p.poly([(-0.4, -0.2), (-0.2, -0.2), (-0.3, -0.4)], (220, 80, 110), flat=True)


def basket_4(p, col):
    """A picnic hamper, lid up, things coming out: a generator."""
    base = mix(WICKER, col, 0.3)
    _weave(p, p.m_poly([(-0.7, 0.08), (0.7, 0.08), (0.62, 0.62), (-0.62, 0.62)]), darker(base, 0.08))
    p.circle(-0.2, 0.2, 0.16, (200, 40, 50))
    p.rrect(0.22, 0.26, 0.2, 0.44, 0.06, (80, 140, 60))
    p.rrect(0.22, 0.5, 0.1, 0.1, 0.02, (60, 60, 60))
    _weave(p, p.m_rrect(0, -0.34, 1.5, 0.84, 0.06), base)
    p.clip(p.m_rrect(0, -0.34, 1.5, 0.84, 0.06))
    for k in range(8):
        p.rect(-0.75 + k * 0.2, -0.3, -0.65 + k * 0.2, -0.2, (220, 60, 60), flat=True)
        p.rect(-0.65 + k * 0.2, -0.3, -0.55 + k * 0.2, -0.2, WHITE, flat=True)
    p.unclip()
    p.rrect(0, 0.06, 0.3, 0.12, 0.04, darker(base, 0.35))


def basket_5(p, col):
    """A whole picnic: hamper, blanket and sunshade. The finest generator."""
    p.line([(0.5, -0.6), (0.5, 0.6)], 0.05, WOOD_DARK)
    shade = p.m_chord(0.5, 0.52, 0.46, 0.3, 0, 180)
    p.put(shade, (220, 60, 60))
    p.clip(shade)
    for k in range(4):
        p.poly([(0.5, 0.8), (0.04 + k * 0.24, 0.5), (0.16 + k * 0.24, 0.5)], WHITE, flat=True)
    p.unclip()
    blanket = p.m_poly([(-0.9, -0.76), (0.9, -0.76), (0.6, -0.36), (-0.6, -0.36)])
    p.put(blanket, (230, 70, 70))
    p.clip(blanket)
    for k in range(10):
        p.rect(-0.9 + k * 0.2, -0.8, -0.8 + k * 0.2, -0.3, WHITE, flat=True, alpha=0.7)
    p.unclip()
    base = mix(WICKER, col, 0.3)
    p.arc(-0.22, -0.1, 0.26, 0.3, 10, 170, 0.06, darker(base, 0.2))
    _weave(p, p.m_rrect(-0.22, -0.32, 0.84, 0.5, 0.05), base)
    p.circle(0.2, -0.54, 0.12, (200, 40, 50))
    sparkles(p, [(-0.5, 0.62, 0.13), (0.0, 0.84, 0.09)])


# -------------------------------------------------------------- fishtank

FISH = (250, 140, 40)


def fish(p, cx, cy, s, col=FISH, flip=False):
    d = -1 if flip else 1
    p.poly([(cx - d * 0.26 * s, cy), (cx - d * 0.5 * s, cy + 0.18 * s), (cx - d * 0.5 * s, cy - 0.18 * s)],
           darker(col, 0.1))
    p.ellipse(cx, cy, 0.3 * s, 0.2 * s, col)
    p.circle(cx + d * 0.14 * s, cy + 0.04 * s, 0.04 * s, INK, flat=True)
    p.arc(cx + d * 0.02 * s, cy, 0.1 * s, 0.14 * s, 60 if not flip else 240, 120 if not flip else 300, 0.02 * s,
          WHITE)


def fishtank_1(p, col):
    """A little goldfish."""
    fish(p, 0.06, 0.0, 1.7)
    for x, y, r in ((-0.5, 0.36, 0.06), (-0.4, 0.56, 0.04)):
        p.ring(x, y, r, 0.02, lighter(col, 0.3), flat=True)


def fishtank_2(p, col):
    """A fish bowl."""
    bowl = p.m_sub(p.m_ellipse(0, -0.12, 0.66, 0.6), p.m_rrect(0, 0.62, 2.0, 0.6))
    p.put(bowl, mix(GLASS, WHITE, 0.3), alpha=0.9)
    p.put(p.m_and(bowl, p.m_rrect(0, -0.4, 2.0, 0.9)), lighter(col, 0.3), alpha=0.85)
    p.ellipse(0, 0.32, 0.48, 0.06, lighter(col, 0.5), flat=True)
    fish(p, 0.0, -0.24, 0.9)
    p.rrect(0, -0.66, 0.6, 0.1, 0.04, (200, 190, 160), flat=True)
    p.arc(0, -0.12, 0.54, 0.5, 120, 160, 0.05, WHITE, alpha=0.8)


def fishtank_3(p, col):
    """A bowl with weed and two fish."""
    bowl = p.m_sub(p.m_ellipse(0, -0.1, 0.74, 0.68), p.m_rrect(0, 0.68, 2.0, 0.6))
    p.put(bowl, mix(GLASS, WHITE, 0.3), alpha=0.9)
    p.put(p.m_and(bowl, p.m_rrect(0, -0.4, 2.0, 1.0)), lighter(col, 0.3), alpha=0.85)
    p.clip(bowl)
    p.rrect(0, -0.72, 1.2, 0.2, 0.05, (220, 200, 150), flat=True)
    for x in (-0.36, -0.2):
        p.line([(x, -0.66), (x + 0.08, -0.4), (x - 0.04, -0.16), (x + 0.06, 0.06)], 0.06, GREEN)
    p.unclip()
    fish(p, 0.16, -0.1, 0.8)
    fish(p, -0.08, -0.44, 0.6, col=(240, 90, 70), flip=True)
    p.ellipse(0, 0.4, 0.5, 0.06, lighter(col, 0.5), flat=True)
    p.arc(0, -0.1, 0.62, 0.58, 120, 160, 0.05, WHITE, alpha=0.8)


def fishtank_4(p, col):
    """An aquarium: a generator of underwater things."""
    p.rrect(0, 0.5, 1.56, 0.14, 0.04, darker(col, 0.4))
    p.rrect(0, -0.1, 1.5, 1.04, 0.06, mix(GLASS, col, 0.4))
    p.clip(p.m_rrect(0, -0.1, 1.5, 1.04, 0.06))
    p.rect(-0.8, -0.7, 0.8, -0.5, (220, 200, 150), flat=True)
    for x in (-0.5, 0.46):
        p.line([(x, -0.52), (x + 0.08, -0.26), (x - 0.04, 0.0), (x + 0.06, 0.18)], 0.06, GREEN)
    p.unclip()
    fish(p, 0.0, 0.06, 0.8)
    fish(p, 0.26, -0.3, 0.56, col=(240, 90, 70), flip=True)
    for x, y in ((-0.24, 0.2), (-0.2, 0.36)):
        p.ring(x, y, 0.04, 0.015, WHITE, flat=True)
    p.rrect(0, -0.7, 1.6, 0.12, 0.03, darker(col, 0.4))


def fishtank_5(p, col):
    """A great aquarium with a castle: the finest generator."""
    p.rrect(0, 0.62, 1.7, 0.14, 0.04, darker(col, 0.45))
    p.rrect(0, -0.06, 1.66, 1.22, 0.06, mix(GLASS, col, 0.45))
    p.clip(p.m_rrect(0, -0.06, 1.66, 1.22, 0.06))
    p.rect(-0.9, -0.8, 0.9, -0.5, (220, 200, 150), flat=True)
    p.rect(0.2, -0.56, 0.62, -0.1, (170, 170, 190))
    for x in (0.2, 0.34, 0.48, 0.62):
        p.rect(x - 0.04, -0.12, x + 0.02, -0.04, (170, 170, 190), flat=True)
    p.rrect(0.41, -0.46, 0.12, 0.2, 0.06, INK, flat=True)
    for x in (-0.6, -0.34):
        p.line([(x, -0.52), (x + 0.08, -0.2), (x - 0.04, 0.1), (x + 0.06, 0.3)], 0.06, GREEN)
    p.unclip()
    fish(p, -0.1, 0.24, 0.8)
    fish(p, -0.26, -0.24, 0.6, col=(240, 90, 70), flip=True)
    fish(p, 0.44, 0.3, 0.5, col=(250, 220, 60), flip=True)
    p.rrect(0, -0.72, 1.74, 0.12, 0.03, darker(col, 0.45))
    sparkles(p, [(0.76, 0.84, 0.12), (-0.78, 0.8, 0.09)])


# --------------------------------------------------------------- tikihut

SAND = (236, 206, 140)
THATCH = (196, 150, 70)


def tikihut_1(p, col):
    """A seashell."""
    shell = p.m_or(p.m_pie(0, -0.3, 0.62, 0.78, 20, 160), p.m_rrect(0, -0.38, 0.3, 0.18, 0.04))
    p.put(shell, (246, 190, 170))
    for k in range(7):
        a = math.radians(30 + k * 20)
        p.line([(0, -0.3), (0.6 * math.cos(a), -0.3 + 0.74 * math.sin(a))], 0.03, darker((246, 190, 170), 0.2))


def tikihut_2(p, col):
    """A coconut with a straw and an umbrella."""
    p.line([(0.1, 0.2), (0.3, 0.74)], 0.05, (230, 80, 90))
    p.line([(-0.1, 0.2), (-0.3, 0.5)], 0.03, WOOD)
    p.chord(-0.32, 0.5, 0.3, 0.2, 0, 180, (80, 170, 230))
    p.circle(0, -0.2, 0.54, (120, 80, 50))
    p.ellipse(0, 0.18, 0.42, 0.12, (250, 244, 230))
    for x, y in ((-0.2, -0.2), (0.1, -0.36), (0.24, -0.06)):
        p.circle(x, y, 0.04, (80, 50, 30), flat=True)


def tikihut_3(p, col):
    """A pineapple."""
    for k, a in enumerate((60, 80, 100, 120, 90)):
        r = math.radians(a)
        p.poly([(-0.06, 0.3), (0.06, 0.3), (0.5 * math.cos(r), 0.3 + 0.56 * math.sin(r) * (0.9 if k < 4 else 1.1))],
               col if k % 2 else darker(col, 0.15))
    body = p.m_ellipse(0, -0.24, 0.42, 0.56)
    p.put(body, (240, 180, 40))
    p.clip(body)
    for k in range(-5, 6):
        p.line([(k * 0.18 - 0.6, -0.8), (k * 0.18 + 0.6, 0.4)], 0.025, darker((240, 180, 40), 0.3))
        p.line([(k * 0.18 + 0.6, -0.8), (k * 0.18 - 0.6, 0.4)], 0.025, darker((240, 180, 40), 0.3))
    p.unclip()


def _tiki(p, col, w, x0=0.0):
    p.rect(x0 - w / 2 + 0.08, -0.7, x0 - w / 2 + 0.18, 0.1, WOOD_DARK)
    p.rect(x0 + w / 2 - 0.18, -0.7, x0 + w / 2 - 0.08, 0.1, WOOD_DARK)
    p.rrect(x0, -0.5, w, 0.36, 0.04, WOOD)
    for k in range(int(w / 0.14)):
        x = x0 - w / 2 + 0.07 + k * 0.14
        p.line([(x, -0.66), (x, -0.34)], 0.02, darker(WOOD, 0.3))
    roof = p.m_poly([(x0 - w / 2 - 0.2, 0.0), (x0, 0.7), (x0 + w / 2 + 0.2, 0.0)])
    p.put(roof, THATCH)
    p.clip(roof)
    for k in range(12):
        x = x0 - w / 2 - 0.2 + k * (w + 0.4) / 11
        p.line([(x, 0.0), (x0 + (x - x0) * 0.2, 0.7)], 0.025, darker(THATCH, 0.3))
    p.unclip()
    for k in range(int((w + 0.4) / 0.14)):
        x = x0 - w / 2 - 0.16 + k * 0.14
        p.poly([(x - 0.07, 0.02), (x + 0.07, 0.02), (x, -0.1)], darker(THATCH, 0.1))


def tikihut_4(p, col):
    """A tiki hut: a generator of beach things."""
    _tiki(p, col, 1.2)
    p.circle(-0.2, -0.2, 0.08, (120, 80, 50))
    p.rrect(0.2, -0.22, 0.12, 0.2, 0.03, (240, 120, 160))
    # A shell and a starfish tossed out.
    p.star(0.7, 0.5, 5, 0.16, 0.07, (250, 150, 90))
    p.pie(-0.72, 0.46, 0.16, 0.2, 20, 160, (246, 190, 170))


def tikihut_5(p, col):
    """A beach bar under a palm tree: the finest generator."""
    p.line([(0.58, -0.7), (0.62, -0.1), (0.5, 0.5)], 0.12, WOOD, flat=False)
    for a in (20, 60, 110, 150, 190):
        r = math.radians(a)
        p.line([(0.5, 0.52), (0.5 + 0.3 * math.cos(r), 0.52 + 0.3 * math.sin(r) * 0.8),
                (0.5 + 0.5 * math.cos(r), 0.52 + 0.5 * math.sin(r) * 0.5 - 0.12)], 0.1, col)
    p.circle(0.46, 0.44, 0.06, (120, 80, 50))
    p.circle(0.56, 0.42, 0.06, (120, 80, 50))
    p.ellipse(0, -0.76, 0.9, 0.1, SAND)
    _tiki(p, col, 0.96, x0=-0.22)
    p.rrect(-0.22, -0.26, 0.14, 0.2, 0.03, (240, 120, 160))
    p.rrect(-0.02, -0.26, 0.12, 0.24, 0.03, (120, 200, 230))
    sparkles(p, [(-0.66, 0.74, 0.12), (0.82, -0.2, 0.1)])


CHAINS = {
    "tent": [tent_1, tent_2, tent_3],
    "balloon": [balloon_1, balloon_2, balloon_3, balloon_4, balloon_5, balloon_6],
    "candy": [candy_1, candy_2, candy_3, candy_4, candy_5, candy_6],
    "christmashouse": [christmashouse_1, christmashouse_2, christmashouse_3],
    "ornament": [ornament_1, ornament_2, ornament_3, ornament_4, ornament_5, ornament_6],
    "cookie": [cookie_1, cookie_2, cookie_3, cookie_4, cookie_5, cookie_6],
    "basket": [basket_1, basket_2, basket_3, basket_4, basket_5],
    "fishtank": [fishtank_1, fishtank_2, fishtank_3, fishtank_4, fishtank_5],
    "tikihut": [tikihut_1, tikihut_2, tikihut_3, tikihut_4, tikihut_5],
}
