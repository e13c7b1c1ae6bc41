#!/usr/bin/env python3
"""The balance table of the human player model: every authored level played by the bot's human profiles (expert,
median, careless) at 30, 60 and 120 frames per second with 5 seeds, each up to 3 attempts (a lost race is claimed
and the level replayed, as a player does). Prints, per profile, level and frame rate, the attempt at which each seed
won ("1".."3", "-" for not in 3), then the share won within 3 attempts.

  human_table.py --geardash build/release/geardash [--jobs 4] [--levels 0-14] [--first-start]

--first-start plays levels 1 to 3 as a new player would (tutorial included, no record) instead of one level each.
Standard library only.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

PROFILES = ["expert", "median", "careless"]
FPS = [30, 60, 120]
SEEDS = [1, 2, 3, 4, 5]
SEASONED = '{"tutorialCompleted":true,"isPerformanceMeasured":true}'


def play(args):
    geardash, profile, level, fps, seed, first_start = args
    with tempfile.TemporaryDirectory(prefix="gd-human-") as folder:
        flags = ["--headless", "--bot", "--bot-profile", profile, "--fps", str(fps), "--seed", str(seed),
                 "--data-dir", folder, "--log-level", "silent"]
        if first_start:
            flags += ["--until-level", "3", "--levels", "9"]
        else:
            with open(os.path.join(folder, "prefs.json"), "w") as f:
                json.dump({"player_data": SEASONED}, f)
            flags += ["--level", str(level), "--until-level", str(level + 1), "--levels", "3"]
        subprocess.run([geardash] + flags, capture_output=True, text=True, check=False)
        results = []
        path = os.path.join(folder, "analytics.jsonl")
        if os.path.exists(path):
            for line in open(path):
                try:
                    e = json.loads(line)
                except ValueError:
                    continue
                if e.get("name") == "level_result" and e.get("outcome") in ("won", "lost"):
                    results.append((e["level"], e["outcome"], e.get("margin")))
    return args, results


def attempts_to_win(results, level):
    n = 0
    for lv, outcome, _ in results:
        if lv != level:
            continue
        n += 1
        if outcome == "won":
            return n
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--geardash", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--levels", default="0-14")
    ap.add_argument("--first-start", action="store_true")
    opts = ap.parse_args()
    lo, hi = (int(x) for x in opts.levels.split("-"))
    levels = list(range(lo, hi + 1)) if not opts.first_start else [0]
    jobs = [(opts.geardash, p, lv, fps, seed, opts.first_start)
            for p in PROFILES for lv in levels for fps in FPS for seed in SEEDS]
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        done = list(pool.map(play, jobs))
    table = {}
    for (g, p, lv, fps, seed, fs), results in done:
        if fs:
            for level in range(3):
                table.setdefault((p, level, fps), []).append(attempts_to_win(results, level))
        else:
            table.setdefault((p, lv, fps), []).append(attempts_to_win(results, lv))
    shown = range(3) if opts.first_start else levels
    print("attempt of the win per seed 1-5 ('-': not won in 3); last column: won within 3 of 15 plays")
    firsts = {p: 0 for p in PROFILES}
    races = {p: [0, 0] for p in PROFILES}
    for (g, p, lv, fps, seed, fs), results in done:
        for level, outcome, _ in results:
            races[p][0] += outcome == "won"
            races[p][1] += 1
    for (p, level, fps), wins in table.items():
        firsts[p] += sum(1 for a in wins if a == 1)
    print("level | " + " | ".join(f"{p:^26}" for p in PROFILES))
    print("      | " + " | ".join("  30fps    60fps   120fps  w" for _ in PROFILES))
    for level in shown:
        cells = []
        for p in PROFILES:
            runs = [table.get((p, level, fps), []) for fps in FPS]
            won = sum(1 for r in runs for a in r if a is not None)
            cells.append(" ".join("".join("-" if a is None else str(a) for a in r).ljust(8) for r in runs) +
                         f" {won:2d}")
        print(f"{level + 1:5d} | " + " | ".join(cells))
    for p in PROFILES:
        print(f"{p}: won {races[p][0]} of {races[p][1]} races; won at the first attempt {firsts[p]} of "
              f"{len(shown) * len(FPS) * len(SEEDS)} plays")
    return 0


if __name__ == "__main__":
    sys.exit(main())
