"""The characters' faces: one drawing per person, used for every picture of
them, so the customer card, the character window, the collection, their card
on the board and the story's dialogue all show the same face.

A look (LOOKS below) gives a person's skin, hair, clothes, hat, glasses and
what they carry for their trade; an expression (EXPRESSIONS) sets the eyes,
brows and mouth. The story's four (Vesperin, Anna, Pennyworth, Bruno) keep
the colours they wear on the locations.

    /usr/bin/python3 tools/art/make_art.py     # draws these with everything else
"""
import json
import math
import os
import zlib

from PIL import Image, ImageChops, ImageFilter

import items
from items import GOLD, INK, Pen, WHITE, darker, hexrgb, lighter

ROOT = items.ROOT
ART = items.ART
CATALOGUE = os.path.join(ROOT, "content", "catalogue")
CHAPTERS = os.path.join(ROOT, "content", "chapters", "chapters.json")

LOOKS = {
    # The detective: a long face under a brown fedora, a trench coat with the lens at his lapel.
    "vesperin": dict(skin="#f1c7a5", hair="#3b2a20", hair_style="short", coat="#c8a878", clothes="trench",
                     hat="fedora", hat_col="#6b5a48", face=(0.46, 0.62), nose="long", extra=["magnifier"],
                     bg="#56607e"),
    # The shop owner who lost her lens: long dark hair, a red coat, gold earrings.
    "anna": dict(skin="#f5d0b5", hair="#2a1e1a", hair_style="long", coat="#b8323f", clothes="coat", face=(0.47, 0.57),
                 extra=["earrings", "lips"], bg="#e8a07a"),
    # The detective's butler: grey at the temples, a clipped moustache, tailcoat and bow tie.
    "pennyworth": dict(skin="#e9b896", hair="#9a9a9a", hair_style="bald", coat="#2f2f36", clothes="suit",
                       face=(0.5, 0.6), beard="moustache", extra=["bowtie", "lines"], bg="#7c8aa0"),
    # The stall keeper of Lantern Street: flat cap, a black moustache, a green coat and scarf.
    "bruno": dict(skin="#c98d6b", hair="#1e1a18", hair_style="short", coat="#5b7a3a", clothes="coat",
                  hat="flatcap", hat_col="#3a4a2a", face=(0.54, 0.58), beard="big_moustache",
                  extra=["stubble", "scarf"], scarf="#c8963a", bg="#0984e3"),
    # The chemist: red hair in a bun, round glasses, a white lab coat.
    "clara": dict(skin="#f3d3bd", hair="#b5472a", hair_style="bun", coat="#f4f6f8", clothes="labcoat",
                  shirt="#00b894", face=(0.46, 0.56), glasses="round", extra=["lips", "freckles"], bg="#00b894"),
    # The camera collector: bald, a white beard, a monocle, a plum waistcoat.
    "dmitri": dict(skin="#e6b89a", hair="#e8e4dc", hair_style="bald", coat="#6d214f", clothes="waistcoat",
                   face=(0.5, 0.6), beard="beard", glasses="monocle", extra=["lines"], bg="#b0709a"),
    # The legendary detective: a deerstalker, a mustard coat, hoop earrings.
    "eve": dict(skin="#8d5a3c", hair="#1c1412", hair_style="curly", coat="#e0a82e", clothes="trench",
                hat="deerstalker", hat_col="#a8782e", face=(0.47, 0.57), extra=["hoops", "lips"], bg="#fdcb6e"),
    # The legendary locksmith: a knitted cap, ginger stubble, a key on a cord.
    "felix": dict(skin="#f0c8a8", hair="#c0602a", hair_style="short", coat="#4a4e5a", clothes="hoodie",
                  hat="beanie", hat_col="#2a8a8a", face=(0.48, 0.58), beard="stubble_ginger", extra=["key"],
                  bg="#e84393"),
    # The grocer on the corner: curly brown hair, a big moustache, a green apron.
    "grocer": dict(skin="#d9a47e", hair="#6a4028", hair_style="curly", coat="#e8e0cc", clothes="apron",
                   apron="#55a630", face=(0.53, 0.56), beard="big_moustache", extra=["rosy", "pencil"],
                   bg="#a8d86a"),
    # The postman: a blue peaked cap with a badge, a blue uniform and his bag's strap.
    "postman": dict(skin="#7a4a32", hair="#1a1210", hair_style="short", coat="#2f5aa8", clothes="uniform",
                    hat="postcap", hat_col="#24478a", face=(0.47, 0.58), extra=["strap"], bg="#8e7dbe"),
    # The tourist: a straw hat, sunglasses, a flowered shirt and a camera.
    "tourist": dict(skin="#f6d7c3", hair="#e2b850", hair_style="short", coat="#f08a4b", clothes="hawaii",
                    hat="sunhat", hat_col="#e8d08a", face=(0.5, 0.58), glasses="sun", extra=["camera", "rosy"],
                    bg="#7ad0e0"),
    # The baker from across the street: a tall white toque, flour on her cheek.
    "baker": dict(skin="#f0c09a", hair="#7a4a2a", hair_style="short", coat="#fbfaf6", clothes="chef",
                  hat="toque", hat_col="#ffffff", face=(0.5, 0.56), avatar=(0.0, 0.72), extra=["rosy", "flour", "lips"], bg="#f0b060"),
    # The painter: a red beret, a pointed beard, a striped shirt, paint on his cheek.
    "painter": dict(skin="#e8b48f", hair="#2a2020", hair_style="short", coat="#f4f4f4", clothes="striped",
                    stripe="#2a3a6a", hat="beret", hat_col="#c0302a", face=(0.45, 0.6), beard="goatee",
                    extra=["paint", "scarf"], scarf="#f0c020", bg="#e17055"),
    # The courier: a cap worn backwards, a headset, a high-visibility jacket.
    "courier": dict(skin="#a8704c", hair="#1a1210", hair_style="short", coat="#f0d020", clothes="hivis",
                    hat="cap_back", hat_col="#d0302a", face=(0.48, 0.58), extra=["headset"], bg="#3d5a80"),
}

# Someone the looks above do not know (a character of another content folder)
# still gets a face of their own, chosen from their name.
SKINS = ["#f3d3bd", "#e9b896", "#c98d6b", "#8d5a3c", "#f0c09a", "#a8704c"]
HAIRS = ["#2a1e1a", "#6a4028", "#c0602a", "#e2b850", "#9a9a9a", "#1a1210"]
COATS = ["#3a6ea8", "#8a3a5a", "#4a8a5a", "#c07830", "#5a5a70", "#a03030"]
STYLES = [("short", None), ("long", None), ("curly", None), ("bun", None), ("short", "flatcap"),
          ("short", "beret"), ("bald", None), ("short", "beanie")]
CLOTHES = ["coat", "trench", "suit", "hoodie", "striped", "uniform"]


def look_of(uid):
    if uid in LOOKS:
        return LOOKS[uid]
    h = zlib.crc32(uid.encode("utf-8"))
    style, hat_kind = STYLES[h % len(STYLES)]
    h //= len(STYLES)
    look = dict(skin=SKINS[h % 6], hair=HAIRS[(h // 6) % 6], hair_style=style, coat=COATS[(h // 36) % 6],
                clothes=CLOTHES[(h // 216) % 6], face=(0.46 + 0.02 * ((h // 1296) % 5), 0.58), bg=COATS[(h // 36 + 3) % 6])
    if hat_kind:
        look.update(hat=hat_kind, hat_col=HAIRS[(h // 7776) % 6])
    return look


EXPRESSIONS = {
    "default": dict(eyes="open", brow=0.0, mouth="flat"),
    "smile": dict(eyes="open", brow=0.02, mouth="smile"),
    "happy": dict(eyes="happy", brow=0.04, mouth="grin", blush=True),
    "laugh": dict(eyes="closed", brow=0.05, mouth="open", blush=True),
    "surprised": dict(eyes="wide", brow=0.1, mouth="o"),
    "worried": dict(eyes="open", brow=0.0, tilt=-1, mouth="frown"),
    "angry": dict(eyes="open", brow=-0.03, tilt=1, mouth="frown"),
    "thinking": dict(eyes="side", brow=0.0, tilt=0, raise_one=True, mouth="smirk", hand=True),
}


def C(v):
    return hexrgb(v) if isinstance(v, str) else v


# ------------------------------------------------------------------ parts
# Face units: the head's centre is (0, 0); the head is about one unit wide;
# the shoulders reach down to y = -1.6.

def body(p, look):
    coat = C(look["coat"])
    kind = look["clothes"]
    skin = C(look["skin"])
    # Neck.
    p.rrect(0, -0.62, 0.3, 0.4, 0.08, darker(skin, 0.12))
    shoulders = p.m_or(p.m_rrect(0, -1.3, 1.66, 0.9, 0.4), p.m_rrect(0, -1.6, 1.66, 0.8, 0.1))
    p.put(shoulders, coat)
    if kind == "trench":
        p.poly([(-0.2, -0.8), (0.2, -0.8), (0.0, -1.2)], (244, 241, 234))
        p.poly([(-0.2, -0.8), (-0.46, -0.86), (-0.3, -1.3), (0.0, -1.22)], lighter(coat, 0.12))
        p.poly([(0.2, -0.8), (0.46, -0.86), (0.3, -1.3), (0.0, -1.22)], lighter(coat, 0.12))
        p.poly([(-0.1, -0.86), (0.1, -0.86), (0.06, -1.12), (-0.06, -1.12)], darker(coat, 0.45), flat=True)
        for y in (-1.34, -1.52):
            p.circle(-0.12, y, 0.035, darker(coat, 0.4), flat=True)
            p.circle(0.12, y, 0.035, darker(coat, 0.4), flat=True)
    elif kind == "coat":
        p.poly([(-0.18, -0.8), (0.18, -0.8), (0.0, -1.1)], (244, 241, 234))
        p.poly([(-0.18, -0.8), (-0.5, -0.84), (-0.2, -1.2), (0.0, -1.1)], darker(coat, 0.15))
        p.poly([(0.18, -0.8), (0.5, -0.84), (0.2, -1.2), (0.0, -1.1)], darker(coat, 0.15))
        for y in (-1.3, -1.5):
            p.circle(0.0, y, 0.04, darker(coat, 0.45), flat=True)
    elif kind == "suit":
        p.poly([(-0.22, -0.78), (0.22, -0.78), (0.16, -1.6), (-0.16, -1.6)], (246, 246, 248))
        p.poly([(-0.22, -0.78), (-0.5, -0.86), (-0.14, -1.5)], darker(coat, 0.3))
        p.poly([(0.22, -0.78), (0.5, -0.86), (0.14, -1.5)], darker(coat, 0.3))
        for y in (-1.3, -1.46):
            p.circle(0.0, y, 0.03, INK, flat=True)
    elif kind == "labcoat":
        shirt = C(look.get("shirt", "#00b894"))
        p.poly([(-0.2, -0.78), (0.2, -0.78), (0.12, -1.6), (-0.12, -1.6)], shirt)
        p.poly([(-0.2, -0.78), (-0.46, -0.86), (-0.1, -1.4)], darker(coat, 0.08))
        p.poly([(0.2, -0.78), (0.46, -0.86), (0.1, -1.4)], darker(coat, 0.08))
        p.rrect(0.5, -1.36, 0.26, 0.2, 0.03, darker(coat, 0.08))
        p.line([(0.46, -1.26), (0.46, -1.12)], 0.04, (60, 110, 200))
        p.line([(0.54, -1.26), (0.54, -1.16)], 0.04, (220, 60, 60))
    elif kind == "waistcoat":
        p.put(shoulders, (246, 242, 236))
        p.put(p.m_and(shoulders, p.m_or(p.m_poly([(-0.9, -0.8), (-0.16, -0.8), (-0.02, -1.7), (-0.9, -1.7)]),
                                         p.m_poly([(0.9, -0.8), (0.16, -0.8), (0.02, -1.7), (0.9, -1.7)]))), coat)
        p.poly([(-0.14, -0.8), (0.14, -0.8), (0.0, -1.0)], (150, 40, 60))
        for y in (-1.16, -1.32, -1.48):
            p.circle(-0.07, y, 0.03, GOLD, flat=True)
        p.line([(-0.07, -1.32), (-0.4, -1.4), (-0.5, -1.3)], 0.025, GOLD)
    elif kind == "hoodie":
        p.ellipse(0, -0.82, 0.62, 0.16, darker(coat, 0.2))
        p.line([(-0.12, -0.9), (-0.14, -1.26)], 0.03, WHITE)
        p.line([(0.12, -0.9), (0.14, -1.26)], 0.03, WHITE)
        p.rrect(0, -1.5, 0.7, 0.24, 0.06, darker(coat, 0.15))
    elif kind == "apron":
        apron = C(look.get("apron", "#55a630"))
        for k in range(5):
            x = -0.7 + k * 0.35
            p.put(p.m_and(shoulders, p.m_rrect(x, -1.2, 0.08, 1.0)), (200, 80, 80), flat=True)
        p.rrect(0, -1.32, 0.9, 0.8, 0.1, apron)
        p.line([(-0.36, -0.96), (-0.3, -0.72)], 0.05, apron)
        p.line([(0.36, -0.96), (0.3, -0.72)], 0.05, apron)
        p.rrect(0, -1.36, 0.36, 0.16, 0.03, darker(apron, 0.2))
    elif kind == "uniform":
        p.poly([(-0.18, -0.8), (0.18, -0.8), (0.0, -1.02)], (220, 230, 245))
        p.poly([(-0.18, -0.8), (-0.42, -0.84), (-0.2, -1.1), (0.0, -1.02)], darker(coat, 0.2))
        p.poly([(0.18, -0.8), (0.42, -0.84), (0.2, -1.1), (0.0, -1.02)], darker(coat, 0.2))
        p.rrect(-0.42, -1.28, 0.2, 0.16, 0.03, GOLD)
        for y in (-1.24, -1.44):
            p.circle(0.0, y, 0.035, GOLD, flat=True)
    elif kind == "hawaii":
        p.poly([(-0.18, -0.8), (0.18, -0.8), (0.0, -1.06)], darker(C(look["skin"]), 0.1))
        p.poly([(-0.18, -0.8), (-0.5, -0.86), (-0.26, -1.14), (0.0, -1.06)], lighter(coat, 0.15))
        p.poly([(0.18, -0.8), (0.5, -0.86), (0.26, -1.14), (0.0, -1.06)], lighter(coat, 0.15))
        p.clip(shoulders)
        for x, y in ((-0.5, -1.2), (0.46, -1.28), (-0.2, -1.48), (0.3, -1.54), (-0.7, -1.5), (0.72, -1.1)):
            for k in range(5):
                a = k * 2 * math.pi / 5
                p.circle(x + 0.07 * math.cos(a), y + 0.07 * math.sin(a), 0.05, (255, 236, 120), flat=True)
            p.circle(x, y, 0.03, (220, 60, 40), flat=True)
        p.unclip()
    elif kind == "chef":
        p.ellipse(0, -0.82, 0.4, 0.12, darker(coat, 0.06))
        p.line([(-0.3, -0.9), (0.26, -1.6)], 0.04, darker(coat, 0.12))
        for x, y in ((-0.2, -1.1), (0.06, -1.1), (-0.2, -1.34), (0.06, -1.34)):
            p.circle(x, y, 0.04, (200, 200, 200), flat=True)
    elif kind == "striped":
        p.clip(shoulders)
        for k in range(5):
            y = -0.96 - k * 0.16
            p.rect(-0.9, y - 0.05, 0.9, y + 0.05, C(look.get("stripe", "#2a3a6a")), flat=True)
        p.unclip()
    elif kind == "hivis":
        p.ellipse(0, -0.82, 0.42, 0.12, darker(coat, 0.25))
        p.clip(shoulders)
        for y in (-1.2, -1.44):
            p.rect(-0.9, y - 0.04, 0.9, y + 0.04, (226, 226, 230), flat=True)
        p.unclip()
        p.line([(0.0, -0.86), (0.0, -1.6)], 0.04, darker(coat, 0.3))


def extras_body(p, look):
    ex = look.get("extra", [])
    if "magnifier" in ex:
        p.line([(0.44, -1.28), (0.34, -1.56)], 0.07, (140, 100, 40))
        p.circle(0.5, -1.12, 0.16, (217, 180, 74))
        p.circle(0.5, -1.12, 0.11, (200, 230, 245))
    if "bowtie" in ex:
        p.poly([(0.0, -0.86), (-0.2, -0.76), (-0.2, -0.98)], INK)
        p.poly([(0.0, -0.86), (0.2, -0.76), (0.2, -0.98)], INK)
        p.circle(0, -0.86, 0.05, INK)
    if "scarf" in ex:
        sc = C(look.get("scarf", "#c8963a"))
        p.poly([(0.06, -0.86), (0.3, -0.86), (0.4, -1.36), (0.18, -1.4)], darker(sc, 0.1))
        for k in range(3):
            p.line([(0.2 + k * 0.07, -1.38 + k * 0.01), (0.2 + k * 0.07, -1.46)], 0.03, darker(sc, 0.2))
        p.rrect(0, -0.8, 0.7, 0.24, 0.12, sc)
        p.line([(-0.28, -0.78), (0.28, -0.78)], 0.02, lighter(sc, 0.3))
    if "strap" in ex:
        p.line([(-0.6, -0.9), (0.5, -1.7)], 0.12, (120, 80, 40), flat=False)
    if "camera" in ex:
        p.line([(-0.3, -0.84), (-0.1, -1.24)], 0.03, INK)
        p.line([(0.3, -0.84), (0.1, -1.24)], 0.03, INK)
        p.rrect(0, -1.32, 0.46, 0.28, 0.05, (50, 50, 60))
        p.circle(0.0, -1.34, 0.1, (120, 150, 180))
    if "key" in ex:
        p.line([(-0.16, -0.84), (0.0, -1.14), (0.16, -0.84)], 0.025, (80, 60, 40))
        p.ring(0.0, -1.2, 0.08, 0.035, GOLD)
        p.line([(0.0, -1.27), (0.0, -1.48)], 0.045, GOLD)
        p.line([(0.0, -1.42), (0.07, -1.42)], 0.035, GOLD)


def back_hair(p, look):
    hair = C(look["hair"])
    style = look["hair_style"]
    rx, ry = look["face"]
    if style == "long":
        p.rrect(0, -0.3, rx * 2 + 0.4, 1.56, 0.34, hair)
        for s in (-1, 1):
            p.line([(s * (rx + 0.06), 0.3), (s * (rx + 0.1), -0.9)], 0.02, lighter(hair, 0.18))
    elif style == "bun":
        p.circle(0.0, ry + 0.18, 0.24, hair)
    elif style == "curly" and not look.get("hat"):
        for k in range(9):
            a = math.radians(200 - k * 27.5)
            p.circle(rx * 1.08 * math.cos(a), 0.06 + ry * 1.02 * math.sin(a), 0.2, hair)


def head(p, look):
    skin = C(look["skin"])
    rx, ry = look["face"]
    ex = look.get("extra", [])
    # Ears.
    for s in (-1, 1):
        p.ellipse(s * rx * 0.98, -0.02, 0.1, 0.14, darker(skin, 0.06))
    p.put(p.m_ellipse(0, 0, rx, ry), skin)
    if "hoops" in ex:
        for s in (-1, 1):
            p.ring(s * rx * 0.98, -0.2, 0.08, 0.025, GOLD, flat=True)
    if "earrings" in ex:
        for s in (-1, 1):
            p.circle(s * rx * 0.98, -0.16, 0.05, GOLD)
    if "headset" in ex:
        p.circle(-rx * 1.0, 0.0, 0.12, INK)
        p.line([(-rx * 1.0, -0.06), (-0.2, -0.36)], 0.04, INK)
        p.circle(-0.18, -0.36, 0.04, INK)


def face(p, look, expr):
    skin = C(look["skin"])
    hair = C(look["hair"])
    rx, ry = look["face"]
    e = EXPRESSIONS.get(expr, EXPRESSIONS["default"])
    ex = look.get("extra", [])
    ink = (34, 24, 22)
    dark_skin = sum(skin) < 420
    if e.get("blush") or "rosy" in ex:
        for s in (-1, 1):
            p.ellipse(s * 0.27, -0.18, 0.1, 0.06, (236, 120, 120), flat=True, alpha=0.45 if dark_skin else 0.55)
    if "freckles" in ex:
        for x, y in ((-0.3, -0.1), (-0.24, -0.16), (-0.34, -0.18), (0.3, -0.1), (0.24, -0.16), (0.34, -0.18)):
            p.circle(x, y, 0.016, darker(skin, 0.35), flat=True)
    if "lines" in ex:
        p.arc(-0.34, 0.08, 0.06, 0.06, 180, 260, 0.015, darker(skin, 0.3))
        p.arc(0.34, 0.08, 0.06, 0.06, 280, 360, 0.015, darker(skin, 0.3))
    if "flour" in ex:
        p.ellipse(0.3, -0.16, 0.05, 0.03, (255, 255, 255), flat=True, alpha=0.75)
    if "paint" in ex:
        p.ellipse(-0.3, -0.12, 0.07, 0.05, (60, 140, 220), flat=True)
        p.ellipse(-0.22, -0.2, 0.04, 0.03, (240, 200, 40), flat=True)
    # Eyes.
    ey = 0.06
    for s in (-1, 1):
        x = s * 0.19
        kind = e["eyes"]
        if kind == "happy":
            p.arc(x, ey - 0.03, 0.08, 0.07, 20, 160, 0.04, ink)
        elif kind == "closed":
            p.arc(x, ey + 0.02, 0.08, 0.06, 200, 340, 0.04, ink)
        elif kind == "wide":
            p.ellipse(x, ey, 0.08, 0.1, WHITE, flat=True)
            p.circle(x, ey, 0.05, ink, flat=True)
            p.circle(x - 0.015, ey + 0.02, 0.016, WHITE, flat=True)
        else:
            dx = 0.03 if kind == "side" else 0.0
            p.ellipse(x, ey, 0.075, 0.065, WHITE, flat=True)
            p.circle(x + dx, ey - 0.005, 0.045, ink, flat=True)
            p.circle(x + dx - 0.015, ey + 0.015, 0.014, WHITE, flat=True)
    # Brows.
    by = ey + 0.15 + e.get("brow", 0.0)
    tilt = e.get("tilt", 0) * 0.05
    bcol = darker(hair, 0.15) if sum(hair) < 600 else darker(hair, 0.4)
    for s in (-1, 1):
        lift = 0.05 if (e.get("raise_one") and s > 0) else 0.0
        inner, outer = (s * 0.08, by - tilt + lift), (s * 0.3, by + tilt + lift)
        p.line([inner, outer], 0.05, bcol)
    # Nose.
    if look.get("nose") == "long":
        p.line([(0.02, 0.04), (0.06, -0.14), (0.0, -0.16)], 0.035, darker(skin, 0.22))
    else:
        p.arc(0.0, -0.1, 0.05, 0.04, 200, 340, 0.035, darker(skin, 0.22))
    # Mouth.
    my = -0.3
    lips = (186, 64, 70) if "lips" in ex else (150, 66, 58)
    m = e["mouth"]
    if m == "smile":
        p.arc(0, my + 0.06, 0.14, 0.1, 200, 340, 0.04, lips)
    elif m == "grin":
        p.chord(0, my + 0.04, 0.16, 0.13, 180, 360, (120, 30, 40))
        p.chord(0, my + 0.04, 0.13, 0.05, 180, 360, WHITE, flat=True)
    elif m == "open":
        p.chord(0, my + 0.04, 0.17, 0.16, 180, 360, (120, 30, 40))
        p.ellipse(0, my - 0.06, 0.07, 0.03, (220, 100, 110), flat=True)
    elif m == "o":
        p.ellipse(0, my - 0.02, 0.06, 0.08, (120, 30, 40))
    elif m == "frown":
        p.arc(0, my - 0.08, 0.12, 0.08, 30, 150, 0.04, lips)
    elif m == "smirk":
        p.line([(-0.1, my - 0.01), (0.04, my - 0.02), (0.12, my + 0.03)], 0.04, lips)
    else:
        p.line([(-0.1, my), (0.1, my)], 0.04, lips)
    if "lips" in ex and m in ("flat", "smile", "frown", "smirk"):
        pass
    # Beards and moustaches.
    beard = look.get("beard")
    if "stubble" in ex or beard == "stubble_ginger":
        sc = hair if beard == "stubble_ginger" else darker(skin, 0.3)
        m_st = p.m_sub(p.m_ellipse(0, -0.1, rx * 0.96, ry * 0.9), p.m_ellipse(0, 0.12, rx * 0.9, ry * 0.8))
        p.put(m_st, sc, flat=True, alpha=0.35)
    if beard == "moustache":
        p.line([(-0.14, my + 0.07), (-0.02, my + 0.1)], 0.04, darker(hair, 0.2))
        p.line([(0.02, my + 0.1), (0.14, my + 0.07)], 0.04, darker(hair, 0.2))
    elif beard == "big_moustache":
        p.poly([(0.0, my + 0.17), (-0.16, my + 0.16), (-0.3, my + 0.06), (-0.32, my - 0.04), (-0.16, my + 0.04),
                (0.0, my + 0.07), (0.16, my + 0.04), (0.32, my - 0.04), (0.3, my + 0.06), (0.16, my + 0.16)], hair)
    elif beard == "beard":
        m_b = p.m_sub(p.m_ellipse(0, -0.22, rx * 1.02, ry * 0.78), p.m_ellipse(0, 0.06, rx * 0.98, ry * 0.72))
        p.put(m_b, hair)
        p.ellipse(0, my + 0.02, 0.1, 0.05, (150, 66, 58), flat=True)
        p.poly([(0.0, my + 0.1), (-0.2, my + 0.08), (-0.22, my + 0.02), (0.0, my + 0.05), (0.22, my + 0.02),
                (0.2, my + 0.08)], darker(hair, 0.08))
    elif beard == "goatee":
        p.poly([(-0.08, my - 0.08), (0.08, my - 0.08), (0.0, my - 0.26)], hair)
        p.line([(-0.14, my + 0.07), (0.0, my + 0.1), (0.14, my + 0.07)], 0.035, hair)


def front_hair(p, look):
    hair = C(look["hair"])
    style = look["hair_style"]
    rx, ry = look["face"]
    hat = look.get("hat")
    if style == "bald":
        for s in (-1, 1):
            p.put(p.m_and(p.m_ellipse(s * rx * 0.98, 0.04, 0.08, 0.15), p.m_ellipse(0, 0, rx * 1.04, ry * 1.05)), hair)
        return
    if hat:
        # Under a hat, only a rim of hair shows above the ears.
        rim = p.m_and(p.m_sub(p.m_ellipse(0, 0.04, rx * 1.05, ry * 1.0), p.m_ellipse(0, -0.08, rx * 0.9, ry * 0.94)),
                      p.m_rrect(0, 0.5, 2.0, 0.76))
        p.put(rim, hair)
        if style == "long":
            for s in (-1, 1):
                p.rrect(s * (rx + 0.04), -0.3, 0.2, 0.9, 0.1, hair)
        return
    top = p.m_and(p.m_ellipse(0, 0.06, rx * 1.08, ry * 1.0), p.m_rrect(0, ry * 0.8, 2.0, ry * 0.7))
    if style == "long":
        p.put(p.m_or(top, p.m_poly([(-rx * 1.05, 0.3), (-0.1, 0.24), (0.2, 0.3), (rx * 1.05, 0.34),
                                    (rx * 1.0, ry * 0.8), (-rx, ry * 0.8)])), hair)
        p.line([(-0.1, ry * 0.9), (-0.2, 0.3)], 0.02, lighter(hair, 0.25))
    elif style == "bun":
        p.put(p.m_or(top, p.m_poly([(-rx * 1.02, 0.24), (-rx * 0.4, 0.36), (0.1, 0.32), (rx * 1.02, 0.26),
                                    (rx, ry * 0.8), (-rx, ry * 0.8)])), hair)
    elif style == "curly":
        for k in range(7):
            a = math.radians(165 - k * 25)
            p.circle(rx * 0.86 * math.cos(a), 0.12 + ry * 0.82 * math.sin(a), 0.17, hair)
    else:
        p.put(p.m_or(top, p.m_poly([(-rx * 1.02, 0.24), (-rx * 0.2, 0.34), (rx * 0.5, 0.3), (rx * 1.02, 0.22),
                                    (rx, ry * 0.8), (-rx, ry * 0.8)])), hair)
        for s in (-1, 1):
            p.rrect(s * rx * 0.94, 0.12, 0.1, 0.24, 0.04, hair)


def glasses(p, look):
    g = look.get("glasses")
    ey = 0.06
    if g == "round":
        for s in (-1, 1):
            p.ring(s * 0.19, ey, 0.13, 0.03, (60, 50, 50), flat=True)
            p.circle(s * 0.19, ey, 0.1, (200, 230, 250), flat=True, alpha=0.25)
        p.arc(0, ey + 0.02, 0.07, 0.05, 20, 160, 0.03, (60, 50, 50))
    elif g == "monocle":
        p.ring(0.19, ey, 0.13, 0.03, GOLD, flat=True)
        p.line([(0.3, ey - 0.08), (0.42, -0.5), (0.38, -0.9)], 0.02, GOLD)
    elif g == "sun":
        for s in (-1, 1):
            p.rrect(s * 0.2, ey, 0.28, 0.18, 0.08, (30, 34, 50))
            p.line([(s * 0.26, ey + 0.05), (s * 0.14, ey - 0.03)], 0.02, (120, 140, 180))
        p.line([(-0.06, ey + 0.04), (0.06, ey + 0.04)], 0.03, (30, 34, 50))


def hat(p, look):
    h = look.get("hat")
    if not h:
        return
    col = C(look.get("hat_col", "#555555"))
    rx, ry = look["face"]
    top = ry * 0.78
    if h == "fedora":
        p.ellipse(0, top - 0.02, rx + 0.34, 0.12, darker(col, 0.05))
        p.poly([(-rx * 0.86, top), (rx * 0.86, top), (rx * 0.72, top + 0.44), (0.18, top + 0.4), (0.0, top + 0.34),
                (-0.18, top + 0.4), (-rx * 0.72, top + 0.44)], col)
        p.rect(-rx * 0.85, top + 0.0, rx * 0.85, top + 0.1, darker(col, 0.45), flat=True)
    elif h == "flatcap":
        p.put(p.m_and(p.m_ellipse(0, top - 0.02, rx + 0.14, 0.42), p.m_rrect(0, top + 0.22, 2, 0.5)), col)
        p.ellipse(0.0, top + 0.0, rx + 0.06, 0.1, darker(col, 0.25))
        p.line([(-rx * 0.6, top + 0.16), (rx * 0.5, top + 0.22)], 0.02, lighter(col, 0.2))
    elif h == "postcap":
        p.rrect(0, top + 0.18, rx * 2 + 0.08, 0.34, 0.08, col)
        p.rect(-rx - 0.04, top + 0.0, rx + 0.04, top + 0.06, darker(col, 0.45), flat=True)
        p.chord(0, top - 0.02, rx * 0.9, 0.12, 180, 360, INK)
        p.rrect(0, top + 0.2, 0.16, 0.14, 0.03, GOLD)
    elif h == "toque":
        for x, y, r in ((-0.28, top + 0.5, 0.24), (0.28, top + 0.5, 0.24), (0.0, top + 0.62, 0.28)):
            p.circle(x, y, r, col)
        p.rrect(0, top + 0.26, rx * 1.8, 0.44, 0.06, col)
        p.rect(-rx * 0.9, top + 0.04, rx * 0.9, top + 0.18, darker(col, 0.08))
    elif h == "beret":
        p.ellipse(0.06, top + 0.14, rx + 0.2, 0.2, col)
        p.rect(-0.02, top + 0.32, 0.04, top + 0.42, darker(col, 0.3))
    elif h == "sunhat":
        p.ellipse(0, top, rx + 0.5, 0.16, col)
        p.chord(0, top + 0.02, rx * 0.86, 0.44, 0, 180, lighter(col, 0.05))
        p.rect(-rx * 0.84, top + 0.02, rx * 0.84, top + 0.12, (220, 70, 60), flat=True)
    elif h == "beanie":
        p.chord(0, top - 0.04, rx + 0.06, 0.56, 0, 180, col)
        p.rrect(0, top + 0.02, rx * 2 + 0.14, 0.18, 0.06, darker(col, 0.2))
        for k in range(6):
            x = -rx + 0.08 + k * (2 * rx - 0.16) / 5
            p.line([(x, top - 0.04), (x, top + 0.08)], 0.02, darker(col, 0.4))
    elif h == "cap_back":
        p.chord(0, top - 0.04, rx + 0.04, 0.44, 0, 180, col)
        p.ellipse(rx * 0.7, top + 0.06, 0.26, 0.07, darker(col, 0.2))
        p.circle(0, top + 0.4, 0.04, darker(col, 0.3))
    elif h == "deerstalker":
        p.chord(0, top - 0.04, rx + 0.06, 0.5, 0, 180, col)
        p.ellipse(0, top - 0.02, rx * 0.72, 0.08, darker(col, 0.25))
        p.clip(p.m_chord(0, top - 0.04, rx + 0.06, 0.5, 0, 180))
        for k in range(5):
            x = -rx + k * rx / 2
            p.line([(x, top - 0.1), (x + 0.16, top + 0.6)], 0.025, darker(col, 0.35))
        p.line([(-rx - 0.1, top + 0.2), (rx + 0.1, top + 0.2)], 0.025, darker(col, 0.35))
        p.unclip()
        for s in (-1, 1):
            p.poly([(s * rx * 0.9, top + 0.06), (s * (rx + 0.1), top + 0.1), (s * rx * 0.8, top + 0.34)],
                   darker(col, 0.1))
        p.circle(0, top + 0.46, 0.05, darker(col, 0.3))


def thinking_hand(p, look):
    """A hand at the chin, the sleeve coming up from below."""
    skin = C(look["skin"])
    coat = C(look["coat"])
    p.poly([(0.5, -1.7), (0.86, -1.7), (0.42, -0.74), (0.16, -0.8)], darker(coat, 0.08))
    p.rrect(0.28, -0.78, 0.32, 0.12, 0.05, lighter(coat, 0.1))
    p.put(p.m_or(p.m_rrect(0.26, -0.58, 0.3, 0.26, 0.1), p.m_line([(0.14, -0.5), (0.06, -0.42)], 0.09)), skin)
    for k in range(3):
        p.line([(0.16, -0.56 - k * 0.06), (0.34, -0.56 - k * 0.06)], 0.015, darker(skin, 0.25))


def figure(p, look, expr):
    """The whole bust onto pen p, in face units (the pen is placed by the caller)."""
    p.light, p.dark, p.bevel = 0.16, 0.12, 0.02  # faces take a softer light than things
    back_hair(p, look)
    body(p, look)
    extras_body(p, look)
    head(p, look)
    face(p, look, expr)
    front_hair(p, look)
    glasses(p, look)
    hat(p, look)
    if EXPRESSIONS.get(expr, {}).get("hand"):
        thinking_hand(p, look)


def outlined(img, width, col=(44, 30, 30)):
    a = img.getchannel("A")
    grow = a.filter(ImageFilter.MaxFilter(width))
    out = Image.new("RGBA", img.size, col + (0,))
    out.putalpha(grow)
    out.alpha_composite(img)
    return out


# --------------------------------------------------------------- pictures

def save(name, img, w, h, art=None, colours=True):
    path = os.path.join(art or ART, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    small = img.resize((w, h), Image.LANCZOS)
    if colours:
        items.write(path, small)
    else:
        small.save(path, "PNG", optimize=True)
    return name


def badge_picture(name, uid, expr, art=None, glow=False):
    """A round avatar: the bust in a disc of the character's colour."""
    look = look_of(uid)
    bg = C(look["bg"])
    p = Pen()
    disc = p.m_ellipse(0, 0, 0.97)
    p.put(disc, darker(bg, 0.35), flat=True)
    p.put(p.m_ellipse(0, 0, 0.9), lighter(bg, 0.25), flat=False, light=0.3, dark=0.05, bevel=0)
    if glow:
        for k in range(10):
            a = k * 36
            p.put(p.m_and(p.m_pie(0, 0, 0.9, 0.9, a, a + 16), p.m_ellipse(0, 0, 0.9)), lighter(bg, 0.6), flat=True,
                  alpha=0.5)
    fig = Pen()
    fig.place(0, *look.get("avatar", (0.16, 0.8)))
    figure(fig, look, expr)
    fig.img = outlined(fig.img, 7)
    fig.img.putalpha(ImageChops.multiply(fig.img.getchannel("A"), p.m_ellipse(0, 0, 0.9)))
    p.img.alpha_composite(fig.img)
    p.ring(0, 0, 0.97, 0.08, darker(bg, 0.45), flat=True)
    p.ring(0, 0, 0.9, 0.02, lighter(bg, 0.5), flat=True, alpha=0.6)
    if glow:
        p.shine(0.66, 0.62, 0.16)
        p.shine(-0.7, 0.5, 0.1)
    return save(name, p.img, 160, 160, art)


def portrait(uid, expr, art=None):
    """A dialogue portrait: the bust on a clear ground, 230 x 310. The dialogue
    shows it large, so it keeps all its colours."""
    ss = 3
    w, h = 230 * ss, 310 * ss
    p = Pen(w, h, 120 * ss)
    p.place(0, 0.29, 1.0)
    figure(p, look_of(uid), expr)
    p.img = outlined(p.img, 2 * ss + 1)
    return save("Portraits/%s/%s" % (uid, expr), p.img, 230, 310, art, colours=False)


def card_drawing(uid):
    """The board item of a character's card: the face on a playing card."""
    look = look_of(uid)

    def draw(p, col):
        p.rrect(0, 0, 1.24, 1.6, 0.14, col)
        p.rrect(0, 0, 1.08, 1.44, 0.1, WHITE, flat=True)
        window = p.m_rrect(0, 0.12, 0.92, 1.0, 0.08)
        p.put(window, lighter(C(look["bg"]), 0.2), flat=False, bevel=0)
        fig = Pen()
        fig.place(0, 0.3, 0.52)
        figure(fig, look, "smile")
        fig.img = outlined(fig.img, 5)
        fig.img.putalpha(ImageChops.multiply(fig.img.getchannel("A"), window))
        p.img.alpha_composite(fig.img)
        p.rrect(0, -0.56, 0.92, 0.22, 0.06, col)
        p.star(0, -0.56, 5, 0.13, 0.06, GOLD)
    draw.zoom = 1.0
    return draw


def main(art=None):
    made = []
    chars = json.load(open(os.path.join(CATALOGUE, "characters.json")))["characters"]
    for ch in chars:
        uid = ch["name"]
        made.append(badge_picture("avatar_" + uid, uid, "default", art))
        made.append(badge_picture("happy_" + uid, uid, "happy", art, glow=True))
    pack = json.load(open(CHAPTERS)) if os.path.exists(CHAPTERS) else {}
    for uid, expressions in sorted(pack.get("portraits", {}).items()):
        for e in expressions:
            made.append(portrait(uid, e, art))
    return made

