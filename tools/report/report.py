#!/usr/bin/env python3
"""The balance report: a sweep of bot runs, read back as events, drawn as one self-contained HTML page.

  report.py sweep  --geardash build/live-release/geardash --out build/report [--jobs 4] [--analytics URL]
  report.py render --runs build/report --out build/report/report.html [--clickhouse http://127.0.0.1:18123/]

The sweep plays every authored level (--level N, one play) at bot skills 0, 0.5 and 1, at 30, 60 and 120 frames per
second, with 5 seeds; and one career per skill and seed at 60 fps (from the first level, 3 plays per authored
level), for the funnel and the money and keys carried from level to level. Each run has a data folder of its own;
`--dump-level` writes each authored level's layout for the maps.

Render reads the bot's "level_result" lines (docs/analytics.md): from ClickHouse when --clickhouse is given (the
rows of this sweep's runs only, each event once: FINAL), otherwise from the runs' analytics.jsonl files.
Standard library only; the page has inline SVG, no scripts and no fonts of its own.
"""
import argparse
import concurrent.futures
import html
import json
import os
import statistics
import subprocess
import sys
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from progress import Progress  # noqa: E402

SKILLS = [0.0, 0.5, 1.0]
FPS = [30, 60, 120]
SEEDS = [1, 2, 3, 4, 5]
PART_KINDS = ["ENGINE", "TRANSMISSION", "SPEED", "TURBO", "INTAKE", "WEIGHT", "TYRE", "NITROUS"]


# [SECTION] sweep

def authored_levels(assets):
    folder = os.path.join(assets, "Resources", "Data", "LevelGenerationData")
    return sorted(f for f in os.listdir(folder) if f.endswith(".json"))


def supports_fps(geardash):
    out = subprocess.run([geardash, "--help"], capture_output=True, text=True).stdout
    return "--fps" in out


def run_one(args):
    geardash, folder, flags = args
    os.makedirs(folder, exist_ok=True)
    cmd = [geardash, "--headless", "--bot", "--data-dir", folder, "--log-level", "error",
           "--summary", os.path.join(folder, "summary.json")] + flags
    r = subprocess.run(cmd, capture_output=True, text=True)
    return folder, r.returncode, r.stderr[-400:]


def sweep(opts):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    levels = len(authored_levels(os.path.join(root, "assets")))
    fps_flag = supports_fps(opts.geardash)
    if not fps_flag:
        print("report: this geardash has no --fps; every run is at 60 fps", file=sys.stderr)
    extra = ["--analytics", opts.analytics] if opts.analytics else []
    jobs = []
    for level in range(levels):
        for skill in SKILLS:
            for fps in FPS if fps_flag else [60]:
                for seed in SEEDS:
                    name = f"level{level:02d}-skill{skill}-fps{fps}-seed{seed}"
                    flags = ["--level", str(level), "--levels", "1", "--bot-skill", str(skill), "--seed", str(seed)]
                    flags += ["--fps", str(fps)] if fps_flag else []
                    jobs.append((opts.geardash, os.path.join(opts.out, "runs", name), flags + extra))
    for skill in SKILLS:
        for seed in SEEDS:
            name = f"career-skill{skill}-seed{seed}"
            flags = ["--levels", str(3 * levels), "--bot-skill", str(skill), "--seed", str(seed)]
            jobs.append((opts.geardash, os.path.join(opts.out, "runs", name), flags + extra))
    dumps = os.path.join(opts.out, "levels")
    os.makedirs(dumps, exist_ok=True)
    for level in range(levels):
        subprocess.run([opts.geardash, "--headless", "--dump-level", os.path.join(dumps, f"level{level:02d}.json"),
                        "--level", str(level), "--data-dir", os.path.join(opts.out, "dump-data"),
                        "--log-level", "error"], check=True, capture_output=True)
    failed = 0
    progress = Progress("report", "runs", len(jobs))
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        for done, future in enumerate(concurrent.futures.as_completed([pool.submit(run_one, j) for j in jobs]), 1):
            folder, code, err = future.result()
            if code != 0:
                progress.finish()
                failed += 1
                print(f"report: {folder} exited {code}: {err}", file=sys.stderr)
            progress.update(done)
    progress.finish()
    print(f"report: {len(jobs)} runs ({failed} failed), {levels} level maps in {opts.out}")
    return 1 if failed else 0


# [SECTION] reading the events

def run_folders(runs):
    base = os.path.join(runs, "runs")
    return sorted(os.path.join(base, d) for d in os.listdir(base)) if os.path.isdir(base) else []


def results_from_files(runs):
    rows = []
    for folder in run_folders(runs):
        path = os.path.join(folder, "analytics.jsonl")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for text in f:
                try:
                    line = json.loads(text)
                except ValueError:
                    continue  # a torn last line
                if line.get("client") == "bot" and line.get("name") == "level_result":
                    line["run"] = os.path.basename(folder)
                    rows.append(line)
    return rows, f"{len(rows)} level results from the runs' analytics.jsonl files"


def clickhouse(url, sql):
    req = urllib.request.Request(url, data=sql.encode("utf-8"))
    with urllib.request.urlopen(req, timeout=60) as r:
        return r.read().decode("utf-8")


def results_from_clickhouse(runs, url):
    streams = []
    for folder in run_folders(runs):
        try:
            with open(os.path.join(folder, "analytics-queue.state")) as f:
                streams.append((json.load(f)["stream"], os.path.basename(folder)))
        except (OSError, ValueError, KeyError):
            pass
    if not streams:
        return None, "no run of this sweep sent to a collector"
    run_of = dict(streams)
    names = ",".join("'" + s + "'" for s, _ in streams if all(c in "0123456789abcdef" for c in s))
    sql = ("SELECT line FROM geardash.events FINAL WHERE client = 'bot' AND name = 'level_result' "
           f"AND substring(id, 1, 16) IN ({names}) FORMAT JSONEachRow")
    rows = []
    for text in clickhouse(url, sql).splitlines():
        line = json.loads(json.loads(text)["line"])
        line["run"] = run_of.get(line.get("id", "")[:16], "")
        rows.append(line)
    copies = clickhouse(url, "SELECT count() - uniqExact(id) FROM geardash.events "
                             f"WHERE substring(id, 1, 16) IN ({names})").strip()
    return rows, f"{len(rows)} level results from ClickHouse ({copies} copies sent again dropped by id)"


# [SECTION] SVG helpers

PALETTE = ["#3b6fd8", "#e0712c", "#2e9e5b", "#c23b6e", "#8a5cd6", "#d4a514", "#1aa3b5", "#6b6b6b"]
SKILL_COLOURS = {0.0: "#e0712c", 0.5: "#d4a514", 1.0: "#2e9e5b"}


def esc(s):
    return html.escape(str(s), quote=True)


class Svg:
    def __init__(self, w, h):
        self.w, self.h, self.parts = w, h, []

    def add(self, s):
        self.parts.append(s)

    def rect(self, x, y, w, h, fill, title=None, extra=""):
        t = f"<title>{esc(title)}</title>" if title else ""
        self.add(f'<rect x="{x:.1f}" y="{y:.1f}" width="{max(w, 0):.1f}" height="{max(h, 0):.1f}" fill="{fill}" {extra}>{t}</rect>')

    def text(self, x, y, s, size=11, anchor="start", fill="#333", weight="normal"):
        self.add(f'<text x="{x:.1f}" y="{y:.1f}" font-size="{size}" text-anchor="{anchor}" fill="{fill}" '
                 f'font-weight="{weight}">{esc(s)}</text>')

    def line(self, x1, y1, x2, y2, stroke="#ccc", width=1, dash=""):
        d = f' stroke-dasharray="{dash}"' if dash else ""
        self.add(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{stroke}" stroke-width="{width}"{d}/>')

    def circle(self, x, y, r, fill, title=None, extra=""):
        t = f"<title>{esc(title)}</title>" if title else ""
        self.add(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="{fill}" {extra}>{t}</circle>')

    def legend(self, x, h, series):
        """A row of colour swatches and names along the bottom edge."""
        for name, colour, _ in series:
            self.rect(x, h - 12, 10, 10, colour)
            self.text(x + 14, h - 3, name, 10)
            x += 14 + 7 * len(name) + 16

    def render(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {self.w} {self.h}" width="{self.w}" '
                f'height="{self.h}" role="img">' + "".join(self.parts) + "</svg>")


def axis_max(v):
    if v <= 0:
        return 1
    for step in [1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000, 20000, 50000]:
        if v <= step * 5:
            return step * ((v + step - 1) // step) if step >= 1 else v
    return v


def bars(title_y, labels, series, w=760, h=260, ymax=None, fmt="{:.0f}", legend=None, yname=""):
    """Grouped vertical bars: series is a list of (name, colour, values)."""
    svg = Svg(w, h)
    left, right, top, bottom = 44, 10, 14, 34
    pw, ph = w - left - right, h - top - bottom
    top_value = ymax if ymax is not None else axis_max(max([v for _, _, vs in series for v in vs if v is not None] + [1]))
    for i in range(5):
        v = top_value * i / 4
        y = top + ph - ph * i / 4
        svg.line(left, y, left + pw, y, "#e6e6e6")
        svg.text(left - 4, y + 4, fmt.format(v), 10, "end", "#777")
    if yname:
        svg.text(4, top - 2, yname, 10, "start", "#777")
    n = max(len(labels), 1)
    group = pw / n
    bw = group * 0.8 / max(len(series), 1)
    for gi, label in enumerate(labels):
        x0 = left + gi * group + group * 0.1
        for si, (name, colour, values) in enumerate(series):
            v = values[gi]
            if v is None:
                continue
            bh = ph * min(v, top_value) / top_value
            svg.rect(x0 + si * bw, top + ph - bh, bw - 1, bh, colour, f"{label}, {name}: {fmt.format(v)}")
        svg.text(left + gi * group + group / 2, h - bottom + 14, label, 10, "middle", "#555")
    if legend:
        svg.legend(left, h, series)
    return svg.render()


def heatmap(rows, cols, cell, w=760, row_h=22):
    """A table of coloured cells: cell(r, c) -> (value 0..1 or None, text)."""
    left, top = 70, 20
    cw = (w - left - 10) / max(len(cols), 1)
    svg = Svg(w, top + row_h * len(rows) + 6)
    for ci, c in enumerate(cols):
        svg.text(left + ci * cw + cw / 2, 14, c, 10, "middle", "#555")
    for ri, r in enumerate(rows):
        y = top + ri * row_h
        svg.text(left - 6, y + row_h / 2 + 4, r, 10, "end", "#555")
        for ci, c in enumerate(cols):
            v, t = cell(ri, ci)
            if v is None:
                fill = "#f2f2f2"
            else:  # red (0) through yellow to green (1)
                red = int(220 - 170 * max(0, v - 0.5) * 2) if v > 0.5 else 220
                green = int(70 + 130 * min(1, v * 2))
                fill = f"rgb({red},{green},80)"
            svg.rect(left + ci * cw + 1, y + 1, cw - 2, row_h - 2, fill, t)
            svg.text(left + ci * cw + cw / 2, y + row_h / 2 + 4, t, 10, "middle", "#fff" if v is not None else "#999")
    return svg.render()


def strips(labels, groups, w=760, h=280):
    """Race margins per level: one dot per race (coloured by skill), a box from the quartiles, the median."""
    svg = Svg(w, h)
    left, right, top, bottom = 44, 10, 12, 30
    pw, ph = w - left - right, h - top - bottom
    values = [v for g in groups for v, _, _ in g]
    lim = max([abs(v) for v in values] + [1])
    lim = float(axis_max(int(lim + 0.999)))
    y_of = lambda v: top + ph / 2 - (ph / 2) * max(-lim, min(lim, v)) / lim
    for t in [-lim, -lim / 2, 0, lim / 2, lim]:
        svg.line(left, y_of(t), left + pw, y_of(t), "#999" if t == 0 else "#e6e6e6")
        svg.text(left - 4, y_of(t) + 4, f"{t:+.1f}" if t else "0", 10, "end", "#777")
    svg.text(left + 4, top + 10, "player ahead (s)", 10, "start", "#2e9e5b")
    svg.text(left + 4, top + ph - 4, "opponent ahead (s)", 10, "start", "#c23b6e")
    group = pw / max(len(labels), 1)
    for gi, (label, g) in enumerate(zip(labels, groups)):
        cx = left + gi * group + group / 2
        if len(g) >= 4:
            q = statistics.quantiles([v for v, _, _ in g], n=4)
            svg.rect(cx - group * 0.3, y_of(q[2]), group * 0.6, y_of(q[0]) - y_of(q[2]), "#dfe7f7",
                     f"{label}: quartiles {q[0]:+.2f} .. {q[2]:+.2f} s", 'stroke="#9fb3e0"')
            svg.line(cx - group * 0.3, y_of(q[1]), cx + group * 0.3, y_of(q[1]), "#3b6fd8", 2)
        for k, (v, skill, at_least) in enumerate(g):
            jitter = ((k * 37) % 19 - 9) / 9 * group * 0.28
            extra = 'fill-opacity="0.75"' + (' stroke="#333" stroke-width="0.6"' if at_least else "")
            svg.circle(cx + jitter, y_of(v), 2.2, SKILL_COLOURS.get(skill, "#777"),
                       f"{label}, skill {skill}: {v:+.2f} s" + (" or more" if at_least else ""), extra)
        svg.text(cx, h - bottom + 14, label, 10, "middle", "#555")
    return svg.render()


def lines_chart(labels, series, w=760, h=240, yname=""):
    svg = Svg(w, h)
    left, right, top, bottom = 50, 10, 14, 34
    pw, ph = w - left - right, h - top - bottom
    top_value = axis_max(int(max([v for _, _, vs in series for v in vs if v is not None] + [1]) + 0.999))
    for i in range(5):
        y = top + ph - ph * i / 4
        svg.line(left, y, left + pw, y, "#e6e6e6")
        v = top_value * i / 4
        svg.text(left - 4, y + 4, f"{v:.0f}" if v == int(v) else f"{v:.1f}", 10, "end", "#777")
    if yname:
        svg.text(4, top - 2, yname, 10, "start", "#777")
    n = max(len(labels) - 1, 1)
    x_of = lambda i: left + pw * i / n
    for i, label in enumerate(labels):
        svg.text(x_of(i), h - bottom + 14, label, 10, "middle", "#555")
    for name, colour, values in series:
        pts = [(x_of(i), top + ph - ph * v / top_value) for i, v in enumerate(values) if v is not None]
        if len(pts) > 1:
            svg.add('<polyline fill="none" stroke="%s" stroke-width="2" points="%s"/>' %
                    (colour, " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)))
        for (x, y), v in zip(pts, [v for v in values if v is not None]):
            svg.circle(x, y, 2.5, colour, f"{name}: {v:.0f}")
    svg.legend(left, h, series)
    return svg.render()


# [SECTION] level maps

PICKUP_COLOURS = {"NUTRITIVE": "#2e9e5b", "REDUCTIVE": "#d0393b"}


def level_map(dump, sx=12.0, sz=4.0):
    """Top down, the track running up the page (across: 12 px a unit, along: 4): platforms, pick-ups by kind,
    gates with their prices and parts, keys; above the track's end the cars on show, left to right as they stand,
    with their prices in keys."""
    xs, zs = [], []
    for p in dump.get("platforms", []):
        cx, _, cz = p["centre"]
        w, _, l = p["scale"]
        xs += [cx - w / 2, cx + w / 2]
        zs += [cz - l / 2, cz + l / 2]
    if not xs:
        return "<p>no layout</p>"
    cars = sorted(dump.get("carsOnShow", []), key=lambda c: c["position"][0])
    x0, x1 = min(xs) - 0.5, max(xs) + 0.5
    z0, z1 = min(zs), max(zs)
    top = 34 if cars else 4  # room for the cars' row
    w, h = (x1 - x0) * sx, (z1 - z0) * sz + top + 2
    svg = Svg(int(w) + 1, int(h) + 1)
    px = lambda x: (x - x0) * sx
    pz = lambda z: top + (z1 - z) * sz
    for p in dump.get("platforms", []):
        cx, _, cz = p["centre"]
        pw, _, pl = p["scale"]
        fill = "#d9dde3" if p.get("type") == "CLASSIC" else "#c3c8d1"
        svg.rect(px(cx - pw / 2), pz(cz + pl / 2), pw * sx, pl * sz, fill, f"{p.get('type')} platform",
                 'stroke="#b7bcc6" stroke-width="0.5"')
    for p in dump.get("pickups", []):
        x, _, z = p["position"]
        svg.circle(px(x), pz(z), 1.7, PICKUP_COLOURS.get(p.get("kind"), "#777"), f"{p.get('kind')} {p.get('value')}")
    for k in dump.get("keys", []):
        x, _, z = k["position"]
        cx, cy, r = px(x), pz(z), 4
        svg.add(f'<polygon points="{cx:.1f},{cy - r:.1f} {cx + r:.1f},{cy:.1f} {cx:.1f},{cy + r:.1f} {cx - r:.1f},{cy:.1f}" '
                f'fill="#f2b705" stroke="#8a6500" stroke-width="0.7"><title>key</title></polygon>')
    for g in dump.get("gates", []):
        gx, _, gz = g["position"]
        svg.rect(px(gx) - 10, pz(gz) - 7, 20, 14, "#3b6fd8",
                 f"gate {g.get('pieceType')} {g.get('brand')} {g.get('quality')}: {g.get('priceText')} "
                 f"for {g.get('valueText')}", 'rx="2" fill-opacity="0.9"')
        svg.text(px(gx), pz(gz) - 0.5, str(g.get("priceText", "")).lstrip("$"), 7, "middle", "#fff", "bold")
        svg.text(px(gx), pz(gz) + 5.5, g.get("pieceType", "")[:4].lower(), 5.5, "middle", "#dfe7f7")
    if cars:
        slot = w / len(cars)
        for i, c in enumerate(cars):
            cx = slot * (i + 0.5)
            svg.rect(cx - 7, 14, 14, 18, "#8a5cd6",
                     f"stand {c.get('stand')}: {c.get('model')} (tier {c.get('tier')}), power {c.get('powerText')}, "
                     f"{str(c.get('priceText', '')).replace(chr(10), ' ')}", 'rx="2"')
            svg.text(cx, 10, "free" if c.get("price", 0) == 0 else f"{c.get('price')} keys", 7, "middle", "#5b3a9e")
    return svg.render()


# [SECTION] the page

def level_label(i):
    return f"L{i + 1}"


def render(opts):
    rows, source = (None, "")
    if opts.clickhouse:
        try:
            rows, source = results_from_clickhouse(opts.runs, opts.clickhouse)
        except OSError as e:
            print(f"report: ClickHouse at {opts.clickhouse} cannot be read ({e}); using the files", file=sys.stderr)
    if rows is None:
        rows, source = results_from_files(opts.runs)
    grid = [r for r in rows if r.get("startLevel", -1) >= 0]
    careers = [r for r in rows if r.get("startLevel", -1) < 0]
    dumps = []
    levels_dir = os.path.join(opts.runs, "levels")
    if os.path.isdir(levels_dir):
        for name in sorted(os.listdir(levels_dir)):
            with open(os.path.join(levels_dir, name)) as f:
                dumps.append(json.load(f))
    # Past the authored levels the game plays them again; the charts keep to the authored ones.
    n_levels = len(dumps) or (max(r["level"] for r in rows) + 1 if rows else 0)
    beyond = sum(1 for r in rows if r["level"] >= n_levels)
    rows = [r for r in rows if r["level"] < n_levels]
    grid = [r for r in grid if r["level"] < n_levels]
    careers = [r for r in careers if r["level"] < n_levels]
    labels = [level_label(i) for i in range(n_levels)]
    sections = []

    # The funnel: careers that reached each level (played it at least once).
    sessions = {}
    for r in careers:
        sessions.setdefault(r["run"], set()).add(r["level"])
    by_skill = {s: [sum(1 for run, lv in sessions.items() if f"skill{s}-" in run and i in lv) for i in range(n_levels)]
                for s in SKILLS}
    sections.append(("Level funnel",
                     f"How many of the {len(sessions)} careers (one per skill and seed, from the first level, "
                     f"{3 * n_levels} plays each) reach each authored level ({beyond} plays went on past the "
                     "last one and are left out of every chart).",
                     bars(0, labels, [(f"skill {s}", SKILL_COLOURS[s], by_skill[s]) for s in SKILLS], legend=True,
                          yname="careers")))

    # Win rate by level and skill (the grid: one play of each level).
    def cell(ri, ci):
        skill = SKILLS[ri]
        plays = [r for r in grid if r["level"] == ci and r.get("skill") == skill and r["outcome"] != "restarted"]
        if not plays:
            return None, "-"
        won = sum(1 for r in plays if r["outcome"] == "won") / len(plays)
        return won, f"{won * 100:.0f}%"
    sections.append(("Win rate by level and skill",
                     "Share of races won, one play of each level per skill x frame rate x seed "
                     f"({len(grid)} level results).",
                     heatmap([f"skill {s}" for s in SKILLS], labels, cell)))

    # Win rate by frame rate (the same play should not depend on the screen).
    fps_seen = sorted({r.get("fps") for r in grid if r.get("fps")})
    series = []
    for k, f in enumerate(fps_seen):
        vals = []
        for i in range(n_levels):
            plays = [r for r in grid if r["level"] == i and r.get("fps") == f and r["outcome"] != "restarted"]
            vals.append(100 * sum(r["outcome"] == "won" for r in plays) / len(plays) if plays else None)
        series.append((f"{f} fps", PALETTE[k % len(PALETTE)], vals))
    sections.append(("Win rate by frame rate", "All skills together; bars of one level should stand level.",
                     bars(0, labels, series, ymax=100, legend=True, yname="% won")))

    # Race margin spread.
    groups = [[(r["margin"], r.get("skill"), r.get("marginAtLeast")) for r in grid
               if r["level"] == i and r.get("margin") is not None] for i in range(n_levels)]
    sections.append(("Race margin",
                     "Seconds between the two cars at the finish line, per race; box: the middle half, line: the "
                     "median; dots by skill (orange 0, yellow 0.5, green 1); a ringed dot is a lower bound (the "
                     "other car had not arrived when the race stopped).",
                     strips(labels, groups)))

    # Money and keys across levels (careers: the record at each level's first win).
    def first_wins(field):
        out = {}
        for s in SKILLS:
            vals = []
            for i in range(n_levels):
                v = [r[field] for r in careers if r.get("skill") == s and r["level"] == i and r["outcome"] == "won"]
                vals.append(statistics.median(v) if v else None)
            out[s] = vals
        return out
    money, keys = first_wins("money"), first_wins("keys")
    sections.append(("Money across levels", "The player's money when each level is won (median over the careers).",
                     lines_chart(labels, [(f"skill {s}", SKILL_COLOURS[s], money[s]) for s in SKILLS],
                                 yname="money")))
    sections.append(("Keys across levels", "The player's keys when each level is won (median over the careers).",
                     lines_chart(labels, [(f"skill {s}", SKILL_COLOURS[s], keys[s]) for s in SKILLS],
                                 yname="keys")))

    # Parts bought by kind.
    counts = {s: {k: 0 for k in PART_KINDS} for s in SKILLS}
    raced = {s: 0 for s in SKILLS}
    for r in grid:
        if r["outcome"] == "restarted":
            continue
        raced[r.get("skill")] = raced.get(r.get("skill"), 0) + 1
        for k in r.get("bought", []):
            counts.setdefault(r.get("skill"), {}).setdefault(k, 0)
            counts[r.get("skill")][k] += 1
    series = [(f"skill {s}", SKILL_COLOURS[s], [counts[s][k] / raced[s] if raced[s] else 0 for k in PART_KINDS])
              for s in SKILLS]
    sections.append(("Parts bought", "Gates of each part kind bought per level played.",
                     bars(0, [k.lower() for k in PART_KINDS], series, fmt="{:.2f}", legend=True,
                          yname="per level")))

    # Where restarts happen (too many refused gates).
    series = []
    for s in SKILLS:
        vals = []
        for i in range(n_levels):
            ends = [r for r in rows if r.get("skill") == s and r["level"] == i]
            plays = sum(1 for r in ends if r["outcome"] != "restarted")
            vals.append(sum(1 for r in ends if r["outcome"] == "restarted") / plays if plays else 0)
        series.append((f"skill {s}", SKILL_COLOURS[s], vals))
    sections.append(("Where restarts happen",
                     "Restarts (the fourth refused gate) per play of each level, careers and grid together.",
                     bars(0, labels, series, fmt="{:.2f}", legend=True, yname="per play")))

    maps = "".join(
        f'<figure><figcaption>{level_label(d["level"]["index"])} · {esc(d["level"].get("length", ""))} · '
        f'{esc(d["level"].get("difficulty", ""))}<br><small>{d["totals"].get("pickups", 0)} pick-ups, '
        f'{d["totals"].get("gates", 0)} gates, {d["totals"].get("keys", 0)} keys</small></figcaption>'
        f'{level_map(d)}</figure>' for d in dumps)
    body = "".join(f"<section><h2>{esc(t)}</h2><p>{esc(p)}</p>{svg}</section>" for t, p, svg in sections)
    page = f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Gear Dash balance report</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body {{ font: 14px/1.4 system-ui, sans-serif; margin: 24px auto; max-width: 800px; color: #222; padding: 0 12px; }}
h1 {{ font-size: 22px; }} h2 {{ font-size: 17px; margin: 28px 0 4px; }} p {{ margin: 0 0 8px; color: #555; }}
svg {{ max-width: 100%; height: auto; }}
.maps {{ display: flex; flex-wrap: wrap; gap: 10px; align-items: flex-end; }}
figure {{ margin: 0; text-align: center; font-size: 11px; }} figcaption {{ margin-bottom: 4px; }}
.key span {{ display: inline-block; width: 10px; height: 10px; margin: 0 4px 0 12px; vertical-align: -1px; }}
</style></head><body>
<h1>Gear Dash balance report</h1>
<p>The bot at skills {", ".join(map(str, SKILLS))}; frame rates {", ".join(f"{f}" for f in fps_seen) or "60"} fps;
seeds {SEEDS[0]}..{SEEDS[-1]}. Read: {esc(source)}.</p>
{body}
<section><h2>Level maps</h2>
<p>Top down, the track running up the page, as the generator lays each authored level out.</p>
<p class="key"><span style="background:#2e9e5b;border-radius:5px"></span>money
<span style="background:#d0393b;border-radius:5px"></span>reductive pick-up
<span style="background:#3b6fd8"></span>gate (price, part)
<span style="background:#f2b705"></span>key
<span style="background:#8a5cd6"></span>car on show (price)</p>
<div class="maps">{maps}</div></section>
</body></html>
"""
    os.makedirs(os.path.dirname(os.path.abspath(opts.out)), exist_ok=True)
    with open(opts.out, "w", encoding="utf-8") as f:
        f.write(page)
    print(f"report: {opts.out} ({len(page) // 1024} KB; {source})")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    s = sub.add_parser("sweep")
    s.add_argument("--geardash", required=True)
    s.add_argument("--out", required=True)
    s.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    s.add_argument("--analytics", default="")
    r = sub.add_parser("render")
    r.add_argument("--runs", required=True)
    r.add_argument("--out", required=True)
    r.add_argument("--clickhouse", default="")
    opts = ap.parse_args()
    return sweep(opts) if opts.command == "sweep" else render(opts)


if __name__ == "__main__":
    sys.exit(main())
