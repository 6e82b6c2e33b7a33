#!/usr/bin/env python3
"""Draws the story's pictures into content/art/: the chapter and mission
covers of the tasks window, and the frames and marks of the story's windows.
The dialogue portraits (one picture per expression) are faces.py's.

Needs Pillow (Debian: python3-pil); run it with /usr/bin/python3. The output
is the same bytes on every run.

    /usr/bin/python3 tools/art/story.py        # or through make_art.py
"""
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "content", "art")
SS = 3  # supersampling: shapes are drawn large and scaled down smoothly

def rgb(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def save(name, img, w, h):
    path = os.path.join(ART, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.resize((w, h), Image.LANCZOS).save(path, optimize=True)
    return name


def canvas(w, h):
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def S(*v):
    return [x * SS for x in v]


# ------------------------------------------------------------- covers

def cover(name, w, h, top, bottom, motif, seed):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    a, b = rgb(top), rgb(bottom)
    for y in range(h * SS):
        d.line([0, y, w * SS, y], fill=mix(a, b, y / (h * SS - 1)))
    motif(d, w, h, seed)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=14 * SS, fill=255)
    img.putalpha(mask)
    return save(name, img, w, h)


def skyline(d, w, h, seed):
    x = 0
    k = seed
    while x < w:
        k = (k * 1103515245 + 12345) % 2 ** 31
        bw = 20 + k % 30
        bh = h * (0.3 + (k % 40) / 100)
        d.rectangle(S(x, h - bh, x + bw - 3, h), fill=rgb("#1b1a2a", 230))
        for wy in range(int(h - bh) + 8, h - 6, 14):
            if (wy + x + seed) % 3:
                d.rectangle(S(x + 5, wy, x + 9, wy + 5), fill=rgb("#f3d27a", 200))
        x += bw
    d.ellipse(S(w * 0.75, h * 0.12, w * 0.75 + 26, h * 0.12 + 26), fill=rgb("#f6efd0"))


def lens(d, w, h, seed):
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.3
    d.ellipse(S(cx - r, cy - r, cx + r, cy + r), outline=rgb("#e8c15a"), width=6 * SS)
    d.ellipse(S(cx - r + 8, cy - r + 8, cx + r - 8, cy + r - 8), fill=rgb("#bfe3f0", 120))
    ang = math.radians(45 + seed * 30)
    d.line(S(cx + r * math.cos(ang), cy + r * math.sin(ang), cx + 1.9 * r * math.cos(ang),
             cy + 1.9 * r * math.sin(ang)), fill=rgb("#6b4a2a"), width=9 * SS)
    for i in range(seed + 1):
        d.ellipse(S(12 + i * 16, 12, 22 + i * 16, 22), fill=rgb("#ffffff", 200))


def letter(d, w, h, seed):
    d.rectangle(S(w * 0.2, h * 0.25, w * 0.8, h * 0.75), fill=rgb("#f4ecd8"))
    d.polygon(S(w * 0.2, h * 0.25, w * 0.5, h * 0.55, w * 0.8, h * 0.25), outline=rgb("#8a7a5a"), fill=rgb("#efe3c6"))
    d.ellipse(S(w * 0.45, h * 0.5, w * 0.55, h * 0.6), fill=rgb("#a32c2c"))
    for i in range(seed + 1):
        d.ellipse(S(12 + i * 16, 12, 22 + i * 16, 22), fill=rgb("#ffffff", 200))


# ------------------------------------------------------------- window parts

def simple(name, w, h, draw):
    img = canvas(w, h)
    draw(ImageDraw.Draw(img), w, h)
    return save(name, img, w, h)


def window_parts():
    made = []
    made.append(simple("checkbox_bg", 80, 80, lambda d, w, h: d.rounded_rectangle(
        S(4, 4, 76, 76), radius=14 * SS, fill=rgb("#2a2d44"), outline=rgb("#8d93c2"), width=4 * SS)))
    made.append(simple("checkbox_tick", 70, 70, lambda d, w, h: d.line(
        S(12, 38, 30, 56, 60, 14), fill=rgb("#6fd36a"), width=10 * SS, joint="curve")))
    made.append(simple("progress_back", 320, 18, lambda d, w, h: d.rounded_rectangle(
        S(0, 0, 320, 18), radius=9 * SS, fill=rgb("#171826"))))
    made.append(simple("progress_fill", 320, 18, lambda d, w, h: d.rounded_rectangle(
        S(0, 0, 320, 18), radius=9 * SS, fill=rgb("#5cc25a"))))
    made.append(simple("banner", 250, 75, lambda d, w, h: d.rounded_rectangle(
        S(0, 0, 250, 75), radius=18 * SS, fill=rgb("#24223a", 235), outline=rgb("#e8c15a"), width=3 * SS)))
    made.append(simple("dialogue_frame", 500, 210, lambda d, w, h: d.rounded_rectangle(
        S(2, 2, 498, 208), radius=24 * SS, fill=rgb("#f5efdd"), outline=rgb("#6b5a3a"), width=4 * SS)))
    made.append(simple("name_plate", 180, 40, lambda d, w, h: d.rounded_rectangle(
        S(0, 0, 180, 40), radius=14 * SS, fill=rgb("#e8c15a"), outline=rgb("#6b5a3a"), width=2 * SS)))
    made.append(simple("button_skip", 85, 35, lambda d, w, h: d.rounded_rectangle(
        S(0, 0, 85, 35), radius=12 * SS, fill=rgb("#3a4a78"))))

    def badge(d, w, h):
        cx, cy = w / 2, h / 2
        pts = []
        for i in range(16):
            r = (w / 2 - 4) if i % 2 == 0 else (w / 2 - 22)
            a = math.pi / 8 * i - math.pi / 2
            pts += [cx + r * math.cos(a), cy + r * math.sin(a)]
        d.polygon(S(*pts), fill=rgb("#e8c15a"))
        d.ellipse(S(cx - 60, cy - 60, cx + 60, cy + 60), fill=rgb("#3d4a6b"))
        d.ellipse(S(cx - 34, cy - 40, cx + 20, cy + 14), outline=rgb("#f5efdd"), width=8 * SS)
        d.line(S(cx + 8, cy + 4, cx + 36, cy + 36), fill=rgb("#f5efdd"), width=12 * SS)
    made.append(simple("investigation_complete", 210, 210, badge))

    def star_fx(d, w, h):
        for i in range(12):
            a = math.pi / 6 * i
            d.line(S(w / 2 + 14 * math.cos(a), h / 2 + 14 * math.sin(a), w / 2 + 28 * math.cos(a),
                     h / 2 + 28 * math.sin(a)), fill=rgb("#fff1a8", 220), width=3 * SS)
    made.append(simple("star_fx", 60, 60, star_fx))

    def title_back(d, w, h):
        for y in range(h * SS):
            t = y / (h * SS - 1)
            d.line([0, y, w * SS, y], fill=mix(rgb("#0c0b16"), rgb("#2a2340"), 1 - abs(2 * t - 1)))
        d.line(S(30, h * 0.42, w - 30, h * 0.42), fill=rgb("#e8c15a", 160), width=2 * SS)
        d.line(S(30, h * 0.6, w - 30, h * 0.6), fill=rgb("#e8c15a", 160), width=2 * SS)
    made.append(simple("chapter_title_back", 270, 480, title_back))
    made.append(simple("video_frame", 270, 480, lambda d, w, h: d.rectangle(S(0, 0, w, h), fill=rgb("#07070a"))))
    return made


def main(art=None):
    global ART
    if art:
        ART = art
    made = window_parts()
    chapters = [("s00c00", "#2b3a67", "#6a8caf", lens, 3), ("s00c01", "#3a2b4a", "#a0708a", letter, 3)]
    for i, (cid, top, bottom, motif, missions) in enumerate(chapters):
        made.append(cover("Chapters/%s/ChapterCover" % cid, 420, 170, top, bottom, skyline, 7 + i))
        for m in range(missions):
            made.append(cover("Chapters/%s/Mission_%d" % (cid, m + 1), 150, 150, bottom, top, motif, m))
    return made


if __name__ == "__main__":
    names = main()
    print("%d story pictures in %s" % (len(names), ART))
    sys.exit(0)
