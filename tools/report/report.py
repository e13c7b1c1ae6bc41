#!/usr/bin/env python3
"""The balance report: a sweep of bot runs, read back as events, drawn as one self-contained HTML page.

  report.py sweep  --geardash build/live-release/geardash --out build/report [--jobs 4] [--analytics URL]
  report.py render --runs build/report --out build/report/report.html [--clickhouse http://127.0.0.1:18123/]

The sweep plays every authored level (--level N, one play) as the bot's human player model at three skills, at 30,
60 and 120 frames per second, with 5 seeds; and one career per skill and seed at 60 fps (from the first level, 3
plays per authored level), for the funnel and the money and keys carried from level to level. The skill axis is the
human profile: skill 1 is "expert", 0.5 "median", 0 "careless" (--bot-profile; PROFILES below). Each run has a data folder of its own;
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
# The report's skill axis, played by the human player model: each skill is one of the bot's named profiles.
PROFILES = {0.0: "careless", 0.5: "median", 1.0: "expert"}
SKILL_OF_PROFILE = {p: s for s, p in PROFILES.items()}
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
                    flags = ["--level", str(level), "--levels", "1", "--bot-profile", PROFILES[skill],
                             "--seed", str(seed)]
                    flags += ["--fps", str(fps)] if fps_flag else []
                    jobs.append((opts.geardash, os.path.join(opts.out, "runs", name), flags + extra))
    for skill in SKILLS:
        for seed in SEEDS:
            name = f"career-skill{skill}-seed{seed}"
            flags = ["--levels", str(3 * levels), "--bot-profile", PROFILES[skill], "--seed", str(seed)]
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


def plays_from_lines(lines, run):
    """The level results of one run's lines (in the order written), each with what its play's "game" lines say:
    the money on offer and collected, the gates offered and bought, the car chosen, the durations, the versions."""
    rows, play = [], {}
    for line in lines:
        client, name = line.get("client"), line.get("name")
        if client == "game":
            if name == "run_start":
                play = {"moneyAvailable": line.get("moneyAvailable", 0), "collected": 0, "gateLines": []}
            elif name == "money_earned" and line.get("origin") == "pickup":
                play["collected"] = play.get("collected", 0) + line.get("amount", 0)
            elif name == "gate":
                play.setdefault("gateLines", []).append(line)
            elif name == "run_end":
                play["runDuration"] = line.get("duration")
            elif name == "car_chosen":
                play["car"] = line.get("car")
            elif name == "race_result":
                play["raceDuration"] = line.get("duration")
                play["lateShiftCost"] = line.get("lateShiftCost")
        elif client == "bot" and name == "level_result":
            row = dict(line, run=run, **play)
            # A human profile's row carries the profile's own look-ahead skill; the axis is the profile.
            if row.get("profile") in SKILL_OF_PROFILE:
                row["skill"] = SKILL_OF_PROFILE[row["profile"]]
            row.setdefault("app", "")
            row.setdefault("content", "")
            rows.append(row)
            play = {}
    return rows


def results_from_files(runs):
    rows = []
    for folder in run_folders(runs):
        path = os.path.join(folder, "analytics.jsonl")
        if not os.path.exists(path):
            continue
        lines = []
        with open(path, encoding="utf-8", errors="replace") as f:
            for text in f:
                try:
                    lines.append(json.loads(text))
                except ValueError:
                    continue  # a torn last line
        rows += plays_from_lines(lines, os.path.basename(folder))
    return rows, f"{len(rows)} level results from the runs' analytics.jsonl files"


def clickhouse(url, sql):
    req = urllib.request.Request(url, data=sql.encode("utf-8"))
    with urllib.request.urlopen(req, timeout=60) as r:
        return r.read().decode("utf-8")


def sweep_streams(runs):
    streams = []
    for folder in run_folders(runs):
        try:
            with open(os.path.join(folder, "analytics-queue.state")) as f:
                stream = json.load(f)["stream"]
        except (OSError, ValueError, KeyError, TypeError):
            continue
        if isinstance(stream, str) and len(stream) == 16 and all(c in "0123456789abcdef" for c in stream):
            streams.append((stream, os.path.basename(folder)))
    return streams


def results_from_clickhouse(runs, url):
    streams = sweep_streams(runs)
    if not streams:
        return None, "no run of this sweep sent to a collector"
    run_of = dict(streams)
    names = ",".join("'" + s + "'" for s, _ in streams)
    sql = ("SELECT line FROM geardash.events FINAL WHERE source = 'bot' AND client IN ('bot', 'game') "
           f"AND substring(id, 1, 16) IN ({names}) ORDER BY substring(id, 1, 16), stream_seq FORMAT JSONEachRow")
    by_run = {}
    for text in clickhouse(url, sql).splitlines():
        line = json.loads(json.loads(text)["line"])
        by_run.setdefault(run_of.get(line.get("id", "")[:16], ""), []).append(line)
    rows = []
    for run, lines in sorted(by_run.items()):
        rows += plays_from_lines(lines, run)
    copies = clickhouse(url, "SELECT count() - uniqExact(id) FROM geardash.events "
                             f"WHERE substring(id, 1, 16) IN ({names})").strip()
    return rows, f"{len(rows)} level results from ClickHouse ({copies} copies sent again dropped by id)"


def players_funnel(url):
    """Players (streams) who started each level, from the store's player rows; None when it cannot be read."""
    try:
        text = clickhouse(url, "SELECT level_number, uniqExact(substring(id, 1, 16)) FROM geardash.events FINAL "
                               "WHERE source = 'player' AND client = 'progression' AND name = 'level_start' "
                               "GROUP BY level_number ORDER BY level_number FORMAT TSV")
    except OSError:
        return None
    return [(int(a), int(b)) for a, b in (l.split("\t") for l in text.splitlines() if l.strip())]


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


def heatmap(rows, cols, cell, w=760, row_h=30):
    """A table of coloured cells: cell(r, c) -> (value 0..1 or None, text[, small text under it])."""
    left, top = 70, 20
    cw = (w - left - 10) / max(len(cols), 1)
    svg = Svg(w, top + row_h * len(rows) + 6)
    for ci, c in enumerate(cols):
        svg.text(left + ci * cw + cw / 2, 14, c, 10, "middle", "#555")
    for ri, r in enumerate(rows):
        y = top + ri * row_h
        svg.text(left - 6, y + row_h / 2 + 4, r, 10, "end", "#555")
        for ci, c in enumerate(cols):
            v, t, *sub = cell(ri, ci)
            if v is None:
                fill = "#f2f2f2"
            else:  # red (0) through yellow to green (1)
                red = int(220 - 170 * max(0, v - 0.5) * 2) if v > 0.5 else 220
                green = int(70 + 130 * min(1, v * 2))
                fill = f"rgb({red},{green},80)"
            tip = t + (f" ({sub[0]})" if sub and sub[0] else "")
            svg.rect(left + ci * cw + 1, y + 1, cw - 2, row_h - 2, fill, tip)
            colour = "#fff" if v is not None else "#999"
            if sub and sub[0]:
                svg.text(left + ci * cw + cw / 2, y + row_h / 2 + 1, t, 10, "middle", colour)
                svg.text(left + ci * cw + cw / 2, y + row_h - 4, sub[0], 7, "middle", colour)
            else:
                svg.text(left + ci * cw + cw / 2, y + row_h / 2 + 4, t, 10, "middle", colour)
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


def lines_chart(labels, series, w=760, h=240, yname="", whole=False):
    """Lines across the levels; `whole`: the values are counts, so every tick is a whole number."""
    svg = Svg(w, h)
    left, right, top, bottom = 50, 10, 14, 34
    pw, ph = w - left - right, h - top - bottom
    top_value = axis_max(int(max([v for _, _, vs in series for v in vs if v is not None] + [1]) + 0.999))
    if whole:
        top_value = 4 * max(1, -(-int(top_value) // 4))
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


# [SECTION] targets and findings

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TARGETS = os.path.join(ROOT, "tools", "content", "balance-targets.json")
SKILL_NAMES = {1.0: "full skill (expert)", 0.5: "skill 0.5 (median)", 0.0: "skill 0 (careless)"}


class TargetsError(Exception):
    pass


def load_targets(path):
    """The designer's target curve (tools/content/balance-targets.json, docs/analytics.md): per skill, anchor points
    [level number, win %] joined by straight lines, and the limits the findings use."""
    try:
        with open(path, encoding="utf-8") as f:
            t = json.load(f)
    except (OSError, ValueError) as e:
        raise TargetsError(f"{path}: cannot be read ({e})")
    if not isinstance(t, dict) or not isinstance(t.get("winRate"), dict):
        raise TargetsError(f"{path}: needs an object with \"winRate\": {{\"1.0\": [[level, percent], ...], ...}}")
    curves = {}
    for skill, points in t["winRate"].items():
        try:
            key = float(skill)
            pts = sorted((int(l), float(v)) for l, v in points)
        except (TypeError, ValueError):
            raise TargetsError(f"{path}: winRate.{skill} must be a list of [level number, percent] pairs")
        if not pts or any(not 0 <= v <= 100 for _, v in pts):
            raise TargetsError(f"{path}: winRate.{skill} needs at least one point, each percent from 0 to 100")
        curves[key] = pts
    limits = {"tolerance": 15, "fpsSpread": 10, "moneyShare": 0.75, "moneyShareBelow": 0.25, "minSample": 10}
    for k in limits:
        if k in t:
            if not isinstance(t[k], (int, float)) or isinstance(t[k], bool) or t[k] < 0:
                raise TargetsError(f"{path}: \"{k}\" must be a number of 0 or more")
            limits[k] = t[k]
    return {"curves": curves, **limits}


def target_for(targets, skill, number):
    """The target win % of level `number` (1 first) at `skill`; None without a curve for the skill."""
    pts = targets["curves"].get(skill)
    if not pts:
        return None
    if number <= pts[0][0]:
        return pts[0][1]
    for (l0, v0), (l1, v1) in zip(pts, pts[1:]):
        if number <= l1:
            return v0 + (v1 - v0) * (number - l0) / (l1 - l0)
    return pts[-1][1]


def win(plays):
    raced = [r for r in plays if r["outcome"] != "restarted"]
    return (100 * sum(r["outcome"] == "won" for r in raced) / len(raced), len(raced)) if raced else (None, 0)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def summarise(grid, n_levels, targets):
    """One row per level x skill x frame rate: the figures the CSV holds and the findings read."""
    out = []
    for level in range(n_levels):
        for skill in SKILLS:
            for fps in sorted({r.get("fps") for r in grid}):
                plays = [r for r in grid if r["level"] == level and r.get("skill") == skill and r.get("fps") == fps]
                if not plays:
                    continue
                won, n = win(plays)
                raced = [r for r in plays if r["outcome"] != "restarted"]
                out.append({
                    "level": level + 1, "skill": skill, "fps": fps, "plays": n,
                    "won": sum(r["outcome"] == "won" for r in raced),
                    "win_percent": None if won is None else round(won, 1),
                    "target_percent": target_for(targets, skill, level + 1),
                    "money_available": median([r.get("moneyAvailable") for r in raced]),
                    "money_collected": median([r.get("collected") for r in raced]),
                    "gates_offered": round(statistics.mean([r.get("gates", 0) for r in raced]), 2) if raced else None,
                    "gates_bought": round(statistics.mean([len(r.get("bought", [])) for r in raced]), 2) if raced else None,
                    "run_seconds": median([r.get("runDuration") for r in raced]),
                    "race_seconds": median([r.get("raceDuration") for r in raced]),
                    "app": ";".join(sorted({r.get("app", "") for r in plays})),
                    "content": ";".join(sorted({r.get("content", "") for r in plays})),
                })
    return out


CSV_FIELDS = ["level", "skill", "fps", "plays", "won", "win_percent", "target_percent", "money_available",
              "money_collected", "gates_offered", "gates_bought", "run_seconds", "race_seconds", "app", "content"]


def write_csv(path, summary):
    import csv
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=CSV_FIELDS)
        w.writeheader()
        for row in summary:
            w.writerow({k: ("" if row.get(k) is None else row.get(k)) for k in CSV_FIELDS})


def read_csv(path):
    """A previous report's CSV, or None when there is none or it is not one of ours."""
    import csv
    try:
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
    except OSError:
        return None
    if not rows or any(k not in rows[0] for k in ("level", "skill", "fps", "plays", "won")):
        return None
    out = []
    for r in rows:
        try:
            out.append({"level": int(r["level"]), "skill": float(r["skill"]), "fps": int(r["fps"]),
                        "plays": int(r["plays"]), "won": int(r["won"]), "app": r.get("app", ""),
                        "content": r.get("content", "")})
        except (TypeError, ValueError):
            continue
    return out


def rate(rows, **match):
    """Win % over the summary rows that match, weighted by plays; None without plays."""
    sel = [r for r in rows if all(r.get(k) == v for k, v in match.items())]
    plays = sum(r["plays"] for r in sel)
    return (100 * sum(r["won"] for r in sel) / plays, plays) if plays else (None, 0)


def findings(summary, grid, n_levels, targets):
    """What a designer should look at first: (severity, text), the worst first. Severity 2: off the target or
    unfair; 1: worth a look."""
    out = []
    tol, spread = targets["tolerance"], targets["fpsSpread"]
    for level in range(1, n_levels + 1):
        for skill in sorted(targets["curves"], reverse=True):
            won, n = rate(summary, level=level, skill=skill)
            goal = target_for(targets, skill, level)
            if won is None or goal is None:
                continue
            if abs(won - goal) > tol:
                out.append((2, abs(won - goal), f"level {level}: won {won:.0f} % at {SKILL_NAMES.get(skill, skill)}; "
                                                f"target {goal:.0f} % (n={n})"))
        fps_seen = sorted({r["fps"] for r in summary})
        if len(fps_seen) >= 2:
            lo, hi = fps_seen[0], fps_seen[-1]
            a, na = rate(summary, level=level, fps=lo)
            b, nb = rate(summary, level=level, fps=hi)
            if a is not None and b is not None and abs(a - b) > spread:
                out.append((2, abs(a - b), f"level {level}: won {a:.0f} % at {lo} fps and {b:.0f} % at {hi} fps "
                                          f"({abs(a - b):.0f} points apart; fair is within {spread:.0f}; "
                                          f"n={na}, {nb})"))
        raced = [r for r in grid if r["level"] == level - 1 and r["outcome"] != "restarted" and r.get("moneyAvailable")]
        if raced:
            share = statistics.median([r.get("collected", 0) / r["moneyAvailable"] for r in raced])
            if share < targets["moneyShare"] - targets["moneyShareBelow"]:
                got = median([r.get("collected", 0) for r in raced])
                offered = median([r["moneyAvailable"] for r in raced])
                out.append((1, (targets["moneyShare"] - share) * 100,
                            f"level {level}: the bot collects {share * 100:.0f} % of the money on offer (median "
                            f"{got:.0f} of {offered:.0f}); the tuning assumes {targets['moneyShare'] * 100:.0f} %"))
    # The low-skill cliff: from which level on a skill wins nothing.
    for skill in SKILLS[:-1]:
        rates = [rate(summary, level=l, skill=skill)[0] for l in range(1, n_levels + 1)]
        cliff = None
        for i in range(len(rates) - 1, -1, -1):
            if rates[i] is None or rates[i] > 0:
                break
            cliff = i + 1
        if cliff is not None and cliff < n_levels:
            out.append((2, 50, f"{SKILL_NAMES.get(skill, skill)} wins 0 % from level {cliff} on"))
    # Gates: more skill should buy at least as much.
    per = {}
    for skill in SKILLS:
        raced = [r for r in grid if r.get("skill") == skill and r["outcome"] != "restarted"]
        if raced:
            per[skill] = (statistics.mean(len(r.get("bought", [])) for r in raced),
                          statistics.mean(r.get("gates", 0) for r in raced))
    if 0.0 in per and 1.0 in per and per[1.0][0] < per[0.0][0]:
        out.append((1, 10, f"full skill buys fewer gates than skill 0 ({per[1.0][0]:.2f} vs {per[0.0][0]:.2f} a "
                           f"play, of {per[1.0][1]:.1f} offered)"))
    small = [r for r in summary if r["plays"] < targets["minSample"]]
    if small:
        out.append((1, 0, f"{len(small)} of {len(summary)} level x skill x frame-rate cells have fewer than "
                          f"{targets['minSample']:.0f} races: read them as hints"))
    out.sort(key=lambda f: (-f[0], -f[1]))
    return [(sev, text) for sev, _, text in out]


# [SECTION] the page

def level_label(i):
    return f"L{i + 1}"


def section_funnel(careers, n_levels, labels, beyond):
    sessions = {}
    for r in careers:
        sessions.setdefault(r["run"], set()).add(r["level"])
    by_skill = {s: [sum(1 for run, lv in sessions.items() if f"skill{s}-" in run and i in lv) for i in range(n_levels)]
                for s in SKILLS}
    return ("Level funnel",
            f"How many of the {len(sessions)} careers (one per skill and seed, from the first level, "
            f"{3 * n_levels} plays each) reach each authored level ({beyond} plays went on past the "
            "last one and are left out of every chart).",
            bars(0, labels, [(f"skill {s}", SKILL_COLOURS[s], by_skill[s]) for s in SKILLS], legend=True,
                 yname="careers"))


def section_win_rates(summary, labels, targets):
    def cell(ri, ci):
        won, n = rate(summary, level=ci + 1, skill=SKILLS[ri])
        if won is None:
            return None, "-", ""
        goal = target_for(targets, SKILLS[ri], ci + 1)
        return won / 100, f"{won:.0f}%", f"n{n}" + (f" · {goal:.0f}" if goal is not None else "")
    return ("Win rate by level and skill",
            "Share of races won, one play of each level per skill x frame rate x seed; under each: the races "
            "(n) and the target.",
            heatmap([f"skill {s}" for s in SKILLS], labels, cell))


def section_fps(summary, labels, n_levels):
    fps_seen = sorted({r["fps"] for r in summary})
    series = [(f"{f} fps", PALETTE[k % len(PALETTE)], [rate(summary, level=i + 1, fps=f)[0] for i in range(n_levels)])
              for k, f in enumerate(fps_seen)]
    return ("Win rate by frame rate", "All skills together; bars of one level should stand level.",
            bars(0, labels, series, ymax=100, legend=True, yname="% won")), fps_seen


def section_money_offered(grid, labels, n_levels):
    offered, got = [], []
    for i in range(n_levels):
        raced = [r for r in grid if r["level"] == i and r["outcome"] != "restarted"]
        offered.append(median([r.get("moneyAvailable") for r in raced]))
        got.append(median([r.get("collected") for r in raced]))
    return ("Money collected and on offer",
            "Per level, the median over every play of the money its pick-ups add up to and the money the bot took.",
            bars(0, labels, [("on offer", "#c3c8d1", offered), ("collected", "#2e9e5b", got)], legend=True,
                 yname="money"))


def section_gates(grid, n_levels, labels):
    takes = {}
    for r in grid:
        if r["outcome"] == "restarted":
            continue
        for k, g in enumerate(r.get("gateLines", [])):
            t = takes.setdefault((r["level"], k), [0, 0, g.get("part", ""), g.get("price", 0)])
            t[0] += g.get("action") == "bought"
            t[1] += 1
    width = max([k + 1 for _, k in takes] + [1])

    def cell(ri, ci):
        t = takes.get((ri, ci))
        if not t:
            return None, "", ""
        return t[0] / t[1], f"{100 * t[0] / t[1]:.0f}%", f"{t[2][:5].lower()} {t[3]:.0f}"
    return ("Gate take rates",
            "Each gate of each level, in the order the run meets them: the share of plays that bought it, under it "
            "its part and price.",
            heatmap(labels, [f"g{k + 1}" for k in range(width)], cell, row_h=26))


def section_cars(grid, n_levels):
    rows = []
    for i in range(n_levels):
        cars = [r.get("car") for r in grid if r["level"] == i and r["outcome"] != "restarted" and r.get("car") is not None]
        if not cars:
            continue
        shares = ", ".join(f"car {c}: {100 * cars.count(c) / len(cars):.0f} %" for c in sorted(set(cars)))
        rows.append(f"<tr><td>{level_label(i)}</td><td>{esc(shares)}</td><td>{len(cars)}</td></tr>")
    table = ("<table><tr><th>level</th><th>car chosen (share of plays)</th><th>n</th></tr>" + "".join(rows) +
             "</table>") if rows else "<p>No car choices in these runs.</p>"
    return ("Car choice", "Which ring the bot completed on each level (car ids as the level record numbers them).",
            table)


def section_durations(grid, labels, n_levels):
    run_s, race_s = [], []
    for i in range(n_levels):
        raced = [r for r in grid if r["level"] == i and r["outcome"] != "restarted"]
        run_s.append(median([r.get("runDuration") for r in raced]))
        race_s.append(median([r.get("raceDuration") for r in raced]))
    return ("Durations", "Median seconds of the run (start to the end of the track) and of the race (start signal "
                         "to the player's car at the line).",
            bars(0, labels, [("run", "#3b6fd8", run_s), ("race", "#e0712c", race_s)], fmt="{:.0f}", legend=True,
                 yname="s"))


def section_compare(summary, previous, n_levels):
    if previous is None:
        return ("Against the previous report", "No previous report to compare with (its CSV is read from beside "
                                               "this page, or from --previous).", "")
    before_app = ";".join(sorted({r["app"] for r in previous})) or "?"
    before_content = ";".join(sorted({r["content"] for r in previous})) or "?"
    rows = []
    for level in range(1, n_levels + 1):
        now, n = rate(summary, level=level, skill=1.0)
        was, m = rate(previous, level=level, skill=1.0)
        a, _ = rate(summary, level=level, skill=0.5)
        b, _ = rate(previous, level=level, skill=0.5)
        f = lambda v: "-" if v is None else f"{v:.0f} %"
        d = lambda x, y: "" if x is None or y is None else f"{x - y:+.0f}"
        rows.append(f"<tr><td>L{level}</td><td>{f(was)}</td><td>{f(now)}</td><td>{d(now, was)}</td>"
                    f"<td>{f(b)}</td><td>{f(a)}</td><td>{d(a, b)}</td></tr>")
    return ("Against the previous report",
            f"Win rates before (build {before_app}, content {before_content}) and now.",
            "<table><tr><th>level</th><th>full skill before</th><th>now</th><th>change</th><th>skill 0.5 before</th>"
            "<th>now</th><th>change</th></tr>" + "".join(rows) + "</table>")


def section_players(url):
    funnel = players_funnel(url) if url else None
    if not funnel:
        why = "no player rows in the store" if url else "the report was not given a store (--clickhouse)"
        return ("Players' funnel", f"Players who started each level, from the store's player rows: {why}.", "")
    labels = [f"L{n}" for n, _ in funnel]
    return ("Players' funnel", "Players (install streams) who started each level, from the store's player rows "
                               "(source = 'player').",
            bars(0, labels, [("players", "#3b6fd8", [p for _, p in funnel])], yname="players"))


def read_runs(opts):
    rows, source = (None, "")
    if opts.clickhouse:
        try:
            rows, source = results_from_clickhouse(opts.runs, opts.clickhouse)
        except OSError as e:
            print(f"report: ClickHouse at {opts.clickhouse} cannot be read ({e}); using the files", file=sys.stderr)
    if rows is None:
        rows, source = results_from_files(opts.runs)
    dumps = []
    levels_dir = os.path.join(opts.runs, "levels")
    if os.path.isdir(levels_dir):
        for name in sorted(os.listdir(levels_dir)):
            with open(os.path.join(levels_dir, name)) as f:
                dumps.append(json.load(f))
    return rows, source, dumps


def render(opts):
    try:
        targets = load_targets(opts.targets)
    except TargetsError as e:
        print(f"report: {e}", file=sys.stderr)
        return 2
    csv_path = os.path.splitext(opts.out)[0] + ".csv"
    previous = read_csv(opts.previous or csv_path)
    rows, source, dumps = read_runs(opts)
    # Past the authored levels the game plays them again; the charts keep to the authored ones.
    n_levels = len(dumps) or (max(r["level"] for r in rows) + 1 if rows else 0)
    beyond = sum(1 for r in rows if r["level"] >= n_levels)
    rows = [r for r in rows if r["level"] < n_levels]
    grid = [r for r in rows if r.get("startLevel", -1) >= 0]
    careers = [r for r in rows if r.get("startLevel", -1) < 0]
    labels = [level_label(i) for i in range(n_levels)]
    summary = summarise(grid, n_levels, targets)
    found = findings(summary, grid, n_levels, targets)

    fps_section, fps_seen = section_fps(summary, labels, n_levels)
    money, keys = first_wins(careers, n_levels, "money"), first_wins(careers, n_levels, "keys")
    sections = [
        section_win_rates(summary, labels, targets),
        fps_section,
        section_money_offered(grid, labels, n_levels),
        section_gates(grid, n_levels, labels),
        section_parts(grid),
        section_cars(grid, n_levels),
        section_durations(grid, labels, n_levels),
        section_margins(grid, labels, n_levels),
        section_funnel(careers, n_levels, labels, beyond),
        section_players(opts.clickhouse),
        ("Money across levels", "The player's money when each level is won (median over the careers).",
         lines_chart(labels, [(f"skill {s}", SKILL_COLOURS[s], money[s]) for s in SKILLS], yname="money")),
        ("Keys across levels", "The player's keys when each level is won (median over the careers).",
         lines_chart(labels, [(f"skill {s}", SKILL_COLOURS[s], keys[s]) for s in SKILLS], yname="keys",
                     whole=True)),
        section_restarts(rows, labels, n_levels),
        section_compare(summary, previous, n_levels),
    ]
    apps = sorted({r.get("app") or "?" for r in rows})
    contents = sorted({r.get("content") or "?" for r in rows})
    page = page_html(sections, found, dumps, fps_seen, source, apps, contents, len(grid))
    os.makedirs(os.path.dirname(os.path.abspath(opts.out)), exist_ok=True)
    with open(opts.out, "w", encoding="utf-8") as f:
        f.write(page)
    write_csv(csv_path, summary)
    print(f"report: {opts.out} and {os.path.basename(csv_path)} ({len(page) // 1024} KB; {source}; "
          f"{len(found)} findings)")
    return 0


def first_wins(careers, n_levels, field):
    """Per skill, the career record's `field` when each level is first won (median over the careers)."""
    out = {}
    for s in SKILLS:
        vals = []
        for i in range(n_levels):
            v = [r[field] for r in careers if r.get("skill") == s and r["level"] == i and r["outcome"] == "won"]
            vals.append(statistics.median(v) if v else None)
        out[s] = vals
    return out


def section_margins(grid, labels, n_levels):
    groups = [[(r["margin"], r.get("skill"), r.get("marginAtLeast")) for r in grid
               if r["level"] == i and r.get("margin") is not None] for i in range(n_levels)]
    return ("Race margin",
            "Seconds between the two cars at the finish line, per race; box: the middle half, line: the "
            "median; dots by skill (orange 0, yellow 0.5, green 1); a ringed dot is a lower bound (the "
            "other car had not arrived when the race stopped).",
            strips(labels, groups))


def section_parts(grid):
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
    return ("Parts bought", "Gates of each part kind bought per level played.",
            bars(0, [k.lower() for k in PART_KINDS], series, fmt="{:.2f}", legend=True, yname="per level"))


def section_restarts(rows, labels, n_levels):
    series = []
    for s in SKILLS:
        vals = []
        for i in range(n_levels):
            ends = [r for r in rows if r.get("skill") == s and r["level"] == i]
            plays = sum(1 for r in ends if r["outcome"] != "restarted")
            vals.append(sum(1 for r in ends if r["outcome"] == "restarted") / plays if plays else 0)
        series.append((f"skill {s}", SKILL_COLOURS[s], vals))
    return ("Where restarts happen",
            "Restarts (the fourth refused gate) per play of each level, careers and grid together.",
            bars(0, labels, series, fmt="{:.2f}", legend=True, yname="per play"))


def page_html(sections, found, dumps, fps_seen, source, apps, contents, results):
    maps = "".join(
        f'<figure><figcaption>{level_label(d["level"]["index"])} · {esc(d["level"].get("length", ""))} · '
        f'{esc(d["level"].get("difficulty", ""))}<br><small>{d["totals"].get("pickups", 0)} pick-ups, '
        f'{d["totals"].get("gates", 0)} gates, {d["totals"].get("keys", 0)} keys</small></figcaption>'
        f'{level_map(d)}</figure>' for d in dumps)
    items = "".join(f'<li class="sev{sev}">{esc(text)}</li>' for sev, text in found) or "<li>Nothing off target.</li>"
    body = "".join(f"<section><h2>{esc(t)}</h2><p>{esc(p)}</p>{svg}</section>" for t, p, svg in sections)
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Gear Dash balance report</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body {{ font: 14px/1.4 system-ui, sans-serif; margin: 24px auto; max-width: 800px; color: #222; padding: 0 12px; }}
h1 {{ font-size: 22px; }} h2 {{ font-size: 17px; margin: 28px 0 4px; }} p {{ margin: 0 0 8px; color: #555; }}
svg {{ max-width: 100%; height: auto; }}
table {{ border-collapse: collapse; font-size: 12px; }} td, th {{ padding: 2px 8px; border-bottom: 1px solid #eee; text-align: left; }}
.findings li {{ margin: 2px 0; }} .sev2 {{ color: #b3261e; }} .sev1 {{ color: #7a5a00; }}
.maps {{ display: flex; flex-wrap: wrap; gap: 10px; align-items: flex-end; }}
figure {{ margin: 0; text-align: center; font-size: 11px; }} figcaption {{ margin-bottom: 4px; }}
.key span {{ display: inline-block; width: 10px; height: 10px; margin: 0 4px 0 12px; vertical-align: -1px; }}
</style></head><body>
<h1>Gear Dash balance report</h1>
<p>Build {esc(", ".join(apps))} · content {esc(", ".join(contents))} · {results} level results of the grid.
The bot as the human player model at skills {", ".join(f"{s} ({PROFILES[s]})" for s in SKILLS)}; frame rates {", ".join(f"{f}" for f in fps_seen) or "60"} fps;
seeds {SEEDS[0]}..{SEEDS[-1]}. Read: {esc(source)}. The figures are also in the CSV beside this page.</p>
<section><h2>Findings</h2><p>Against the target curve (tools/content/balance-targets.json); the worst first.</p>
<ol class="findings">{items}</ol></section>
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
    r.add_argument("--targets", default=TARGETS, help="the target curve (default tools/content/balance-targets.json)")
    r.add_argument("--previous", default="", help="a previous report's CSV (default: the CSV beside --out)")
    opts = ap.parse_args()
    return sweep(opts) if opts.command == "sweep" else render(opts)


if __name__ == "__main__":
    sys.exit(main())
