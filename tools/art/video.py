#!/usr/bin/env python3
"""Draws the story's video clip into content/: Lantern Street at dawn, six
seconds at eight pictures a second. The sky warms, the street lamps go out
one after the other and the detective crosses the street under a thinning
drizzle. Frames go to content/art/Video/story/NNN.png and the clip file,
which the game's video player reads, to content/video/story.json.

Needs Pillow (Debian: python3-pil); run it with /usr/bin/python3. The output
is the same bytes on every run.

    /usr/bin/python3 tools/art/video.py        # or through make_art.py
"""
import json
import math
import os
import random
import sys

from PIL import Image, ImageDraw

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CLIP = "story"
FPS = 8
SECONDS = 6
W, H = 270, 480
SS = 2  # supersampling


def rgb(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def S(*v):
    return [x * SS for x in v]


# The street, fixed for every frame: roofs, windows, lamps (x, the second
# at which it goes out).
rng = random.Random(7)
HOUSES = []
x = -10
while x < W + 10:
    w = rng.randint(44, 70)
    HOUSES.append((x, w, rng.randint(150, 230), rng.choice(["#2b2436", "#30283c", "#262233"])))
    x += w
WINDOWS = [(hx + 8 + 16 * i, 480 - hh + 26 + 30 * j, rng.random())
           for hx, hw, hh, _ in HOUSES for i in range(max(1, (hw - 12) // 16)) for j in range(3)
           if 480 - hh + 26 + 30 * j < 330]
LAMPS = [(40, 2.0), (135, 3.4), (230, 4.6)]
DROPS = [(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(0.7, 1.3)) for _ in range(70)]


def blend(img, draw):
    """Draws `draw` on a clear layer and lays it over `img` (see-through shapes)."""
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    draw(ImageDraw.Draw(layer))
    return Image.alpha_composite(img, layer)


def frame(n):
    t = n / FPS
    dawn = t / SECONDS
    img = Image.new("RGBA", (W * SS, H * SS))
    d = ImageDraw.Draw(img)
    # Sky: night blue warming to a pale dawn from the horizon up.
    top = mix(rgb("#0e1230"), rgb("#5b6ea8"), dawn)
    low = mix(rgb("#1d1d3a"), rgb("#f0b27a"), dawn)
    for y in range(0, 330 * SS):
        d.line([0, y, W * SS, y], fill=mix(top, low, y / (330 * SS)))
    # The sun's glow behind the roofs.
    glow = int(150 * dawn)
    if glow:
        img = blend(img, lambda g: g.ellipse(S(140, 240, 280, 380), fill=rgb("#ffe2b0", glow)))
        d = ImageDraw.Draw(img)
    # Houses and their windows; lit windows go dark as the morning comes.
    for hx, hw, hh, colour in HOUSES:
        d.rectangle(S(hx, 480 - hh, hx + hw, 340), fill=mix(rgb(colour), rgb("#6a5a70"), dawn * 0.5))
        d.polygon(S(hx - 4, 480 - hh, hx + hw / 2, 480 - hh - 22, hx + hw + 4, 480 - hh),
                  fill=mix(rgb("#1c1826"), rgb("#4a3d52"), dawn * 0.5))
    for wx, wy, lit in WINDOWS:
        on = lit > 0.45 + dawn * 0.5
        d.rectangle(S(wx, wy, wx + 8, wy + 12), fill=rgb("#f6d27a") if on else rgb("#1a1824"))
    # The street and the pavement.
    d.rectangle(S(0, 340, W, 480), fill=mix(rgb("#1b1b22"), rgb("#4a4650"), dawn))
    d.rectangle(S(0, 340, W, 356), fill=mix(rgb("#2c2a33"), rgb("#6b6570"), dawn))
    for i in range(6):
        d.rectangle(S(10 + i * 48, 410, 34 + i * 48, 414), fill=mix(rgb("#3a3a42"), rgb("#8a8690"), dawn))
    # Lamps: a pool of light each until its moment comes.
    lit = [t < out or (out <= t < out + 0.25 and n % 2 == 0) for _, out in LAMPS]  # a flicker as each goes

    def pools(g):
        for (lx, _), on in zip(LAMPS, lit):
            if on:
                g.ellipse(S(lx - 34, 330, lx + 34, 372), fill=rgb("#f6d27a", int(70 * (1 - dawn * 0.6))))
                g.ellipse(S(lx - 16, 248, lx + 16, 278), fill=rgb("#ffe7a8", 90))
    img = blend(img, pools)
    d = ImageDraw.Draw(img)
    for (lx, _), on in zip(LAMPS, lit):
        d.rectangle(S(lx - 2, 262, lx + 2, 350), fill=rgb("#111116"))
        d.rectangle(S(lx - 7, 256, lx + 7, 268), fill=rgb("#f6d27a") if on else rgb("#2a2a30"))
    # The detective: coat, hat, and legs in step, left to right.
    px = -20 + (W + 40) * t / SECONDS
    step = math.sin(t * 2 * math.pi * 1.6)
    coat, hat = rgb("#c8a878"), rgb("#6b5a48")
    shade = int(140 - 80 * dawn)
    img = blend(img, lambda g: g.ellipse(S(px - 14, 396, px + 14, 404), fill=(0, 0, 0, shade)))
    d = ImageDraw.Draw(img)
    d.line(S(px - 3, 378, px - 3 - 6 * step, 398), fill=rgb("#2a2a30"), width=4 * SS)
    d.line(S(px + 3, 378, px + 3 + 6 * step, 398), fill=rgb("#2a2a30"), width=4 * SS)
    d.polygon(S(px - 10, 346, px + 10, 346, px + 12, 382, px - 12, 382), fill=coat)
    d.ellipse(S(px - 7, 330, px + 7, 346), fill=rgb("#f1c7a5"))
    d.rectangle(S(px - 11, 330, px + 11, 333), fill=hat)
    d.rectangle(S(px - 7, 322, px + 7, 331), fill=hat)
    # Drizzle, thinning as the morning comes.
    shown = int(len(DROPS) * (1 - dawn * 0.8))

    def drizzle(g):
        for dx, dy, speed in DROPS[:shown]:
            y = (dy + t * 420 * speed) % H
            xx = (dx - t * 60 * speed) % W
            g.line(S(xx, y, xx - 2, y + 9), fill=rgb("#c4d0ea", 120), width=SS)
    img = blend(img, drizzle)
    return img.resize((W, H), Image.LANCZOS)


def main(root=ROOT):
    art = os.path.join(root, "content", "art", "Video", CLIP)
    os.makedirs(art, exist_ok=True)
    made = []
    for n in range(FPS * SECONDS):
        name = "Video/%s/%03d" % (CLIP, n)
        frame(n).convert("RGB").save(os.path.join(root, "content", "art", name + ".png"), optimize=True)
        made.append(name)
    clip_dir = os.path.join(root, "content", "video")
    os.makedirs(clip_dir, exist_ok=True)
    with open(os.path.join(clip_dir, CLIP + ".json"), "w") as f:
        json.dump({"fps": FPS, "frames": FPS * SECONDS, "pictures": "Video/%s/" % CLIP}, f, indent=2)
        f.write("\n")
    return made


if __name__ == "__main__":
    names = main()
    print("%d video frames in content/art/Video/%s" % (len(names), CLIP))
    sys.exit(0)
