#!/usr/bin/env python3
"""Draws the plots of a mergecase-sim report with matplotlib.

    /usr/bin/python3 tools/sim/plot_report.py REPORT_DIR

reads REPORT_DIR/summary.json and every bot's timeline.csv and writes into
REPORT_DIR/plots: levels.png (the level over game time, every bot), chapters.png
(the game hours each chapter took and when the story ended), energy.png and
gems.png (over game time). A report of two configurations (--compare) draws
both in each plot, in two colours. Needs Debian's python3-matplotlib.
"""
import csv
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

COLOURS = {"A": "#1f77b4", "B": "#d62728"}
DPI = 80


def read_timeline(path):
    rows = []
    try:
        with open(path, newline="") as f:
            for row in csv.DictReader(f):
                rows.append({k: float(v) for k, v in row.items()})
    except (OSError, ValueError):
        pass
    return rows


def config_label(summary, name):
    configs = summary.get("configs", {})
    c = configs.get(name, {})
    text = name
    if name == "B":
        text += ": " + os.path.basename(c.get("file", ""))
    elif len(configs) > 1:
        text += ": the content's configuration"
    if c.get("set"):
        text += " with " + ", ".join(f"{k}={v}" for k, v in c["set"].items())
    return text


def over_time(ax, summary, timelines, column, transform=lambda v: v):
    seen = set()
    for bot, rows in timelines:
        if not rows:
            continue
        name = bot["config"]
        xs = [r["hours"] for r in rows]
        ys = [transform(r[column]) for r in rows]
        label = config_label(summary, name) if name not in seen else None
        seen.add(name)
        ax.step(xs, ys, where="post", color=COLOURS.get(name, "grey"), alpha=0.35, linewidth=1, label=label)
    ax.set_xlabel("game hours")
    ax.grid(True, alpha=0.3)
    if len(seen) > 1:
        ax.legend(loc="best", fontsize=8)


def save(fig, out, name):
    fig.tight_layout()
    fig.savefig(os.path.join(out, name), dpi=DPI)
    plt.close(fig)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: plot_report.py REPORT_DIR")
    report = sys.argv[1]
    with open(os.path.join(report, "summary.json")) as f:
        summary = json.load(f)
    bots = summary.get("bots", [])
    out = os.path.join(report, "plots")
    os.makedirs(out, exist_ok=True)
    timelines = []
    for bot in bots:
        path = os.path.join(report, "bots", f"{bot['config']}-{bot['seed']}", "timeline.csv")
        timelines.append((bot, read_timeline(path)))
    configs = sorted({b["config"] for b in bots})
    count = len(bots)

    fig, ax = plt.subplots(figsize=(8, 4.5))
    over_time(ax, summary, timelines, "level", lambda v: v + 1)
    ax.set_ylabel("level (as the top bar shows it)")
    ax.set_title(f"Level over game time, {count} bots")
    save(fig, out, "levels.png")

    # Hours each chapter took (from the previous chapter's end), and the
    # story's end, bot by bot.
    chapters = max((len(b.get("chapters", [])) for b in bots), default=0)
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4.5), gridspec_kw={"width_ratios": [3, 2]})
    width = 0.8 / max(1, len(configs))
    for k, name in enumerate(configs):
        mine = [b for b in bots if b["config"] == name]
        spans = []
        for c in range(chapters):
            values = []
            for b in mine:
                ends = b.get("chapters", [])
                if c < len(ends):
                    values.append(ends[c] - (ends[c - 1] if c > 0 else 0.0))
            spans.append(values)
        positions = [c + 1 + (k - (len(configs) - 1) / 2) * width for c in range(chapters)]
        drawn = [(p, v) for p, v in zip(positions, spans) if v]
        if drawn:
            parts = left.boxplot([v for _, v in drawn], positions=[p for p, _ in drawn], widths=width * 0.8,
                                 patch_artist=True, manage_ticks=False)
            for box in parts["boxes"]:
                box.set_facecolor(COLOURS.get(name, "grey"))
                box.set_alpha(0.5)
        finished = sorted(b["hours"] for b in mine if b.get("finished"))
        if finished:
            right.step(finished + [finished[-1]], [i / len(mine) for i in range(1, len(finished) + 1)] +
                       [len(finished) / len(mine)], where="post", color=COLOURS.get(name, "grey"),
                       label=config_label(summary, name))
    left.set_xticks(range(1, chapters + 1))
    left.set_xlabel("chapter")
    left.set_ylabel("game hours the chapter took")
    left.set_title("Hours per chapter")
    left.grid(True, alpha=0.3)
    right.set_xlabel("game hours")
    right.set_ylabel("share of bots")
    right.set_ylim(0, 1.05)
    right.set_title("The story's end")
    right.grid(True, alpha=0.3)
    if len(configs) > 1:
        right.legend(loc="lower right", fontsize=8)
    save(fig, out, "chapters.png")

    for column, name, label in (("energy", "energy.png", "energy"), ("gems", "gems.png", "gems")):
        fig, ax = plt.subplots(figsize=(8, 4.5))
        over_time(ax, summary, timelines, column)
        ax.set_ylabel(label)
        ax.set_title(f"{label.capitalize()} over game time, {count} bots")
        save(fig, out, name)


if __name__ == "__main__":
    main()
