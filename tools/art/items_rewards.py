"""Collectibles, cards and chests: what the board gives as rewards.

A collectible keeps the sign of what it adds (a bolt for energy, "XP" for
experience, a star for stars, a gem for gems, a ticket) and grows richer
along its chain. A character's card shows that character's face (faces.py).
"""
import math

import faces
from items import GLASS, GOLD, GOLD_DARK, INK, PAPER, RED, STEEL, WHITE, WOOD, darker, lighter, mix, regular
from items_case import sparkles, tilted, box_pts

BOLT = [(0.15, 0.85), (-0.5, -0.05), (-0.05, -0.05), (-0.2, -0.85), (0.5, 0.1), (0.05, 0.1)]


def bolt(p, cx, cy, s, col, deg=0, **kw):
    p.poly(tilted([(x * s, y * s) for x, y in BOLT], cx, cy, deg), col, **kw)


# ---------------------------------------------------------------- energy

def energy_1(p, col):
    """A spark of energy."""
    bolt(p, 0, 0, 0.62, col)


def energy_2(p, col):
    """Two bolts."""
    bolt(p, -0.24, 0.06, 0.6, darker(col, 0.05), deg=8)
    bolt(p, 0.26, -0.04, 0.7, col, deg=-6)


def energy_3(p, col):
    """A charged battery."""
    p.rrect(0.0, 0.62, 0.3, 0.12, 0.03, STEEL)
    p.rrect(0, -0.08, 0.8, 1.3, 0.14, (60, 66, 80))
    p.rrect(0, -0.2, 0.64, 0.9, 0.08, col)
    p.rrect(0, 0.42, 0.64, 0.16, 0.04, lighter(col, 0.3))
    bolt(p, 0, -0.16, 0.42, WHITE, flat=True)


def energy_4(p, col):
    """Lightning caught in a jar: a great deal of energy."""
    p.rrect(0, 0.68, 0.7, 0.18, 0.04, WOOD)
    p.put(p.m_or(p.m_rrect(0, -0.12, 1.16, 1.36, 0.34), p.m_rrect(0, 0.5, 0.76, 0.2, 0.06)), mix(GLASS, col, 0.25),
          alpha=0.9)
    p.circle(0, -0.12, 0.42, lighter(col, 0.4), flat=True, alpha=0.7)
    bolt(p, 0.02, -0.12, 0.62, col)
    bolt(p, -0.34, 0.1, 0.24, lighter(col, 0.2), deg=20)
    p.line([(-0.42, 0.26), (-0.42, -0.46)], 0.06, WHITE, alpha=0.6)
    sparkles(p, [(0.62, 0.62, 0.14), (-0.7, -0.62, 0.1), (0.7, -0.4, 0.09)])


# -------------------------------------------------------------------- xp

def xp_mark(p, cx, cy, h, col):
    p.text("XP", cx, cy, h, col, w=h * 0.2)


def xp_1(p, col):
    """An experience token."""
    p.poly(regular(0, 0, 6, 0.6, math.pi / 6), col)
    p.poly(regular(0, 0, 6, 0.46, math.pi / 6), lighter(col, 0.45))
    xp_mark(p, 0, 0, 0.34, darker(col, 0.45))


def xp_2(p, col):
    """A medal on a ribbon."""
    p.poly([(-0.34, 0.8), (-0.08, 0.8), (0.16, 0.1), (-0.08, 0.04)], (70, 110, 200))
    p.poly([(0.34, 0.8), (0.08, 0.8), (-0.16, 0.1), (0.08, 0.04)], (220, 70, 70))
    p.circle(0, -0.2, 0.5, GOLD)
    p.circle(0, -0.2, 0.38, col)
    xp_mark(p, 0, -0.2, 0.3, WHITE)


def xp_3(p, col):
    """A rosette for merit."""
    p.poly([(-0.3, -0.2), (-0.06, -0.2), (-0.18, -0.9), (-0.3, -0.76), (-0.44, -0.86)], darker(col, 0.2))
    p.poly([(0.3, -0.2), (0.06, -0.2), (0.18, -0.9), (0.3, -0.76), (0.44, -0.86)], darker(col, 0.2))
    p.star(0, 0.12, 12, 0.64, 0.5, col)
    p.circle(0, 0.12, 0.44, GOLD)
    p.circle(0, 0.12, 0.34, lighter(col, 0.5))
    xp_mark(p, 0, 0.12, 0.28, darker(col, 0.45))


def xp_4(p, col):
    """A trophy cup: a heap of experience."""
    p.arc(-0.48, 0.3, 0.2, 0.24, 90, 270, 0.08, GOLD_DARK)
    p.arc(0.48, 0.3, 0.2, 0.24, -90, 90, 0.08, GOLD_DARK)
    p.put(p.m_or(p.m_chord(0, 0.54, 0.5, 0.74, 180, 360), p.m_rrect(0, 0.5, 1.0, 0.12)), GOLD)
    p.rect(-0.08, -0.44, 0.08, -0.2, GOLD_DARK)
    p.rrect(0, -0.54, 0.6, 0.16, 0.04, GOLD)
    p.rrect(0, -0.72, 0.8, 0.2, 0.04, darker(col, 0.2))
    p.circle(0, 0.16, 0.24, col)
    xp_mark(p, 0, 0.16, 0.2, WHITE)
    sparkles(p, [(0.66, 0.74, 0.13), (-0.72, -0.2, 0.1)])


# ------------------------------------------------------------------ coin
# Stars: the board's "coins" are the stars that pay the story's steps.

def coin_1(p, col):
    """A star."""
    p.star(0, 0, 5, 0.58, 0.26, col)
    p.star(0, 0.02, 5, 0.3, 0.13, lighter(col, 0.45), flat=True)


def coin_2(p, col):
    """A shining star and a small one."""
    p.star(0.26, -0.26, 5, 0.34, 0.15, darker(col, 0.05))
    p.star(-0.1, 0.1, 5, 0.62, 0.28, col)
    p.star(-0.1, 0.12, 5, 0.32, 0.14, lighter(col, 0.45), flat=True)
    sparkles(p, [(0.56, 0.52, 0.12)])


def coin_3(p, col):
    """Three stars."""
    p.star(-0.42, -0.24, 5, 0.4, 0.18, darker(col, 0.05), turn=0.2)
    p.star(0.42, -0.24, 5, 0.4, 0.18, darker(col, 0.05), turn=-0.2)
    p.star(0, 0.12, 5, 0.58, 0.26, col)
    p.star(0, 0.14, 5, 0.3, 0.13, lighter(col, 0.45), flat=True)


def coin_4(p, col):
    """A great star over a heap of stars."""
    for x, y, r, t in ((-0.52, -0.56, 0.3, 0.3), (0.52, -0.58, 0.3, -0.3), (-0.2, -0.62, 0.28, 0.1),
                       (0.2, -0.6, 0.3, -0.1), (0.0, -0.42, 0.3, 0.0)):
        p.star(x, y, 5, r, r * 0.45, darker(col, 0.08), turn=t)
    p.star(0, 0.22, 5, 0.66, 0.3, col)
    p.star(0, 0.24, 5, 0.34, 0.15, lighter(col, 0.45), flat=True)
    sparkles(p, [(0.66, 0.7, 0.14), (-0.72, 0.3, 0.1)])


# ------------------------------------------------------------------- gem

def gem_shape(p, cx, cy, s, col):
    top = [(cx - 0.5 * s, cy + 0.2 * s), (cx - 0.28 * s, cy + 0.5 * s), (cx + 0.28 * s, cy + 0.5 * s),
           (cx + 0.5 * s, cy + 0.2 * s)]
    p.poly(top + [(cx, cy - 0.62 * s)], col)
    p.poly([(cx - 0.28 * s, cy + 0.5 * s), (cx + 0.28 * s, cy + 0.5 * s), (cx + 0.18 * s, cy + 0.2 * s),
            (cx - 0.18 * s, cy + 0.2 * s)], lighter(col, 0.45), flat=True)
    p.poly([(cx - 0.18 * s, cy + 0.2 * s), (cx + 0.18 * s, cy + 0.2 * s), (cx, cy - 0.62 * s)], lighter(col, 0.25),
           flat=True)
    p.line([(cx - 0.5 * s, cy + 0.2 * s), (cx + 0.5 * s, cy + 0.2 * s)], 0.02 * s + 0.01, darker(col, 0.25))


def gem_1(p, col):
    """A small gem."""
    gem_shape(p, 0, 0.04, 0.9, col)


def gem_2(p, col):
    """A cut gem, shining."""
    gem_shape(p, 0, 0.06, 1.3, col)
    sparkles(p, [(0.4, 0.52, 0.14)])


def gem_3(p, col):
    """Three gems."""
    gem_shape(p, -0.4, -0.2, 0.8, darker(col, 0.05))
    gem_shape(p, 0.42, -0.22, 0.8, mix(col, (60, 120, 220), 0.4))
    gem_shape(p, 0, 0.16, 1.0, col)


def gem_4(p, col):
    """A heap of gems under a great one."""
    for x, y, s, c in ((-0.5, -0.52, 0.6, mix(col, (220, 60, 90), 0.4)), (0.52, -0.5, 0.6, mix(col, (60, 120, 220), 0.4)),
                       (-0.16, -0.58, 0.6, darker(col, 0.05)), (0.2, -0.56, 0.62, mix(col, (60, 180, 120), 0.4))):
        gem_shape(p, x, y, s, c)
    gem_shape(p, 0, 0.24, 1.2, col)
    sparkles(p, [(0.6, 0.7, 0.14), (-0.7, 0.26, 0.1)])


# ---------------------------------------------------------------- ticket

def ticket_shape(p, cx, cy, w, h, deg, col, mark=True):
    body = p.m_poly(tilted(box_pts(w, h), cx, cy, deg))
    for sx in (-1, 1):
        hx, hy = tilted([(sx * w / 2, 0)], cx, cy, deg)[0]
        body = p.m_sub(body, p.m_ellipse(hx, hy, h * 0.18))
    p.put(body, col)
    sx, sy = tilted([(w * 0.22, h * 0.4)], cx, cy, deg)[0]
    ex, ey = tilted([(w * 0.22, -h * 0.4)], cx, cy, deg)[0]
    p.line([(sx, sy), (ex, ey)], 0.025, lighter(col, 0.5))
    if mark:
        mx, my = tilted([(-w * 0.1, 0)], cx, cy, deg)[0]
        p.star(mx, my, 5, h * 0.26, h * 0.11, lighter(col, 0.55), flat=True)


def ticket_1(p, col):
    """A ticket."""
    ticket_shape(p, 0, 0, 1.2, 0.64, 12, col)


def ticket_2(p, col):
    """A pair of tickets."""
    ticket_shape(p, -0.08, 0.16, 1.2, 0.6, 24, darker(col, 0.1))
    ticket_shape(p, 0.08, -0.16, 1.24, 0.64, 0, col)


def ticket_3(p, col):
    """A roll of tickets."""
    p.poly([(0.0, -0.3), (0.84, -0.3), (0.84, 0.24), (0.0, 0.24)], col)
    for x in (0.3, 0.58):
        p.line([(x, -0.28), (x, 0.22)], 0.025, lighter(col, 0.5))
    p.star(0.44, -0.03, 5, 0.12, 0.05, lighter(col, 0.55), flat=True)
    p.circle(-0.2, 0.0, 0.56, darker(col, 0.1))
    p.ring(-0.2, 0.0, 0.4, 0.03, lighter(col, 0.3), flat=True)
    p.circle(-0.2, 0.0, 0.2, PAPER)
    p.circle(-0.2, 0.0, 0.1, darker(col, 0.5), flat=True)


def ticket_4(p, col):
    """The golden ticket."""
    ticket_shape(p, 0, 0, 1.4, 0.76, 10, GOLD, mark=False)
    p.star(-0.12, -0.02, 5, 0.24, 0.1, col)
    sparkles(p, [(0.62, 0.58, 0.14), (-0.66, -0.5, 0.1)])


# ----------------------------------------------------------- unlimenergy
# Minutes of unlimited energy: energy and time together.

def clock_face(p, cx, cy, r, rim, hands=True):
    p.circle(cx, cy, r, rim)
    p.circle(cx, cy, r * 0.82, WHITE)
    for k in range(12):
        a = k * math.pi / 6
        p.circle(cx + r * 0.68 * math.cos(a), cy + r * 0.68 * math.sin(a), r * 0.04, INK, flat=True)


def unlimenergy_1(p, col):
    """An hourglass of energy."""
    wood = WOOD
    p.rrect(0, 0.66, 0.9, 0.14, 0.04, wood)
    p.rrect(0, -0.66, 0.9, 0.14, 0.04, wood)
    p.put(p.m_or(p.m_poly([(-0.34, 0.6), (0.34, 0.6), (0.06, 0.0), (-0.06, 0.0)]),
                 p.m_poly([(-0.34, -0.6), (0.34, -0.6), (0.06, 0.0), (-0.06, 0.0)])), mix(GLASS, WHITE, 0.3), alpha=0.9)
    p.poly([(-0.28, -0.58), (0.28, -0.58), (0.0, -0.2)], col)
    p.poly([(-0.16, 0.3), (0.16, 0.3), (0.04, 0.04), (-0.04, 0.04)], col)
    for x in (-0.4, 0.4):
        p.rect(x - 0.04, -0.6, x + 0.04, 0.6, darker(wood, 0.2))
    bolt(p, 0.5, 0.3, 0.3, GOLD)


def unlimenergy_2(p, col):
    """A stopwatch of energy."""
    p.rrect(0, 0.7, 0.2, 0.16, 0.04, STEEL)
    p.line([(0.36, 0.52), (0.48, 0.64)], 0.1, STEEL)
    clock_face(p, 0, -0.06, 0.66, col)
    bolt(p, 0, -0.06, 0.42, col)


def unlimenergy_3(p, col):
    """An alarm clock ringing with energy."""
    for s in (-1, 1):
        p.pie(s * 0.44, 0.54, 0.26, 0.26, 0 if s > 0 else 90, 90 if s > 0 else 180, darker(col, 0.1))
        p.line([(s * 0.36, -0.56), (s * 0.52, -0.78)], 0.1, darker(col, 0.3))
    clock_face(p, 0, -0.04, 0.64, col)
    bolt(p, 0, -0.04, 0.42, GOLD)
    for s in (-1, 1):
        p.arc(0, -0.04, 0.84, 0.84, 90 - s * 40 - 10, 90 - s * 40 + 10, 0.05, col)


def infinity(p, cx, cy, w, t, col):
    pts = []
    for k in range(65):
        a = 2 * math.pi * k / 64
        d = 1 + math.sin(a) ** 2
        pts.append((cx + w * math.cos(a) / d, cy + w * math.sin(a) * math.cos(a) / d))
    p.line(pts, t, col, flat=False)


def unlimenergy_4(p, col):
    """Endless energy: a bolt in an infinity loop."""
    infinity(p, 0, 0.0, 0.78, 0.2, col)
    bolt(p, 0, 0.0, 0.44, GOLD)


def unlimenergy_5(p, col):
    """A glowing orb of endless energy."""
    p.rrect(0, -0.72, 0.86, 0.16, 0.05, darker(col, 0.4))
    p.poly([(-0.3, -0.64), (0.3, -0.64), (0.2, -0.44), (-0.2, -0.44)], GOLD)
    p.circle(0, 0.1, 0.62, mix(col, GLASS, 0.4), alpha=0.92)
    p.circle(0, 0.1, 0.44, lighter(col, 0.45), flat=True, alpha=0.7)
    infinity(p, 0, 0.1, 0.46, 0.1, WHITE)
    bolt(p, 0, 0.1, 0.32, GOLD)
    sparkles(p, [(0.66, 0.7, 0.14), (-0.7, 0.56, 0.1), (0.72, -0.3, 0.09)])


# ----------------------------------------------------------- cards, chests

def card(p, col):
    """A character's card, face down: who will it be?"""
    p.rrect(0, 0, 1.2, 1.58, 0.14, col)
    p.rrect(0, 0, 1.02, 1.4, 0.1, lighter(col, 0.2))
    p.clip(p.m_rrect(0, 0, 1.02, 1.4, 0.1))
    for k in range(-4, 5):
        p.line([(k * 0.22 - 0.8, -0.8), (k * 0.22 + 0.8, 0.8)], 0.04, darker(col, 0.1), alpha=0.5)
    p.unclip()
    p.circle(0, 0.04, 0.34, WHITE)
    p.text("?", 0, 0.04, 0.36, col, w=0.08)


def cardqueen(p, col):
    """A legendary card, face down, under a crown."""
    p.rrect(0, -0.04, 1.2, 1.52, 0.14, GOLD)
    p.rrect(0, -0.04, 1.02, 1.34, 0.1, col)
    p.circle(0, -0.06, 0.34, WHITE)
    p.text("?", 0, -0.06, 0.36, col, w=0.08)
    p.poly([(-0.36, 0.62), (-0.42, 0.9), (-0.2, 0.76), (0.0, 0.96), (0.2, 0.76), (0.42, 0.9), (0.36, 0.62)], GOLD)
    p.circle(0, 0.8, 0.05, RED, flat=True)
    sparkles(p, [(0.62, 0.56, 0.14), (-0.66, -0.6, 0.1)])


def _chest(p, col, band, lock, lid_col=None):
    lid = lid_col or darker(col, 0.2)
    p.put(p.m_or(p.m_chord(0, 0.12, 0.74, 0.44, 0, 180), p.m_rrect(0, 0.14, 1.48, 0.06)), lid)
    p.rrect(0, -0.3, 1.48, 0.86, 0.06, col)
    for x in (-0.56, 0.56):
        p.rect(x - 0.07, -0.72, x + 0.07, 0.12, band)
        p.put(p.m_and(p.m_chord(0, 0.12, 0.74, 0.44, 0, 180), p.m_rrect(x, 0.3, 0.14, 0.5)), band)
    p.rect(-0.74, 0.06, 0.74, 0.16, band)
    p.rrect(0, 0.02, 0.26, 0.32, 0.05, lock)
    p.circle(0, 0.04, 0.04, darker(lock, 0.6), flat=True)


def chest(p, col):
    """A wooden chest bound in iron."""
    _chest(p, mix(col, WOOD, 0.3), (110, 116, 128), GOLD)


def chestqueen(p, col):
    """A royal chest of purple and gold."""
    _chest(p, (120, 50, 150), GOLD, (220, 60, 90), lid_col=(96, 36, 124))
    p.circle(0, -0.34, 0.12, (80, 200, 230))
    sparkles(p, [(0.66, 0.7, 0.14), (-0.7, 0.5, 0.1)])


def treasurechest(p, col):
    """A treasure chest thrown open, full of gold."""
    wood = mix(col, WOOD, 0.4)
    p.poly([(-0.74, 0.08), (0.74, 0.08), (0.66, 0.7), (-0.66, 0.7)], darker(wood, 0.2))
    p.poly([(-0.64, 0.12), (0.64, 0.12), (0.58, 0.6), (-0.58, 0.6)], (100, 30, 40), flat=True)
    for x, y in ((-0.4, 0.18), (-0.14, 0.26), (0.14, 0.22), (0.4, 0.18), (-0.26, 0.38), (0.06, 0.42), (0.3, 0.36)):
        p.circle(x, y, 0.14, GOLD)
        p.star(x, y, 5, 0.07, 0.03, GOLD_DARK, flat=True)
    p.circle(-0.02, 0.5, 0.12, (220, 40, 80))
    p.rrect(0, -0.32, 1.5, 0.82, 0.06, wood)
    for x in (-0.56, 0.56):
        p.rect(x - 0.07, -0.72, x + 0.07, 0.08, GOLD)
    p.rect(-0.75, 0.0, 0.75, 0.1, GOLD)
    p.rrect(0, -0.1, 0.26, 0.3, 0.05, (255, 230, 120))
    sparkles(p, [(0.7, 0.76, 0.15), (-0.7, 0.74, 0.11), (0.82, -0.2, 0.09)])


CHAINS = {
    "energy": [energy_1, energy_2, energy_3, energy_4],
    "xp": [xp_1, xp_2, xp_3, xp_4],
    "coin": [coin_1, coin_2, coin_3, coin_4],
    "gem": [gem_1, gem_2, gem_3, gem_4],
    "ticket": [ticket_1, ticket_2, ticket_3, ticket_4],
    "unlimenergy": [unlimenergy_1, unlimenergy_2, unlimenergy_3, unlimenergy_4, unlimenergy_5],
    "card": [card, cardqueen],
    "chest": [chest, chestqueen],
    "treasurechest": [treasurechest],
}
for _uid in faces.LOOKS:
    CHAINS["card_" + _uid] = [faces.card_drawing(_uid)]
