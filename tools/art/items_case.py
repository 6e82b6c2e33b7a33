"""The case's chains: every level its own object, worth more along the chain.

Each drawing is `f(pen, colour)` on items.py's pen, in units (-1 .. 1, y up);
the chain's colour comes from the catalogue, so a recoloured chain keeps its
drawings. The upper left corner stays clear for the level badge.
"""
import math

from items import (BRASS, GLASS, GOLD, GOLD_DARK, INK, PAPER, PAPER_OLD, RED, STEEL, WHITE, WOOD, WOOD_DARK,
                   darker, lighter, mix)

LEATHER = (120, 72, 40)
CORK = (196, 150, 98)


# ------------------------------------------------------------ shared parts

def magnifier(p, cx, cy, r, ang, rim, handle, length=0.55, glass=GLASS, width=None):
    """A magnifying glass: lens at (cx, cy), the handle pointing at ang degrees."""
    a = math.radians(ang)
    w = width if width is not None else r * 0.42
    x0, y0 = cx + r * math.cos(a), cy + r * math.sin(a)
    x1, y1 = cx + (r + length) * math.cos(a), cy + (r + length) * math.sin(a)
    p.line([(x0, y0), (x1, y1)], w, handle, flat=False)
    p.circle(cx, cy, r, rim)
    p.circle(cx, cy, r * 0.78, glass)
    p.arc(cx, cy, r * 0.58, r * 0.58, 100, 160, r * 0.16, WHITE, alpha=0.85)


def lined_paper(p, cx, cy, w, h, col=PAPER, rot_pts=None, lines=4, ink=(150, 150, 170)):
    p.rrect(cx, cy, w, h, 0.03, col)
    for i in range(lines):
        y = cy + h / 2 - h * (i + 1.2) / (lines + 1.2)
        p.line([(cx - w * 0.36, y), (cx + w * 0.36, y)], 0.035, ink)


def tilted(pts, cx, cy, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + x * c - y * s, cy + x * s + y * c) for x, y in pts]


def box_pts(w, h):
    return [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]


def sparkles(p, spots):
    for x, y, r in spots:
        p.shine(x, y, r)


# ------------------------------------------------------------------- bag

def bag_1(p, col):
    """A crumpled paper bag."""
    kraft = mix(col, PAPER, 0.45)
    p.poly([(-0.46, -0.62), (0.46, -0.62), (0.5, 0.28), (-0.5, 0.28)], kraft)
    p.poly([(-0.5, 0.28), (-0.4, 0.5), (-0.28, 0.36), (-0.14, 0.54), (0.0, 0.38), (0.14, 0.55), (0.28, 0.37),
            (0.4, 0.52), (0.5, 0.28)], lighter(kraft, 0.15))
    p.line([(-0.5, 0.28), (0.5, 0.28)], 0.04, darker(kraft, 0.25))
    p.line([(-0.2, -0.35), (-0.05, -0.2)], 0.04, darker(kraft, 0.2))
    p.line([(0.18, -0.1), (0.3, -0.3)], 0.04, darker(kraft, 0.2))


def bag_2(p, col):
    """A cloth pouch tied with a cord."""
    cloth = mix(col, (200, 170, 120), 0.5)
    p.ellipse(0, -0.25, 0.56, 0.42, cloth)
    p.poly([(-0.22, 0.1), (0.22, 0.1), (0.36, 0.5), (-0.36, 0.5)], lighter(cloth, 0.08))
    p.ellipse(0, 0.5, 0.38, 0.1, lighter(cloth, 0.2))
    p.rrect(0, 0.14, 0.5, 0.1, 0.05, darker(col, 0.3))
    p.line([(0.1, 0.12), (0.3, -0.05), (0.36, -0.22)], 0.05, darker(col, 0.3))
    p.circle(0.36, -0.24, 0.06, darker(col, 0.3))
    p.arc(-0.2, -0.3, 0.2, 0.2, 200, 250, 0.04, lighter(cloth, 0.35))


def bag_3(p, col):
    """A leather satchel with a flap and a buckle."""
    p.arc(0, 0.12, 0.48, 0.55, 20, 160, 0.09, darker(col, 0.35))
    p.rrect(0, -0.22, 1.24, 0.86, 0.14, col)
    p.poly([(-0.62, 0.2), (0.62, 0.2), (0.6, -0.18), (0.0, -0.3), (-0.6, -0.18)], darker(col, 0.1))
    p.rrect(0, -0.26, 0.2, 0.22, 0.03, BRASS)
    p.rrect(0, -0.26, 0.1, 0.12, 0.02, darker(col, 0.2), flat=True)
    p.line([(-0.5, -0.58), (0.5, -0.58)], 0.03, darker(col, 0.3))


def bag_4(p, col):
    """A leather briefcase with brass clasps."""
    p.arc(0, 0.36, 0.22, 0.18, 0, 180, 0.09, darker(col, 0.4))
    p.rrect(0, -0.18, 1.44, 0.98, 0.1, darker(col, 0.05))
    p.rrect(0, 0.1, 1.44, 0.3, 0.08, lighter(col, 0.05))
    p.line([(-0.7, -0.05), (0.7, -0.05)], 0.03, darker(col, 0.4))
    for x in (-0.42, 0.42):
        p.rrect(x, -0.04, 0.16, 0.18, 0.03, GOLD)
    p.rrect(0, -0.62, 1.2, 0.05, 0.02, darker(col, 0.3), flat=True)
    p.circle(0, -0.3, 0.06, GOLD)


def bag_5(p, col):
    """A doctor's bag gaping open, clues spilling out: a generator."""
    # What comes out of it, behind the mouth of the bag.
    lined_paper(p, -0.3, 0.36, 0.4, 0.52, PAPER, lines=3)
    p.poly(tilted(box_pts(0.34, 0.56), 0.14, 0.4, -8), (74, 150, 110))
    p.poly(tilted(box_pts(0.06, 0.56), 0.02, 0.4, -8), darker((74, 150, 110), 0.3), flat=True)
    magnifier(p, 0.46, 0.46, 0.15, 220, BRASS, WOOD_DARK, length=0.24)
    body = darker(col, 0.05)
    p.arc(0, 0.12, 0.3, 0.3, 20, 160, 0.09, darker(col, 0.4))
    p.put(p.m_or(p.m_rrect(0, -0.32, 1.5, 0.86, 0.3), p.m_ellipse(0, 0.04, 0.72, 0.22)), body)
    p.ellipse(0, 0.06, 0.62, 0.13, darker(col, 0.55), flat=True)
    p.arc(0, 0.06, 0.66, 0.17, 180, 360, 0.07, BRASS)
    p.line([(-0.66, 0.06), (-0.74, -0.66)], 0.035, darker(col, 0.35))
    p.line([(0.66, 0.06), (0.74, -0.66)], 0.035, darker(col, 0.35))
    p.rrect(0, -0.1, 0.22, 0.16, 0.04, GOLD)
    sparkles(p, [(-0.72, 0.24, 0.12), (0.76, 0.3, 0.1)])


def bag_6(p, col):
    """A detective's great travelling bag bursting with the tools of the trade: the richest generator."""
    # Out of its open top: a case file, a hat, a magnifier.
    p.poly(tilted(box_pts(0.42, 0.56), -0.34, 0.4, 12), (200, 70, 60))
    p.poly(tilted(box_pts(0.3, 0.2), -0.36, 0.44, 12), PAPER, flat=True)
    p.ellipse(0.16, 0.36, 0.36, 0.08, (90, 76, 64))
    p.rrect(0.16, 0.52, 0.4, 0.3, 0.12, (110, 94, 78))
    p.rect(-0.04, 0.4, 0.36, 0.46, (60, 44, 36), flat=True)
    magnifier(p, 0.6, 0.52, 0.16, 240, GOLD, WOOD_DARK, length=0.22)
    body = col
    p.put(p.m_or(p.m_rrect(0, -0.3, 1.72, 0.92, 0.4), p.m_ellipse(0, 0.12, 0.82, 0.2)), body)
    p.ellipse(0, 0.13, 0.72, 0.11, darker(col, 0.55), flat=True)
    p.arc(0, 0.13, 0.76, 0.15, 180, 360, 0.06, GOLD)
    for x in (-0.46, 0.46):
        p.rect(x - 0.07, -0.76, x + 0.07, 0.04, darker(col, 0.3))
        p.rrect(x, -0.34, 0.2, 0.14, 0.03, GOLD)
    p.arc(-0.46, -0.05, 0.2, 0.3, 200, 340, 0.05, darker(col, 0.4))
    p.circle(0.06, -0.42, 0.13, (90, 150, 200))
    p.star(0.06, -0.42, 5, 0.09, 0.04, WHITE, flat=True)
    sparkles(p, [(0.8, 0.8, 0.14), (-0.2, 0.86, 0.1), (-0.86, 0.1, 0.09)])


# ----------------------------------------------------------------- optic

def optic_1(p, col):
    """A loose lens."""
    p.ellipse(0, 0, 0.5, 0.5, lighter(col, 0.55))
    p.ellipse(0, 0, 0.42, 0.42, GLASS)
    p.arc(0, 0, 0.3, 0.3, 110, 170, 0.07, WHITE, alpha=0.9)
    p.arc(0, 0, 0.3, 0.3, 290, 320, 0.05, WHITE, alpha=0.7)


def optic_2(p, col):
    """A plain magnifying glass."""
    magnifier(p, -0.12, 0.14, 0.38, -45, darker(col, 0.1), WOOD, length=0.56)


def optic_3(p, col):
    """Round reading glasses."""
    frame = darker(col, 0.3)
    p.arc(0, 0.02, 0.16, 0.12, 20, 160, 0.07, frame)
    for x in (-0.36, 0.36):
        p.circle(x, -0.04, 0.3, frame)
        p.circle(x, -0.04, 0.23, GLASS)
        p.arc(x, -0.04, 0.16, 0.16, 110, 160, 0.05, WHITE)
    p.line([(-0.66, 0.04), (-0.86, 0.3)], 0.07, frame)
    p.line([(0.66, 0.04), (0.86, 0.3)], 0.07, frame)


def optic_4(p, col):
    """A monocle on its chain."""
    p.line([(0.24, -0.3), (0.4, -0.5), (0.5, -0.62), (0.64, -0.68)], 0.05, GOLD)
    for i in range(6):
        p.circle(0.3 + i * 0.07, -0.38 - i * 0.06, 0.035, GOLD_DARK, flat=True)
    p.circle(-0.08, 0.1, 0.46, GOLD)
    p.circle(-0.08, 0.1, 0.37, GLASS)
    p.arc(-0.08, 0.1, 0.26, 0.26, 105, 165, 0.07, WHITE)
    p.circle(0.26, -0.22, 0.07, GOLD)


def optic_5(p, col):
    """A large brass magnifying glass with a turned handle."""
    magnifier(p, -0.1, 0.16, 0.44, -45, BRASS, darker(col, 0.35), length=0.34, width=0.16)
    a = math.radians(-45)
    x, y = -0.1 + 0.88 * math.cos(a), 0.16 + 0.88 * math.sin(a)
    p.line([(x, y), (x + 0.22 * math.cos(a), y + 0.22 * math.sin(a))], 0.2, darker(col, 0.2), flat=False)
    p.circle(x + 0.26 * math.cos(a), y + 0.26 * math.sin(a), 0.08, BRASS)
    p.ring(-0.1, 0.16, 0.44, 0.05, GOLD_DARK, flat=True)


def optic_6(p, col):
    """Opera binoculars."""
    body = darker(col, 0.2)
    p.rrect(0, 0.12, 0.3, 0.18, 0.05, BRASS)
    for x in (-0.34, 0.34):
        p.rrect(x, 0.05, 0.4, 0.74, 0.12, body)
        p.rrect(x, 0.3, 0.44, 0.12, 0.04, BRASS)
        p.rrect(x, -0.2, 0.44, 0.1, 0.04, BRASS)
        p.ellipse(x, -0.46, 0.22, 0.16, BRASS)
        p.ellipse(x, -0.46, 0.16, 0.11, GLASS)
    p.line([(0, 0.24), (0, 0.54)], 0.06, BRASS)


def optic_7(p, col):
    """A brass spyglass, drawn out."""
    pts = [(-0.74, -0.48), (0.74, 0.5)]
    a = math.atan2(pts[1][1] - pts[0][1], pts[1][0] - pts[0][0])
    c, s = math.cos(a), math.sin(a)
    segs = [(0.0, 0.5, 0.14, BRASS), (0.46, 0.95, 0.18, darker(col, 0.05)), (0.9, 1.55, 0.23, BRASS),
            (1.5, 1.78, 0.27, GOLD)]
    for t0, t1, w, colr in segs:
        x0, y0 = pts[0][0] + t0 * c, pts[0][1] + t0 * s
        x1, y1 = pts[0][0] + t1 * c, pts[0][1] + t1 * s
        p.line([(x0, y0), (x1, y1)], w, colr, flat=False)
    x, y = pts[0][0] + 1.78 * c, pts[0][1] + 1.78 * s
    p.ellipse(x, y, 0.1, 0.13, GLASS)
    for t in (0.46, 0.9):
        x, y = pts[0][0] + t * c, pts[0][1] + t * s
        p.circle(x, y, 0.05 + t * 0.04, GOLD_DARK)


def optic_8(p, col):
    """A microscope: the finest optic."""
    p.rrect(0, -0.68, 1.0, 0.14, 0.05, darker(col, 0.3))
    p.arc(0.12, -0.1, 0.36, 0.5, -80, 80, 0.13, darker(col, 0.1), flat=False)
    p.rrect(-0.1, -0.3, 0.6, 0.08, 0.02, darker(col, 0.35))
    p.line([(-0.32, -0.14), (0.06, 0.62)], 0.22, BRASS, flat=False)
    p.line([(0.06, 0.62), (0.16, 0.82)], 0.14, darker(col, 0.1), flat=False)
    p.line([(-0.34, -0.16), (-0.4, -0.26)], 0.14, darker(col, 0.2), flat=False)
    p.circle(0.1, 0.2, 0.1, GOLD)
    p.circle(-0.36, -0.46, 0.1, GLASS)
    sparkles(p, [(0.64, 0.58, 0.13), (-0.62, 0.16, 0.09)])


# ----------------------------------------------------------------- crate

def crate_1(p, col):
    """A wooden crate that breaks open."""
    wood = mix(col, WOOD, 0.4)
    p.rrect(0, -0.02, 1.46, 1.36, 0.06, wood)
    for y in (-0.36, 0.02, 0.38):
        p.line([(-0.62, y), (0.62, y)], 0.03, darker(wood, 0.35))
    p.put(p.m_line([(-0.56, -0.56), (0.56, 0.52)], 0.2), lighter(wood, 0.1), flat=False)
    p.put(p.m_sub(p.m_rrect(0, -0.02, 1.46, 1.36, 0.06), p.m_rrect(0, -0.02, 1.18, 1.08)), darker(wood, 0.12))
    for x, y in ((-0.6, 0.56), (0.6, 0.56), (-0.6, -0.6), (0.6, -0.6)):
        p.circle(x, y, 0.04, darker(wood, 0.5), flat=True)


def crate_2(p, col):
    """A crate bound in iron under a padlock."""
    wood = darker(mix(col, WOOD, 0.3), 0.1)
    p.rrect(0, -0.06, 1.48, 1.3, 0.06, wood)
    for y in (-0.38, 0.0, 0.36):
        p.line([(-0.66, y), (0.66, y)], 0.03, darker(wood, 0.35))
    iron = (96, 104, 116)
    for x in (-0.48, 0.48):
        p.rect(x - 0.08, -0.71, x + 0.08, 0.59, iron)
        for y in (-0.5, 0.0, 0.4):
            p.circle(x, y, 0.035, lighter(iron, 0.4), flat=True)
    p.arc(0, 0.02, 0.16, 0.18, 0, 180, 0.07, STEEL, flat=False)
    p.rrect(0, -0.16, 0.42, 0.36, 0.06, GOLD)
    p.circle(0, -0.12, 0.05, darker(GOLD, 0.6), flat=True)
    p.rect(-0.02, -0.26, 0.02, -0.14, darker(GOLD, 0.6), flat=True)


# ----------------------------------------------------------------- shelf

def _books(p, x0, y0, h, widths, cols):
    x = x0
    for w, c in zip(widths, cols):
        p.rect(x, y0, x + w, y0 + h * (0.78 + 0.22 * ((int(w * 100) % 3) / 2.0)), c)
        x += w + 0.015
    return x


BOOK_COLS = [(192, 64, 60), (60, 120, 180), (220, 170, 60), (70, 150, 100), (150, 80, 160), (230, 120, 60)]


def shelf_1(p, col):
    """A single wall board on two brackets."""
    wood = mix(col, WOOD, 0.45)
    p.rrect(0, 0.0, 1.5, 0.16, 0.03, wood)
    for x in (-0.46, 0.46):
        p.poly([(x - 0.05, -0.08), (x + 0.05, -0.08), (x + 0.05, -0.5), (x - 0.05, -0.5)], darker(col, 0.3))
        p.line([(x, -0.44), (x + (0.22 if x > 0 else -0.22), -0.1)], 0.05, darker(col, 0.3))
    p.rrect(-0.26, 0.26, 0.26, 0.36, 0.06, (150, 200, 190))
    p.rrect(-0.26, 0.46, 0.2, 0.06, 0.02, darker(col, 0.2))
    p.rect(0.1, 0.08, 0.22, 0.48, BOOK_COLS[0])
    p.rect(0.24, 0.08, 0.36, 0.44, BOOK_COLS[1])


def shelf_2(p, col):
    """A wall shelf of books."""
    wood = mix(col, WOOD, 0.45)
    _books(p, -0.6, -0.1, 0.52, [0.14, 0.12, 0.16, 0.1], BOOK_COLS)
    p.poly([(0.22, -0.1), (0.3, -0.1), (0.62, 0.3), (0.54, 0.34)], BOOK_COLS[4])
    p.rrect(0, -0.16, 1.5, 0.14, 0.03, wood)
    for x in (-0.5, 0.5):
        p.line([(x, -0.24), (x, -0.56), (x + (0.2 if x > 0 else -0.2), -0.24)], 0.06, darker(col, 0.3))


def shelf_3(p, col):
    """A low bookcase, two rows."""
    frame = darker(col, 0.05)
    p.rrect(0, -0.08, 1.3, 1.3, 0.05, frame)
    p.rect(-0.55, -0.65, 0.55, 0.5, darker(col, 0.45), flat=True)
    _books(p, -0.52, -0.08, 0.52, [0.13, 0.1, 0.15, 0.12, 0.14], BOOK_COLS)
    _books(p, -0.52, -0.62, 0.46, [0.16, 0.12, 0.1], BOOK_COLS[3:] + BOOK_COLS)
    p.rrect(0.34, -0.44, 0.22, 0.3, 0.1, (120, 190, 210))
    p.rect(-0.6, -0.14, 0.6, -0.06, lighter(frame, 0.1))


def shelf_4(p, col):
    """A filing cabinet with brass handles."""
    body = col
    p.rrect(0, -0.06, 1.16, 1.46, 0.06, body)
    for i, y in enumerate((0.42, -0.04, -0.5)):
        p.rrect(0, y, 0.98, 0.4, 0.04, lighter(col, 0.1))
        p.rrect(0, y + 0.08, 0.26, 0.1, 0.02, PAPER, flat=True)
        p.rrect(0, y - 0.08, 0.3, 0.06, 0.03, BRASS)
    p.rrect(0.1, 0.76, 0.5, 0.14, 0.02, PAPER_OLD)


def bookcase(p, col, rows, wide=1.4, tall=1.5, glass=False, crown=False):
    frame = darker(col, 0.02)
    top = -0.78 + tall
    p.rrect(0, -0.78 + tall / 2, wide, tall, 0.05, frame)
    inner_w = wide - 0.2
    p.rect(-inner_w / 2, -0.7, inner_w / 2, top - 0.1, darker(col, 0.5), flat=True)
    h = (tall - 0.2) / rows
    for r in range(rows):
        y0 = -0.7 + r * h
        _books(p, -inner_w / 2 + 0.02, y0 + 0.03, h - 0.1,
               [0.11, 0.09, 0.13, 0.1, 0.12, 0.09, 0.12][:int(inner_w / 0.12)], BOOK_COLS[r % 3:] + BOOK_COLS)
        p.rect(-inner_w / 2, y0 - 0.02, inner_w / 2, y0 + 0.03, lighter(frame, 0.12), flat=True)
    if glass:
        for x in (-inner_w / 4, inner_w / 4):
            p.rrect(x, -0.7 + (tall - 0.2) / 2, inner_w / 2 - 0.02, tall - 0.22, 0.02, GLASS, flat=True, alpha=0.3)
            p.line([(x - 0.12, 0.3), (x + 0.02, 0.5)], 0.04, WHITE, alpha=0.7)
        p.circle(-0.04, -0.1, 0.04, GOLD)
        p.circle(0.04, -0.1, 0.04, GOLD)
    if crown:
        p.poly([(-wide / 2 - 0.04, top), (wide / 2 + 0.04, top), (0.3, top + 0.14), (0, top + 0.22),
                (-0.3, top + 0.14)], darker(col, 0.1))
        p.circle(0, top + 0.12, 0.07, GOLD)


def _papers_out(p, spots):
    """Loose pages flying out of a generator."""
    for x, y, deg in spots:
        p.poly(tilted(box_pts(0.24, 0.3), x, y, deg), PAPER)
        p.line(tilted([(-0.07, 0.05), (0.07, 0.05)], x, y, deg), 0.025, (150, 150, 170))
        p.line(tilted([(-0.07, -0.03), (0.07, -0.03)], x, y, deg), 0.025, (150, 150, 170))


def shelf_5(p, col):
    """A full bookcase giving out pages: a generator."""
    bookcase(p, col, 3, wide=1.2, tall=1.46)
    _papers_out(p, [(0.64, 0.52, -20), (0.8, 0.1, 15)])
    sparkles(p, [(0.46, 0.84, 0.1)])


def shelf_6(p, col):
    """A tall library case with its ladder: a generator."""
    bookcase(p, col, 4, wide=1.36, tall=1.6, crown=True)
    p.line([(0.36, -0.8), (0.62, 0.74)], 0.06, WOOD, flat=False)
    p.line([(0.62, -0.8), (0.82, 0.6)], 0.06, WOOD, flat=False)
    for t in (0.15, 0.4, 0.65, 0.9):
        p.line([(0.36 + 0.26 * t, -0.8 + 1.54 * t), (0.62 + 0.2 * t, -0.8 + 1.4 * t)], 0.04, WOOD_DARK)
    _papers_out(p, [(-0.78, 0.44, 20)])


def shelf_7(p, col):
    """A grand glass-fronted library cabinet: the finest generator."""
    bookcase(p, col, 4, wide=1.5, tall=1.5, glass=True, crown=True)
    p.rect(-0.8, -0.8, 0.8, -0.7, GOLD)
    _papers_out(p, [(0.78, 0.62, -18)])
    sparkles(p, [(-0.1, 0.94, 0.12), (0.84, 0.1, 0.1), (-0.84, -0.2, 0.08)])


# ------------------------------------------------------------------ book

def book_1(p, col):
    """A torn page."""
    pts = [(-0.46, -0.6), (0.44, -0.64), (0.5, 0.56), (0.3, 0.48), (0.18, 0.6), (0.02, 0.5), (-0.12, 0.62),
           (-0.26, 0.5), (-0.42, 0.58)]
    p.poly(tilted(pts, 0, 0, 6), PAPER)
    for i in range(5):
        y = 0.34 - i * 0.2
        p.line(tilted([(-0.32, y), (0.32 - (0.2 if i == 4 else 0), y)], 0, 0, 6), 0.035, (120, 140, 190))
    p.line(tilted([(-0.26, 0.34), (-0.26, -0.5)], 0, 0, 6), 0.02, (220, 120, 120))


def book_2(p, col):
    """A spiral notebook."""
    p.rrect(0.06, -0.06, 1.0, 1.3, 0.06, col)
    p.rrect(0.12, 0.16, 0.56, 0.3, 0.04, PAPER)
    p.line([(-0.06, 0.2), (0.3, 0.2)], 0.03, (120, 120, 140))
    p.line([(-0.06, 0.1), (0.22, 0.1)], 0.03, (120, 120, 140))
    for i in range(7):
        y = 0.48 - i * 0.17
        p.arc(-0.44, y, 0.1, 0.06, 90, 270, 0.05, STEEL)
        p.circle(-0.38, y, 0.03, darker(col, 0.5), flat=True)


def book_3(p, col):
    """A diary closed with a strap, a ribbon marking the page."""
    p.rrect(0.06, -0.04, 1.04, 1.32, 0.1, darker(col, 0.1))
    p.rect(0.5, -0.66, 0.6, 0.58, PAPER_OLD, flat=True)
    p.rrect(0.0, -0.04, 0.98, 1.32, 0.1, col)
    p.rect(-0.38, -0.7, -0.3, 0.62, darker(col, 0.3), flat=True)
    p.rrect(0.44, 0.0, 0.3, 0.18, 0.05, darker(col, 0.4))
    p.circle(0.44, 0.0, 0.05, BRASS)
    p.poly([(0.2, -0.68), (0.3, -0.68), (0.3, -0.88), (0.25, -0.82), (0.2, -0.88)], RED)
    p.rrect(0.0, 0.3, 0.4, 0.12, 0.03, lighter(col, 0.4))


def book_4(p, col):
    """A leather-bound journal with metal corners."""
    leather = mix(col, LEATHER, 0.4)
    p.rrect(0.08, -0.06, 1.12, 1.4, 0.06, PAPER_OLD)
    p.rrect(0.0, -0.02, 1.12, 1.42, 0.08, leather)
    p.rect(-0.56, -0.73, -0.4, 0.69, darker(leather, 0.3))
    for y in (0.44, -0.48):
        p.rect(-0.56, y - 0.04, -0.4, y + 0.04, BRASS, flat=True)
    for x, y in ((0.56, 0.69), (0.56, -0.73)):
        p.poly([(x, y), (x - 0.22, y), (x, y + (-0.22 if y > 0 else 0.22))], BRASS)
    p.rrect(0.1, 0.2, 0.58, 0.34, 0.04, darker(leather, 0.2))
    p.rrect(0.1, 0.2, 0.5, 0.26, 0.03, lighter(col, 0.3))


def book_5(p, col):
    """A thick tome with a gilt title."""
    p.poly([(-0.6, -0.6), (0.44, -0.74), (0.7, -0.5), (0.7, 0.62), (-0.34, 0.76), (-0.6, 0.52)], darker(col, 0.4))
    p.poly([(0.44, -0.74), (0.7, -0.5), (0.7, 0.62), (0.44, 0.4)], PAPER_OLD)
    for i in range(4):
        x = 0.5 + i * 0.05
        p.line([(x, -0.6 + i * 0.03), (x, 0.46 + i * 0.03)], 0.015, darker(PAPER_OLD, 0.2))
    p.poly([(-0.6, -0.6), (0.44, -0.74), (0.44, 0.4), (-0.6, 0.52)], col)
    p.rrect(-0.08, 0.0, 0.62, 0.62, 0.06, darker(col, 0.2))
    p.star(-0.08, 0.0, 5, 0.22, 0.1, GOLD)
    p.line([(-0.6, 0.38), (0.44, 0.26)], 0.05, GOLD)
    p.line([(-0.6, -0.42), (0.44, -0.54)], 0.05, GOLD)


def book_6(p, col):
    """A stack of case books."""
    cols = [darker(col, 0.15), (160, 60, 60), lighter(col, 0.1), (60, 90, 150)]
    ys = [-0.56, -0.24, 0.08, 0.38]
    offs = [0.0, 0.08, -0.06, 0.04]
    ws = [1.4, 1.26, 1.2, 1.0]
    for c, y, o, w in zip(cols, ys, offs, ws):
        p.rrect(o, y, w, 0.3, 0.05, c)
        p.rect(o + w / 2 - 0.12, y - 0.1, o + w / 2 - 0.04, y + 0.1, PAPER_OLD, flat=True)
        p.rect(o - w / 2 + 0.16, y - 0.15, o - w / 2 + 0.24, y + 0.15, GOLD, flat=True)
    magnifier(p, 0.22, 0.72, 0.15, -20, BRASS, WOOD_DARK, length=0.28)


def book_7(p, col):
    """The great casebook under a golden clasp: the last of the chain."""
    p.rrect(0.1, -0.1, 1.3, 1.5, 0.1, PAPER_OLD)
    p.rrect(0.0, -0.02, 1.3, 1.52, 0.12, darker(col, 0.15))
    p.rrect(0.0, -0.02, 1.1, 1.32, 0.08, col)
    for x, y in ((-0.55, 0.64), (0.55, 0.64), (-0.55, -0.68), (0.55, -0.68)):
        p.circle(x, y, 0.13, GOLD)
    p.circle(0, 0.04, 0.36, GOLD)
    p.circle(0, 0.04, 0.28, darker(col, 0.3))
    magnifier(p, -0.04, 0.08, 0.13, -45, GOLD, GOLD, length=0.14, width=0.07)
    p.rrect(0.66, -0.02, 0.24, 0.3, 0.05, GOLD)
    sparkles(p, [(0.6, 0.8, 0.14), (-0.78, -0.2, 0.1)])


# ----------------------------------------------------------------- set_1

def set_1_1(p, col):
    """An index card pinned with a note."""
    p.poly(tilted(box_pts(1.1, 0.78), 0, -0.04, -6), PAPER)
    p.poly(tilted([(-0.55, 0.26), (0.55, 0.26), (0.55, 0.39), (-0.55, 0.39)], 0, -0.04, -6), lighter(col, 0.3),
           flat=True)
    for i in range(3):
        y = 0.08 - i * 0.16
        p.line(tilted([(-0.4, y), (0.36 - i * 0.12, y)], 0, -0.04, -6), 0.035, (90, 90, 110))
    p.circle(0.02, 0.38, 0.1, col)
    p.circle(-0.01, 0.41, 0.04, WHITE, flat=True, alpha=0.8)


def set_1_2(p, col):
    """A letter sealed in red wax."""
    env = PAPER_OLD
    p.rrect(0, -0.08, 1.4, 0.94, 0.04, env)
    p.poly([(-0.7, 0.39), (0.7, 0.39), (0.0, -0.16)], lighter(env, 0.2))
    p.line([(-0.7, -0.55), (-0.14, -0.06)], 0.03, darker(env, 0.2))
    p.line([(0.7, -0.55), (0.14, -0.06)], 0.03, darker(env, 0.2))
    p.circle(0.0, -0.12, 0.18, col)
    p.star(0.0, -0.12, 6, 0.1, 0.05, darker(col, 0.3), flat=True)


def set_1_3(p, col):
    """A case folder, papers peeking out."""
    p.poly([(-0.7, -0.62), (0.7, -0.62), (0.7, 0.4), (-0.1, 0.4), (-0.2, 0.54), (-0.7, 0.54)], darker(col, 0.25))
    p.poly(tilted(box_pts(1.0, 0.9), 0.04, 0.16, 5), PAPER)
    p.poly(tilted(box_pts(0.9, 0.8), -0.08, 0.22, -4), PAPER_OLD)
    p.rrect(0, -0.2, 1.44, 0.84, 0.05, col)
    p.rrect(0.0, -0.12, 0.6, 0.2, 0.03, PAPER)
    p.line([(-0.18, -0.12), (0.18, -0.12)], 0.04, INK)


def set_1_4(p, col):
    """A dossier, stamped and tied."""
    folder = mix(col, (180, 140, 90), 0.45)
    p.rrect(0.06, -0.06, 1.3, 1.44, 0.06, darker(folder, 0.2))
    p.rrect(0, 0, 1.3, 1.44, 0.06, folder)
    p.rect(-0.65, -0.1, 0.65, -0.02, darker(col, 0.2), flat=True)
    p.circle(0.36, 0.0, 0.08, darker(col, 0.2))
    p.line([(0.36, 0.0), (0.24, -0.3), (0.34, -0.42)], 0.03, darker(col, 0.3))
    # The red stamp.
    p.put(p.m_sub(p.m_ellipse(-0.2, 0.36, 0.32, 0.22), p.m_ellipse(-0.2, 0.36, 0.26, 0.16)), RED, flat=True,
          alpha=0.9)
    p.line([(-0.38, 0.36), (-0.02, 0.36)], 0.06, RED, alpha=0.9)
    p.rrect(-0.12, -0.44, 0.74, 0.18, 0.03, PAPER)
    p.line([(-0.4, -0.44), (0.14, -0.44)], 0.04, INK)


def set_1_5(p, col):
    """The evidence box: the whole case in one box."""
    box = mix(col, (190, 150, 100), 0.35)
    # What the box holds, behind its front.
    p.poly(tilted(box_pts(0.56, 0.7), -0.3, 0.32, -8), PAPER)
    p.rrect(0.22, 0.34, 0.5, 0.62, 0.04, col)
    magnifier(p, 0.52, 0.62, 0.14, 210, BRASS, WOOD_DARK, length=0.22)
    p.poly([(-0.78, 0.12), (0.78, 0.12), (0.68, -0.74), (-0.68, -0.74)], box)
    p.rect(-0.74, 0.04, 0.74, 0.14, darker(box, 0.2), flat=True)
    p.rrect(0, -0.3, 0.72, 0.34, 0.04, PAPER)
    p.line([(-0.22, -0.26), (0.22, -0.26)], 0.05, RED)
    p.line([(-0.16, -0.38), (0.16, -0.38)], 0.035, INK)
    p.line([(-0.78, -0.04), (-0.3, 0.46), (0.2, 0.1)], 0.03, RED)
    sparkles(p, [(0.8, 0.36, 0.12), (-0.6, 0.74, 0.09)])


# ------------------------------------------------------------------- key

def _key(p, cx, cy, ang, size, metal, bow="round", jewel=None):
    a = math.radians(ang)
    c, s = math.cos(a), math.sin(a)

    def T(x, y):
        return (cx + (x * c - y * s) * size, cy + (x * s + y * c) * size)
    p.line([T(0.2, 0), T(1.3, 0)], 0.16 * size, metal, flat=False)
    p.poly([T(0.9, -0.06), T(1.02, -0.06), T(1.02, -0.34), T(0.9, -0.34)], metal)
    p.poly([T(1.12, -0.06), T(1.28, -0.06), T(1.28, -0.26), T(1.12, -0.26)], metal)
    bx, by = T(0, 0)
    if bow == "heart":
        hx = [T(-0.12, 0.12), T(-0.12, -0.12)]
        for hxy in hx:
            p.circle(hxy[0], hxy[1], 0.2 * size, metal)
        p.poly([T(0.02, 0.28), T(0.02, -0.28), T(0.3, 0)], metal)
        p.circle(bx - 0.1 * size * c, by - 0.1 * size * s, 0.08 * size, darker(metal, 0.35), flat=True)
    elif bow == "ornate":
        p.poly([T(-0.4, 0), T(-0.2, 0.3), T(0.1, 0.32), T(0.26, 0), T(0.1, -0.32), T(-0.2, -0.3)], metal)
        p.circle(bx - 0.06 * size * c, by - 0.06 * size * s, 0.14 * size, darker(metal, 0.4), flat=True)
        for k in range(6):
            ang2 = k * math.pi / 3
            x, y = T(-0.06 + 0.26 * math.cos(ang2), 0.26 * math.sin(ang2))
            p.circle(x, y, 0.05 * size, lighter(metal, 0.3), flat=True)
    else:
        p.circle(bx - 0.1 * size * c, by - 0.1 * size * s, 0.3 * size, metal)
        hole = p.m_ellipse(bx - 0.1 * size * c, by - 0.1 * size * s, 0.13 * size)
        p.put(hole, darker(metal, 0.45), flat=True)
    if jewel:
        p.circle(bx - 0.06 * size * c, by - 0.06 * size * s, 0.12 * size, jewel)


def key_1(p, col):
    """A small plain key."""
    _key(p, -0.32, 0.16, -30, 0.5, mix(col, STEEL, 0.55))


def key_2(p, col):
    """A brass door key."""
    _key(p, -0.44, 0.28, -32, 0.66, col)


def key_3(p, col):
    """A key with a heart-shaped bow and a red tassel."""
    p.line([(-0.5, 0.34), (-0.62, 0.06), (-0.6, -0.14)], 0.04, (190, 40, 50))
    p.poly([(-0.68, -0.1), (-0.52, -0.1), (-0.48, -0.46), (-0.72, -0.46)], (200, 50, 60))
    p.circle(-0.6, -0.08, 0.07, GOLD)
    _key(p, -0.42, 0.3, -32, 0.7, lighter(col, 0.1), bow="heart")


def key_4(p, col):
    """A ring of keys."""
    p.ring(-0.26, 0.32, 0.3, 0.07, STEEL, flat=False)
    _key(p, -0.14, 0.1, -70, 0.56, mix(col, STEEL, 0.5))
    _key(p, 0.0, 0.14, -30, 0.6, col)
    _key(p, -0.34, 0.06, -105, 0.5, darker(col, 0.15), bow="heart")


def key_5(p, col):
    """The golden master key, set with a jewel."""
    _key(p, -0.46, 0.3, -35, 0.78, GOLD, bow="ornate", jewel=(200, 40, 70))
    sparkles(p, [(0.52, 0.56, 0.15), (-0.72, -0.3, 0.1), (0.72, -0.5, 0.09)])


# ------------------------------------------------------------------ safe

def safe_1(p, col):
    """A cash box with a keyhole: a generator."""
    body = lighter(col, 0.1)
    p.rrect(0, 0.3, 0.5, 0.2, 0.08, darker(col, 0.3))
    p.rrect(0, -0.2, 1.36, 0.9, 0.1, body)
    p.rrect(0, 0.1, 1.36, 0.26, 0.08, lighter(body, 0.1))
    p.rrect(0, -0.24, 0.28, 0.34, 0.06, GOLD)
    p.circle(0, -0.2, 0.05, darker(GOLD, 0.6), flat=True)
    p.rect(-0.018, -0.34, 0.018, -0.2, darker(GOLD, 0.6), flat=True)
    p.circle(0.56, 0.36, 0.1, GOLD)
    p.circle(0.76, 0.52, 0.08, GOLD)
    sparkles(p, [(0.6, 0.7, 0.1)])


def _dial(p, cx, cy, r):
    p.circle(cx, cy, r, STEEL)
    p.circle(cx, cy, r * 0.74, lighter(STEEL, 0.3))
    for k in range(12):
        a = k * math.pi / 6
        p.line([(cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a)),
                (cx + r * 0.95 * math.cos(a), cy + r * 0.95 * math.sin(a))], 0.02, INK)
    p.line([(cx, cy), (cx + r * 0.5, cy + r * 0.3)], 0.05, INK)
    p.circle(cx, cy, r * 0.18, darker(STEEL, 0.3))


def safe_2(p, col):
    """A strongbox with a combination dial: a generator."""
    p.rrect(0, -0.04, 1.3, 1.42, 0.1, col)
    p.rrect(-0.04, -0.02, 1.06, 1.18, 0.06, lighter(col, 0.12))
    _dial(p, -0.08, 0.1, 0.3)
    p.rrect(0.34, -0.3, 0.1, 0.36, 0.04, GOLD)
    for x in (-0.46, 0.46):
        p.rect(x - 0.1, -0.86, x + 0.1, -0.74, darker(col, 0.4))
    p.circle(0.52, 0.54, 0.08, GOLD)
    p.circle(0.62, 0.38, 0.06, GOLD)


def safe_3(p, col):
    """A bank vault door with a wheel, coins at its foot: the finest generator."""
    p.circle(0, 0.04, 0.8, darker(col, 0.15))
    p.circle(0, 0.04, 0.68, col)
    p.ring(0, 0.04, 0.68, 0.05, GOLD, flat=True)
    for k in range(8):
        a = k * math.pi / 4
        p.circle(0.74 * math.cos(a), 0.04 + 0.74 * math.sin(a), 0.04, lighter(col, 0.4), flat=True)
    for k in range(3):
        a = math.radians(30 + k * 120)
        p.line([(0, 0.04), (0.5 * math.cos(a), 0.04 + 0.5 * math.sin(a))], 0.09, STEEL, flat=False)
        p.circle(0.5 * math.cos(a), 0.04 + 0.5 * math.sin(a), 0.08, GOLD)
    p.ring(0, 0.04, 0.36, 0.08, STEEL)
    p.circle(0, 0.04, 0.12, GOLD)
    for x, y in ((-0.6, -0.7), (-0.4, -0.76), (0.56, -0.72)):
        p.ellipse(x, y, 0.14, 0.08, GOLD)
    sparkles(p, [(0.74, 0.72, 0.13), (-0.82, 0.34, 0.09)])


# ---------------------------------------------------------------- camera

def camera_1(p, col):
    """A simple box camera."""
    wood = mix(col, WOOD_DARK, 0.55)
    p.rrect(0, -0.06, 1.1, 0.92, 0.06, wood)
    p.rrect(0, -0.06, 0.96, 0.78, 0.04, lighter(wood, 0.08))
    p.circle(0.0, -0.1, 0.3, INK)
    p.circle(0.0, -0.1, 0.2, GLASS)
    p.arc(0, -0.1, 0.12, 0.12, 110, 170, 0.04, WHITE)
    p.rrect(0.34, 0.46, 0.2, 0.12, 0.03, STEEL)
    p.rect(-0.44, 0.22, -0.2, 0.34, darker(wood, 0.4), flat=True)


def camera_2(p, col):
    """A compact camera with its flash: a generator of photos."""
    p.rrect(-0.34, 0.4, 0.4, 0.2, 0.05, INK)
    p.rrect(0.42, 0.42, 0.3, 0.16, 0.04, GLASS)
    p.rrect(0, -0.06, 1.44, 0.9, 0.14, col)
    p.rect(-0.72, -0.22, 0.72, 0.06, darker(col, 0.35), flat=True)
    p.circle(0.04, -0.08, 0.34, INK)
    p.circle(0.04, -0.08, 0.25, (70, 80, 110))
    p.circle(0.04, -0.08, 0.16, GLASS)
    p.arc(0.04, -0.08, 0.1, 0.1, 100, 170, 0.04, WHITE)
    p.circle(0.54, 0.22, 0.06, RED)
    # A fresh print slides out.
    p.poly(tilted(box_pts(0.36, 0.42), -0.66, 0.52, 18), PAPER)
    p.poly(tilted(box_pts(0.26, 0.24), -0.66, 0.56, 18), (120, 170, 210), flat=True)


def camera_3(p, col):
    """A folding bellows camera: a generator."""
    p.rrect(-0.36, 0.0, 0.56, 1.08, 0.08, darker(col, 0.25))
    # The bellows, in folds.
    for k in range(4):
        x = -0.06 + k * 0.14
        h = 0.8 - k * 0.1
        p.rrect(x, 0.0, 0.14, h, 0.02, INK if k % 2 else (70, 60, 60))
    p.rrect(0.58, 0.0, 0.22, 0.62, 0.04, BRASS)
    p.circle(0.62, 0.0, 0.16, INK)
    p.circle(0.62, 0.0, 0.1, GLASS)
    p.rrect(-0.36, 0.62, 0.3, 0.14, 0.04, BRASS)
    p.line([(-0.36, -0.54), (0.58, -0.42)], 0.06, darker(col, 0.4))
    p.poly(tilted(box_pts(0.34, 0.4), -0.5, -0.58, -14), PAPER)
    p.poly(tilted(box_pts(0.24, 0.22), -0.5, -0.54, -14), (210, 170, 120), flat=True)


def camera_4(p, col):
    """A studio camera on its tripod with a flash lamp: the finest generator."""
    wood = WOOD
    p.line([(-0.02, -0.2), (-0.5, -0.86)], 0.08, WOOD_DARK, flat=False)
    p.line([(0.06, -0.2), (0.52, -0.86)], 0.08, WOOD_DARK, flat=False)
    p.line([(0.02, -0.2), (0.04, -0.88)], 0.08, WOOD_DARK, flat=False)
    p.rrect(-0.16, 0.08, 0.9, 0.64, 0.06, col)
    p.rrect(-0.16, 0.08, 0.76, 0.5, 0.04, lighter(col, 0.15))
    p.rrect(0.42, 0.08, 0.3, 0.5, 0.04, INK)
    p.circle(0.56, 0.08, 0.2, BRASS)
    p.circle(0.56, 0.08, 0.13, GLASS)
    p.line([(-0.46, 0.4), (-0.62, 0.74)], 0.05, STEEL)
    p.poly([(-0.86, 0.62), (-0.4, 0.86), (-0.56, 0.62)], STEEL)
    p.star(-0.66, 0.8, 8, 0.22, 0.09, (255, 246, 190), flat=True)
    p.rect(-0.5, 0.4, -0.28, 0.46, wood, flat=True)
    # A portrait, just taken.
    p.poly(tilted(box_pts(0.36, 0.42), 0.62, -0.5, -12), PAPER)
    p.poly(tilted(box_pts(0.26, 0.24), 0.62, -0.46, -12), (120, 170, 210), flat=True)
    sparkles(p, [(0.8, 0.56, 0.11)])


# ----------------------------------------------------------------- photo

def _snapshot(p, cx, cy, w, h, deg, scene="hill", border=PAPER, bottom=0.0):
    p.poly(tilted(box_pts(w, h), cx, cy, deg), border)
    iw, ih = w * 0.82, h * 0.8 - bottom
    ox, oy = 0, bottom / 2
    inner = [(ox + x, oy + y) for x, y in box_pts(iw, ih)]
    m = p.m_poly(tilted(inner, cx, cy, deg))
    p.put(m, (120, 170, 210), flat=True)
    p.clip(m)
    if scene == "hill":
        p.poly(tilted([(-iw / 2, -ih / 2), (-iw / 2, -ih * 0.05), (-iw * 0.1, ih * 0.2), (iw * 0.25, -ih * 0.1),
                       (iw / 2, ih * 0.05), (iw / 2, -ih / 2)], cx + ox, cy + oy, deg), (90, 150, 90), flat=True)
        sx, sy = tilted([(iw * 0.26, ih * 0.26)], cx + ox, cy + oy, deg)[0]
        p.circle(sx, sy, min(iw, ih) * 0.12, (250, 220, 110), flat=True)
    else:
        # Someone's head and shoulders: a suspect.
        hx, hy = tilted([(0, ih * 0.08)], cx + ox, cy + oy, deg)[0]
        bx, by = tilted([(0, -ih * 0.5)], cx + ox, cy + oy, deg)[0]
        p.put(p.m_ellipse(bx, by, iw * 0.4, ih * 0.36), (60, 60, 80), flat=True)
        p.put(p.m_ellipse(hx, hy, iw * 0.2, ih * 0.24), (230, 190, 160), flat=True)
        tx, ty = tilted([(0, ih * 0.27)], cx + ox, cy + oy, deg)[0]
        p.put(p.m_ellipse(tx, ty, iw * 0.3, ih * 0.1), (60, 60, 80), flat=True)
    p.unclip()


def photo_1(p, col):
    """A torn snapshot."""
    m = p.m_poly(tilted([(-0.5, -0.44), (0.22, -0.5), (0.1, -0.2), (0.3, 0.0), (0.16, 0.2), (0.34, 0.46),
                         (-0.5, 0.5)], 0, 0, -4))
    p.clip(m)
    _snapshot(p, -0.04, 0.0, 1.0, 1.0, -4)
    p.unclip()


def photo_2(p, col):
    """An instant photo of a suspect."""
    _snapshot(p, 0, 0, 1.02, 1.22, 6, scene="person", bottom=0.22)
    p.line(tilted([(-0.26, -0.46), (0.2, -0.46)], 0, 0, 6), 0.04, (110, 110, 140))


def photo_3(p, col):
    """A photograph in a wooden frame."""
    frame = mix(col, WOOD, 0.55)
    p.rrect(0, 0, 1.28, 1.46, 0.06, frame)
    p.rrect(0, 0, 1.04, 1.22, 0.03, lighter(frame, 0.2), flat=True)
    _snapshot(p, 0, 0.0, 0.98, 1.16, 0, scene="person", border=PAPER_OLD)
    for x, y in ((-0.64, 0.73), (0.64, 0.73), (-0.64, -0.73), (0.64, -0.73)):
        p.circle(x, y, 0.07, GOLD)


def photo_4(p, col):
    """A suspect's photo, circled in red and pinned."""
    _snapshot(p, 0, -0.04, 1.14, 1.28, -5, scene="person", bottom=0.0)
    p.arc(0.02, 0.02, 0.38, 0.42, 0, 340, 0.06, RED)
    p.line([(0.3, 0.36), (0.46, 0.5)], 0.05, RED)
    p.circle(-0.02, 0.62, 0.1, RED)
    p.circle(-0.05, 0.65, 0.035, WHITE, flat=True)
    p.rrect(0.28, -0.58, 0.4, 0.16, 0.02, (250, 236, 130))
    p.line([(0.16, -0.58), (0.4, -0.58)], 0.03, INK)


def photo_5(p, col):
    """A photo album."""
    cover = darker(col, 0.35)
    p.rrect(0.06, -0.06, 1.42, 1.2, 0.08, PAPER_OLD)
    p.rrect(0, 0, 1.42, 1.2, 0.08, cover)
    p.rect(-0.71, -0.6, -0.54, 0.6, darker(cover, 0.3))
    _snapshot(p, 0.08, 0.08, 0.86, 0.74, -6, scene="hill", border=WHITE)
    for x, y in ((-0.3, 0.43), (0.44, 0.46), (-0.32, -0.3), (0.48, -0.28)):
        p.poly([(x - 0.07, y - 0.07), (x + 0.07, y - 0.07), (x, y + 0.07)], GOLD, flat=True)
    p.rrect(0.1, -0.44, 0.5, 0.12, 0.03, GOLD)


def photo_6(p, col):
    """The evidence board: photos pinned and joined by red string."""
    p.rrect(0, 0, 1.66, 1.42, 0.06, WOOD_DARK)
    p.rrect(0, 0, 1.5, 1.26, 0.03, CORK)
    spots = [(-0.42, 0.28, -8, "person"), (0.34, 0.32, 7, "person"), (-0.3, -0.34, 5, "hill"),
             (0.4, -0.3, -6, "person")]
    for x, y, d, s in spots:
        _snapshot(p, x, y, 0.48, 0.52, d, scene=s)
    pins = [(-0.42, 0.52), (0.34, 0.56), (-0.3, -0.1), (0.4, -0.06)]
    p.line([pins[0], pins[1], pins[3], pins[2], pins[0]], 0.03, RED)
    for x, y in pins:
        p.circle(x, y, 0.06, RED)
    p.rrect(0.0, 0.0, 0.3, 0.14, 0.02, (250, 236, 130), flat=True)
    sparkles(p, [(0.78, 0.78, 0.13)])


# ------------------------------------------------------------------ film

FILM = (40, 40, 52)


def _strip(p, cx, cy, w, h, deg, frames=3, col=None):
    base = col or FILM
    p.poly(tilted(box_pts(w, h), cx, cy, deg), base)
    holes = int(w / 0.14)
    for k in range(holes):
        x = -w / 2 + (k + 0.5) * w / holes
        for y in (h / 2 - h * 0.13, -h / 2 + h * 0.13):
            p.poly(tilted([(x - 0.025, y - 0.03), (x + 0.025, y - 0.03), (x + 0.025, y + 0.03),
                           (x - 0.025, y + 0.03)], cx, cy, deg), (236, 232, 220), flat=True)
    for k in range(frames):
        fw = w / frames
        x = -w / 2 + (k + 0.5) * fw
        p.poly(tilted(box_pts(fw * 0.8, h * 0.5), cx + 0, cy, deg)
               if False else tilted([(x - fw * 0.4, -h * 0.25), (x + fw * 0.4, -h * 0.25), (x + fw * 0.4, h * 0.25),
                                     (x - fw * 0.4, h * 0.25)], cx, cy, deg), (200, 150, 90), flat=True)


def film_1(p, col):
    """A snippet of film."""
    _strip(p, 0, 0, 1.2, 0.56, 12, frames=2)


def film_2(p, col):
    """A film canister with its leader out."""
    p.poly([(0.2, -0.3), (0.78, -0.36), (0.78, 0.0), (0.2, 0.06)], (200, 150, 90))
    p.poly([(0.2, -0.3), (0.78, -0.36), (0.78, 0.0), (0.2, 0.06)], FILM, alpha=0.7)
    p.rrect(-0.16, -0.1, 0.76, 1.16, 0.12, lighter(col, 0.25))
    p.rrect(-0.16, 0.56, 0.36, 0.16, 0.04, darker(col, 0.3))
    p.rrect(-0.16, -0.1, 0.76, 0.5, 0.02, (240, 200, 60))
    p.line([(-0.4, -0.1), (0.08, -0.1)], 0.06, INK)
    p.rrect(-0.16, 0.44, 0.8, 0.08, 0.03, darker(col, 0.2), flat=True)
    p.rrect(-0.16, -0.66, 0.8, 0.08, 0.03, darker(col, 0.2), flat=True)


def film_3(p, col):
    """Strips of negatives."""
    _strip(p, 0.06, 0.26, 1.4, 0.48, -14, frames=4, col=(70, 50, 40))
    _strip(p, -0.04, -0.3, 1.4, 0.48, 10, frames=4)


def _reel(p, cx, cy, r, col):
    p.circle(cx, cy, r, col)
    p.circle(cx, cy, r * 0.86, FILM)
    p.circle(cx, cy, r * 0.62, lighter(col, 0.2))
    for k in range(5):
        a = math.pi / 2 + k * 2 * math.pi / 5
        p.circle(cx + r * 0.4 * math.cos(a), cy + r * 0.4 * math.sin(a), r * 0.15, darker(col, 0.45), flat=True)
    p.circle(cx, cy, r * 0.12, STEEL)


def film_4(p, col):
    """A cinema reel, the film running off it."""
    p.poly([(0.2, -0.74), (0.86, -0.72), (0.86, -0.42), (0.4, -0.44)], FILM)
    _reel(p, -0.08, 0.08, 0.72, lighter(col, 0.35))


def film_5(p, col):
    """A film projector with its two reels: the chain's last."""
    _reel(p, -0.34, 0.46, 0.3, lighter(col, 0.4))
    _reel(p, 0.3, 0.5, 0.34, lighter(col, 0.4))
    p.rrect(0, -0.28, 1.2, 0.74, 0.12, col)
    p.rrect(0, -0.28, 1.0, 0.56, 0.08, lighter(col, 0.12))
    p.rrect(0.66, -0.26, 0.26, 0.36, 0.05, BRASS)
    p.ellipse(0.8, -0.26, 0.06, 0.14, GLASS)
    p.poly([(0.84, -0.1), (0.98, 0.06), (0.98, -0.58), (0.84, -0.42)], (255, 246, 190), flat=True, alpha=0.6)
    for x in (-0.42, 0.42):
        p.rect(x - 0.06, -0.8, x + 0.06, -0.64, darker(col, 0.4))
    p.circle(-0.24, -0.28, 0.1, STEEL)
    sparkles(p, [(-0.76, -0.14, 0.1)])


CHAINS = {
    "bag": [bag_1, bag_2, bag_3, bag_4, bag_5, bag_6],
    "optic": [optic_1, optic_2, optic_3, optic_4, optic_5, optic_6, optic_7, optic_8],
    "crate": [crate_1, crate_2],
    "shelf": [shelf_1, shelf_2, shelf_3, shelf_4, shelf_5, shelf_6, shelf_7],
    "book": [book_1, book_2, book_3, book_4, book_5, book_6, book_7],
    "set_1": [set_1_1, set_1_2, set_1_3, set_1_4, set_1_5],
    "key": [key_1, key_2, key_3, key_4, key_5],
    "safe": [safe_1, safe_2, safe_3],
    "camera": [camera_1, camera_2, camera_3, camera_4],
    "photo": [photo_1, photo_2, photo_3, photo_4, photo_5, photo_6],
    "film": [film_1, film_2, film_3, film_4, film_5],
}
