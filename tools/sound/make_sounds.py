#!/usr/bin/env python3
"""Synthesises the board screen's named sounds and the music loop into
content/sounds/ as 16-bit mono WAV files, one per clip the game names:

    btn           a soft tap for every button
    window        the woosh of a window opening or closing
    merge         two items becoming one (played at half pitch, so it is
                  written an octave up and half as long)
    box           a crate or an inventory item dropping onto the board
    order         the chime of a reward: an order paid, a bubble kept
    newlvl        the level-up fanfare
    chaptertitle  the sting under a chapter's title
    missionapply  the sparkle of a mission step paid for
    music         the loop under the game

Standard library only, no randomness that is not seeded, so every run writes
the same bytes:

    python3 tools/sound/make_sounds.py        # writes content/sounds/*.wav
"""
import math
import os
import struct
import sys
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOUNDS = os.path.join(ROOT, "content", "sounds")
RATE = 22050
TAU = 2 * math.pi


# ------------------------------------------------------------ building blocks

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def note_hz(name):
    """'A4' -> 440 Hz; sharps as 'C#5'."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1,
             "A": 0, "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12)


class Noise:
    """White noise from a fixed linear congruential walk."""

    def __init__(self, seed):
        self.v = seed

    def next(self):
        self.v = (self.v * 1103515245 + 12345) & 0x7FFFFFFF
        return self.v / 0x3FFFFFFF - 1.0


def add(buf, at, samples, gain=1.0):
    """Mixes `samples` into `buf` from second `at`, growing it as needed."""
    start = int(at * RATE)
    end = start + len(samples)
    if end > len(buf):
        buf.extend([0.0] * (end - len(buf)))
    for i, s in enumerate(samples):
        buf[start + i] += s * gain


def tone(freq, seconds, partials=((1, 1.0),), attack=0.005, decay=None, release=0.02, glide_to=None, vibrato=0.0):
    """A sum of sine partials (multiple, weight) with an attack, an optional
    exponential decay (seconds to fall by e) and a short release."""
    n = int(seconds * RATE)
    out = []
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / RATE
        f = freq if glide_to is None else freq * (glide_to / freq) ** (t / seconds)
        if vibrato:
            f *= 1 + 0.004 * vibrato * math.sin(TAU * 5.5 * t)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        if t > seconds - release:
            env *= max(0.0, (seconds - t) / release)
        s = 0.0
        for k, (mult, weight) in enumerate(partials):
            phase[k] += TAU * f * mult / RATE
            s += weight * math.sin(phase[k])
        out.append(s * env)
    return out


def noise_burst(seconds, seed, cutoff_from, cutoff_to=None, attack=0.002, decay=None, shape=None):
    """Noise through a one-pole low-pass whose cut-off moves from
    `cutoff_from` to `cutoff_to` (Hz); `shape(t)` scales it over time."""
    gen = Noise(seed)
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        t = i / RATE
        c = cutoff_from if cutoff_to is None else cutoff_from + (cutoff_to - cutoff_from) * (t / seconds)
        a = 1 - math.exp(-TAU * c / RATE)
        y += a * (gen.next() - y)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        if shape:
            env *= shape(t / seconds)
        out.append(y * env)
    return out


def high_pass(samples, cutoff):
    a = math.exp(-TAU * cutoff / RATE)
    out, prev_in, prev_out = [], 0.0, 0.0
    for s in samples:
        y = a * (prev_out + s - prev_in)
        out.append(y)
        prev_in, prev_out = s, y
    return out


def normalise(buf, peak=0.8):
    top = max(1e-9, max(abs(s) for s in buf))
    return [s * peak / top for s in buf]


def fade_ends(buf, seconds=0.004):
    n = min(len(buf) // 2, int(seconds * RATE))
    for i in range(n):
        buf[i] *= i / n
        buf[-1 - i] *= i / n
    return buf


def write(name, buf):
    os.makedirs(SOUNDS, exist_ok=True)
    path = os.path.join(SOUNDS, name + ".wav")
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in buf)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return name


# ------------------------------------------------------------------ effects

BELL = ((1, 1.0), (2.76, 0.35), (5.4, 0.12))
PIANO = ((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.08))


def btn():
    buf = tone(1400, 0.06, ((1, 1.0), (2.1, 0.3)), attack=0.001, decay=0.012)
    add(buf, 0, noise_burst(0.015, 7, 6000, decay=0.003), 0.25)
    return normalise(fade_ends(buf), 0.6)


def window():
    # Air rushing past: noise whose brightness and loudness swell and fade.
    swell = noise_burst(0.42, 11, 400, 2600, attack=0.0, shape=lambda x: math.sin(math.pi * x) ** 1.5)
    return normalise(fade_ends(high_pass(swell, 150)), 0.55)


def merge():
    # Written an octave up and half as long: the game plays it at half pitch.
    buf = tone(1320, 0.11, ((1, 1.0), (2, 0.3)), attack=0.002, decay=0.05, glide_to=2100)
    add(buf, 0.07, tone(2640, 0.2, BELL, attack=0.002, decay=0.06), 0.7)
    add(buf, 0.0, noise_burst(0.02, 5, 5000, decay=0.005), 0.3)
    return normalise(fade_ends(buf), 0.75)


def box():
    buf = tone(140, 0.3, ((1, 1.0), (1.5, 0.3)), attack=0.002, decay=0.07, glide_to=90)
    add(buf, 0, noise_burst(0.12, 3, 900, decay=0.03), 0.8)
    add(buf, 0.02, tone(620, 0.1, ((1, 1.0), (2.3, 0.4)), attack=0.001, decay=0.02), 0.35)
    return normalise(fade_ends(buf), 0.75)


def order():
    buf = []
    for i, n in enumerate(("E6", "G6", "C7")):
        add(buf, i * 0.07, tone(note_hz(n), 0.5, BELL, attack=0.002, decay=0.14))
    add(buf, 0.21, tone(note_hz("G7"), 0.4, BELL, attack=0.002, decay=0.1), 0.3)
    return normalise(fade_ends(buf), 0.7)


def newlvl():
    buf = []
    brass = ((1, 1.0), (2, 0.5), (3, 0.33), (4, 0.2), (5, 0.12))
    for i, n in enumerate(("C5", "E5", "G5")):
        add(buf, i * 0.1, tone(note_hz(n), 0.16, brass, attack=0.01, decay=0.2), 0.6)
    for n in ("C5", "E5", "G5", "C6"):
        add(buf, 0.3, tone(note_hz(n), 0.9, brass, attack=0.02, decay=0.45, vibrato=1.0), 0.4)
    add(buf, 0.3, tone(note_hz("C7"), 0.8, BELL, attack=0.002, decay=0.2), 0.25)
    return normalise(fade_ends(buf), 0.75)


def chaptertitle():
    # A low minor chord struck like a piano over a trembling string pad.
    buf = []
    for n in ("A2", "E3", "A3", "C4", "E4"):
        add(buf, 0, tone(note_hz(n), 1.8, PIANO, attack=0.003, decay=0.7), 0.35)
    pad = []
    for n in ("A3", "C4", "E4"):
        t = tone(note_hz(n), 1.8, ((1, 1.0), (2, 0.3), (3, 0.15)), attack=0.4, release=0.5, vibrato=2.0)
        add(pad, 0, [s * (0.75 + 0.25 * math.sin(TAU * 7 * i / RATE)) for i, s in enumerate(t)])
    add(buf, 0, pad, 0.2)
    return normalise(fade_ends(buf), 0.75)


def missionapply():
    buf = []
    for i, n in enumerate(("C6", "E6", "G6", "B6", "D7", "G7")):
        add(buf, i * 0.06, tone(note_hz(n), 0.45, BELL, attack=0.002, decay=0.12), 0.5 + 0.08 * i)
    add(buf, 0, noise_burst(0.6, 21, 7000, decay=0.15), 0.05)
    return normalise(fade_ends(buf), 0.65)


# -------------------------------------------------------------------- music

def music():
    """Eight bars of a slow café swing that loops without a seam: what rings
    past the end is folded back onto the beginning."""
    bpm = 96
    beat = 60 / bpm
    bars = 8
    length = bars * 4 * beat
    buf = silence(length)
    chords = [("C4", "E4", "G4", "B4"), ("A3", "C4", "E4", "G4"), ("D4", "F4", "A4", "C5"), ("G3", "B3", "D4", "F4")] * 2
    basses = [("C3", "G2"), ("A2", "E2"), ("D3", "A2"), ("G2", "D3")] * 2
    keys = ((1, 1.0), (2, 0.25), (3, 0.08))
    for bar, chord in enumerate(chords):
        t0 = bar * 4 * beat
        # Keys on beats 1 and 3 (the second a little softer), swung.
        for k, at in enumerate((0, 2 * beat + beat * 0.1)):
            for n in chord:
                add(buf, t0 + at, tone(note_hz(n), 1.8 * beat, keys, attack=0.01, decay=0.9, release=0.1), 0.08 - 0.02 * k)
        for k, n in enumerate(basses[bar]):
            add(buf, t0 + 2 * k * beat, tone(note_hz(n), 1.9 * beat, ((1, 1.0), (2, 0.2)), attack=0.01, decay=0.6, release=0.08), 0.22)
        # Brushes: a soft swish on every beat, a tick on the off-beats.
        for b in range(4):
            add(buf, t0 + b * beat, noise_burst(0.18, 100 + bar * 4 + b, 3000, decay=0.05), 0.05)
            add(buf, t0 + (b + 0.66) * beat, noise_burst(0.05, 300 + bar * 4 + b, 7000, decay=0.012), 0.035)
    melody = [
        ("E5", 0, 1), ("G5", 1, 1), ("B5", 2, 1.5), ("A5", 3.5, 0.5),
        ("C5", 4, 1), ("E5", 5, 1), ("G5", 6, 2),
        ("F5", 8, 1), ("A5", 9, 1), ("C6", 10, 1), ("B5", 11, 1),
        ("D5", 12, 1.5), ("F5", 13.5, 0.5), ("G5", 14, 2),
        ("E5", 16, 1), ("D5", 17, 0.5), ("E5", 17.5, 0.5), ("G5", 18, 2),
        ("E5", 20, 1), ("C5", 21, 1), ("A4", 22, 2),
        ("A4", 24, 1), ("C5", 25, 1), ("F5", 26, 1), ("E5", 27, 1),
        ("D5", 28, 2), ("B4", 30, 1), ("G4", 31, 1),
    ]
    vib = ((1, 1.0), (4, 0.15), (2, 0.1))
    for n, at, dur in melody:
        add(buf, at * beat, tone(note_hz(n), dur * beat + 0.3, vib, attack=0.004, decay=0.5, release=0.15), 0.12)
    # Fold the tail into the start, so the loop's end flows into its start.
    n = int(length * RATE)
    for i in range(n, len(buf)):
        buf[i - n] += buf[i]
    del buf[n:]
    return normalise(buf, 0.6)


EFFECTS = {"btn": btn, "window": window, "merge": merge, "box": box, "order": order, "newlvl": newlvl,
           "chaptertitle": chaptertitle, "missionapply": missionapply, "music": music}


def main():
    for name, make in EFFECTS.items():
        write(name, make())
    print("%d sounds in %s" % (len(EFFECTS), SOUNDS))


if __name__ == "__main__":
    sys.exit(main())
