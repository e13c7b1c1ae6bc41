#!/usr/bin/env python3
"""Writes the game's content under assets/Resources/ from the design tables below: the configuration, the car
catalogue and its models, the level records, the track templates (platforms, pick-ups, gate, result platform,
showroom stand), the paints and the brand badges. Run it after editing a table:

    python3 tools/content/make_content.py          # writes assets/Resources
    python3 tools/content/make_content.py --report # also prints the tuning table of docs/content.md

The opponent of each level is tuned here with the race model of race_sim.py: it is the level's opponent model with
an automatic gearbox a thumb's time slower per gear (OPPONENT_SHIFT_LAG, so equal power figures race evenly for a
typical player), scaled so that the free car ties with it when the player has bought a share ("par") of the level's
parts and shifts TUNING_THUMB seconds after each shift opens: a quicker thumb or more parts win, a slower one loses.
Everything else is written as it stands in the tables.
"""
import argparse
import json
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import race_sim  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Resources")
OUT = ROOT  # where write() puts the files; --out moves it

# [SECTION] configuration

CONFIG = {
    "useVibration": True,
    "vibrationShort": 20,
    "vibrationMiddle": 30,
    "vibrationLong": 50,
    "vibrationMaxi": 100,
    "vibrationUltra": 200,
    "characterForwardSpeed": 8,
    "characterSwipeSpeed": 7.5,
    "characterCircularSpeed": 6,
    "currentCharacterModel": 0,
    "levelDifficultyMultiplier": 1.5,
    "levelLengthMultiplier": 10,
    "defaultNodeDistance": 5,
    # Power = engine x 1 + turbo x 6 + intake x 4 + weight x 0.8: the engine carries about 60% of a car's power,
    # turbo about 18%, intake 12% and weight 10%, so every part kind moves the race.
    "engineEffectPercentage": 1.0,
    "turboEffectPercentage": 6.0,
    "intakeEffectPercentage": 4.0,
    "weightEffectPercentage": 0.8,
    # grip = tyre x 0.05: a tyre value of 20 gives grip 1 and a launch time of 2 s.
    "tyreEffectPercentage": 0.05,
    "carSelectorTriggerDuration": 2.5,
    "collectibleValue": 25,
    "leaderboardEntryCount": 7,
    "adMediationSdkKey": "geardash-local-mediation",
    "pipelineAssets": ["Very Low", "Low", "Medium", "High", "Ultra"],
}

BRANDS = ["ALFA_ROMEO", "ASTON_MARTIN", "AUDI", "BENTLEY", "BMW", "BUGATTI", "CADILLAC", "CHEVROLET", "CHRYSLER",
          "CITROEN", "DACIA", "DODGE", "FERRARI", "FIAT", "FORD", "HONDA", "HYUNDAI", "JAGUAR", "JEEP", "KIA", "LADA",
          "LAMBORGHINI", "LAND_ROVER", "LEXUS", "MASERATI", "MAZDA", "MCLAREN", "MERCEDES", "NISSAN", "OPEL",
          "PEUGEOT", "PORSCHE", "RENAULT", "ROLLS_ROYCE", "SEAT", "SKODA", "TOYOTA", "VOLKSWAGEN", "VOLVO",
          "KOENIGSEGG", "TESLA", "VESPA"]

# Badge colours per brand: (fill, text, shape). Generated badges, not real logos.
BADGE_SHAPES = ["circle", "shield", "rounded", "diamond"]
BADGE_FILLS = ["#b71c1c", "#0d47a1", "#1b5e20", "#263238", "#4a148c", "#e65100", "#006064", "#3e2723",
               "#880e4f", "#f9a825", "#37474f"]

# [SECTION] the drag strip

STRIP_START_Z = 23.04      # the race cars' local start z on the result platform
RACE_DISTANCE = 380.0      # from the start line to the finish trigger
FINISH_Z = STRIP_START_Z + RACE_DISTANCE

# [SECTION] car catalogue: gear tables per tier, then the models

GEARS = {  # tier: (seconds each gear accelerates, target speed of each gear in percent of the power)
    "A": ([2.4, 1.8, 1.9, 2.2, 2.6], [12, 20, 28, 35, 42]),
    "B": ([2.3, 1.7, 1.9, 2.1, 2.5], [11, 18, 25, 32, 38]),
    "R": ([2.2, 1.6, 1.8, 2.0, 2.4], [10, 16, 23, 29, 34]),
    "S": ([2.0, 1.5, 1.6, 1.8, 2.0, 2.3], [10, 15, 21, 27, 33, 37]),
    "X": ([1.9, 1.4, 1.5, 1.7, 1.9, 2.2], [9, 13, 18, 23, 28, 32]),
}

# name, tier, engine, turbo, intake, weight, tyre, nitrous (factor, seconds), look
CARS = [
    ("Pebble", "A", 52, 2.0, 2.5, 12, 18, (1.25, 1.5), dict(kind="hatch", body="#f2c230", trim="#3b3b3b")),
    ("Sprout", "A", 58, 2.4, 2.8, 12, 20, (1.25, 1.6), dict(kind="compact", body="#6cc04a", trim="#f4f4f4")),
    ("Tuk", "A", 64, 2.6, 3.2, 14, 20, (1.3, 1.6), dict(kind="van", body="#3aa7e0", trim="#ffffff")),
    ("Ranger", "B", 74, 3.2, 3.6, 15, 22, (1.3, 1.8), dict(kind="sedan", body="#2d4f8f", trim="#c9ced6")),
    ("Drifter", "B", 82, 3.6, 4.0, 16, 24, (1.35, 1.8), dict(kind="coupe", body="#e4572e", trim="#1d1d1d")),
    ("Comet", "R", 94, 4.2, 4.4, 17, 26, (1.35, 2.0), dict(kind="rally", body="#ffffff", trim="#1565c0")),
    ("Viper", "R", 104, 4.8, 4.8, 18, 28, (1.4, 2.0), dict(kind="roadster", body="#1f8a4c", trim="#111111")),
    ("Falcon", "S", 118, 5.4, 5.4, 20, 30, (1.4, 2.2), dict(kind="sports", body="#c0c4cc", trim="#d32f2f")),
    ("Stinger", "S", 132, 6.0, 5.8, 22, 32, (1.45, 2.2), dict(kind="muscle", body="#ffb300", trim="#000000")),
    ("Nova", "X", 150, 6.8, 6.4, 24, 34, (1.5, 2.4), dict(kind="hyper", body="#7b1fa2", trim="#00e5ff")),
    ("Phantom", "X", 170, 7.6, 7.0, 26, 36, (1.5, 2.5), dict(kind="prototype", body="#212121", trim="#ff1744")),
]


def numbered_cars():
    """Ids as CarData.GenerateInfos numbers them: 0, 1, ... within each run of one tier."""
    out, prev_tier, prev_id = [], "A", -1
    for car in CARS:
        cid = prev_id + 1 if car[1] == prev_tier else 0
        out.append((car, cid))
        prev_tier, prev_id = car[1], cid
    return out


def car_spec(name, scale=1.0):
    for car in CARS:
        if car[0] == name:
            _, tier, e, t, i, w, tyre, (nf, nd), _ = car
            times, ratios = GEARS[tier]
            return {"enginePower": round(e * scale, 2), "gearTransmissionTimes": times, "speedRatioByGear": ratios,
                    "turbo": round(t * scale, 3), "intake": round(i * scale, 3), "weight": round(w * scale, 2),
                    "tireQuality": tyre, "nitrous": {"factor": nf, "durationInSeconds": nd}}
    raise KeyError(name)


def car_ref(name):
    for car, cid in numbered_cars():
        if car[0] == name:
            return car[1], cid
    raise KeyError(name)

# [SECTION] levels
#
# Gates: "CELL TYPE VALUE PRICE [L] [d]" with CELL one of CR CC CL MR MC ML FR FC FL (close / middle / far row,
# right / centre / left column), L for the low-quality look, d to show the description. Brands are dealt in turn
# from BRANDS so that every badge appears on the road.
# Sections: (pattern, args, reductive ratio, static spacing or None, [gates]).
# Cars: (free model, (keyed model, keys), (premium model, keys)); opponent: (model, par share of the parts).
# The par is about the share of the parts the median human profile buys (the balance report's gate take rates),
# lower where the median race came out within a tenth of a second: so close a race goes to the frame rate that
# lands the taps sooner. Level 1's keyed car costs both its keys: with one, a careless runner won every race.

LEVELS = [
    dict(lenght=6, keys=[(50, 50)],
         sections=[("TRIANGLE", [5], 0.0, None, ["FC ENGINE 10 100 d"]),
                   ("RECTANGLE", [4, 3], 0.1, None, ["FL TURBO 15 150", "FR INTAKE 12 100 L"])],
         cars=("Pebble", ("Sprout", 1), ("Tuk", 3)), opponent=("Sprout", 0.5)),
    dict(lenght=7, keys=[(30, 20), (70, 80)],
         sections=[("RECTANGLE", [5, 2], 0.1, None, ["CL WEIGHT 12 75", "FC ENGINE 12 175 d"]),
                   ("TRIANGLE", [6], 0.15, None, ["ML TURBO 14 125", "MR TYRE 15 100 L"])],
         cars=("Pebble", ("Sprout", 2), ("Tuk", 3)), opponent=("Sprout", 0.3)),
    dict(lenght=8, keys=[(20, 50), (60, 15), (90, 85)],
         sections=[("NONE", [10], 0.2, None, ["CL ENGINE 10 125", "CR INTAKE 14 125"]),
                   ("TRIANGLE", [5], 0.1, None, ["MC TRANSMISSION 20 150 d"]),
                   ("RECTANGLE", [6, 3], 0.2, 3.0, ["FL NITROUS 15 100 L", "FR TURBO 16 175"])],
         cars=("Sprout", ("Tuk", 2), ("Ranger", 5)), opponent=("Tuk", 0.25)),
    dict(lenght=9, keys=[(25, 30), (55, 70), (85, 50)],
         sections=[("RECTANGLE", [4, 5], 0.25, None, ["CR ENGINE 12 150", "FL WEIGHT 15 100 L"]),
                   ("TRIANGLE", [7], 0.15, None, ["MR TURBO 15 150", "ML INTAKE 15 125"]),
                   ("NONE", [12], 0.3, None, ["FC TYRE 18 100", "FR SPEED 10 50 L"])],
         cars=("Sprout", ("Tuk", 2), ("Ranger", 5)), opponent=("Tuk", 0.45)),
    dict(lenght=10, keys=[(15, 75), (45, 25), (75, 60)],
         sections=[("TRIANGLE", [6], 0.2, None, ["CR ENGINE 14 175 d", "CL TURBO 12 125"]),
                   ("RECTANGLE", [5, 3], 0.25, 2.5, ["MC NITROUS 20 150", "FL TRANSMISSION 15 125 L"]),
                   ("NONE", [14], 0.3, None, ["MR INTAKE 16 150", "FC WEIGHT 14 100"])],
         cars=("Tuk", ("Ranger", 3), ("Drifter", 6)), opponent=("Ranger", 0.3)),
    dict(lenght=11, keys=[(10, 50), (40, 85), (65, 15), (90, 50)],
         sections=[("RECTANGLE", [5, 4], 0.3, None, ["CL ENGINE 12 175", "CR TYRE 15 100 L"]),
                   ("TRIANGLE", [7], 0.25, None, ["MC TURBO 16 200 d"]),
                   ("NONE", [12], 0.35, None, ["FL INTAKE 14 150", "FR WEIGHT 16 125"]),
                   ("RECTANGLE", [6, 2], 0.2, 3.0, ["ML ENGINE 10 150", "MR NITROUS 18 125 L"])],
         cars=("Tuk", ("Ranger", 3), ("Drifter", 6)), opponent=("Ranger", 0.2)),
    dict(lenght=12, keys=[(20, 20), (45, 80), (70, 50), (95, 35)],
         sections=[("TRIANGLE", [6], 0.25, None, ["CL ENGINE 14 200", "CR TURBO 14 175"]),
                   ("NONE", [15], 0.35, None, ["MC TRANSMISSION 20 175 d", "FC SPEED 8 50 L"]),
                   ("RECTANGLE", [6, 3], 0.3, None, ["FR INTAKE 16 175", "FL WEIGHT 14 150 L"]),
                   ("TRIANGLE", [8], 0.3, None, ["CC NITROUS 20 200", "ML ENGINE 12 175"])],
         cars=("Ranger", ("Drifter", 3), ("Comet", 7)), opponent=("Drifter", 0.2)),
    dict(lenght=13, keys=[(15, 60), (35, 30), (60, 70), (85, 40)],
         sections=[("RECTANGLE", [6, 4], 0.3, 2.5, ["CR ENGINE 15 225 d", "CL TYRE 16 125 L"]),
                   ("TRIANGLE", [7], 0.3, None, ["MR TURBO 18 200", "ML INTAKE 16 175"]),
                   ("NONE", [16], 0.4, None, ["FC WEIGHT 18 175", "FR ENGINE -8 50 L"]),
                   ("RECTANGLE", [5, 5], 0.35, None, ["MC TRANSMISSION 22 200", "FL NITROUS 20 175"])],
         cars=("Ranger", ("Drifter", 3), ("Comet", 7)), opponent=("Drifter", 0.3)),
    dict(lenght=14, keys=[(10, 25), (30, 75), (55, 50), (80, 20), (95, 80)],
         sections=[("TRIANGLE", [7], 0.3, None, ["CR ENGINE 16 250", "CC INTAKE 14 175"]),
                   ("NONE", [16], 0.4, None, ["MC TURBO 18 225 d"]),
                   ("RECTANGLE", [6, 3], 0.35, 3.0, ["FL WEIGHT 16 175", "FR TYRE 18 150 L"]),
                   ("TRIANGLE", [8], 0.35, None, ["ML NITROUS 22 200", "MR TRANSMISSION 18 200"]),
                   ("RECTANGLE", [4, 5], 0.4, None, ["CC ENGINE 14 250", "CL SPEED 12 75 L"])],
         cars=("Drifter", ("Comet", 4), ("Viper", 8)), opponent=("Comet", 0.3)),
    dict(lenght=15, keys=[(15, 50), (35, 15), (55, 85), (75, 50), (92, 30)],
         sections=[("RECTANGLE", [6, 3], 0.35, None, ["CL ENGINE 16 275 d", "CR TURBO 15 225"]),
                   ("NONE", [18], 0.4, None, ["ML INTAKE 18 200", "MR WEIGHT 16 175 L"]),
                   ("TRIANGLE", [8], 0.35, None, ["FC NITROUS 24 225", "FL TYRE 18 150"]),
                   ("RECTANGLE", [7, 2], 0.4, 2.5, ["CL TRANSMISSION 20 225", "CC ENGINE 12 200 L"]),
                   ("TRIANGLE", [6], 0.4, None, ["MC TURBO 16 250", "FR ENGINE -10 50 L"])],
         cars=("Drifter", ("Comet", 4), ("Viper", 8)), opponent=("Comet", 0.2)),
    dict(lenght=16, keys=[(10, 70), (30, 30), (50, 50), (70, 80), (90, 20)],
         sections=[("TRIANGLE", [8], 0.35, None, ["CL ENGINE 18 300", "CR INTAKE 16 225 d"]),
                   ("RECTANGLE", [6, 4], 0.4, None, ["MC TURBO 18 275", "ML WEIGHT 16 200 L"]),
                   ("NONE", [18], 0.45, None, ["FR NITROUS 22 250", "FC TRANSMISSION 20 250"]),
                   ("RECTANGLE", [8, 3], 0.4, 2.5, ["CC TYRE 20 175", "FL SPEED 10 75 L"]),
                   ("TRIANGLE", [7], 0.45, None, ["MR ENGINE 16 300", "ML TURBO 14 250"])],
         cars=("Comet", ("Viper", 4), ("Falcon", 9)), opponent=("Viper", 0.3)),
    dict(lenght=17, keys=[(10, 40), (28, 80), (46, 20), (64, 60), (82, 35), (96, 65)],
         sections=[("RECTANGLE", [5, 5], 0.4, None, ["CR ENGINE 18 325 d", "CL TURBO 16 275 L"]),
                   ("TRIANGLE", [8], 0.4, None, ["MR INTAKE 18 250", "MC WEIGHT 18 225"]),
                   ("NONE", [20], 0.45, None, ["FL NITROUS 24 275", "FR TYRE 20 200 L"]),
                   ("RECTANGLE", [7, 3], 0.45, 2.5, ["CR TRANSMISSION 22 275", "CC ENGINE -10 50 L"]),
                   ("TRIANGLE", [9], 0.45, None, ["ML ENGINE 16 300", "FC TURBO 18 300"])],
         cars=("Comet", ("Viper", 4), ("Falcon", 9)), opponent=("Viper", 0.3)),
    dict(lenght=18, keys=[(8, 50), (25, 20), (42, 80), (58, 50), (75, 25), (92, 75)],
         sections=[("TRIANGLE", [8], 0.4, None, ["CR ENGINE 20 350", "CL INTAKE 16 275"]),
                   ("NONE", [20], 0.45, None, ["MC TURBO 20 325 d", "FC SPEED 12 75 L"]),
                   ("RECTANGLE", [6, 4], 0.45, None, ["FL WEIGHT 18 275", "FR NITROUS 24 300"]),
                   ("TRIANGLE", [9], 0.45, None, ["ML TRANSMISSION 24 300", "MR TYRE 20 225 L"]),
                   ("RECTANGLE", [8, 3], 0.5, 2.5, ["CC ENGINE 16 325", "CL TURBO 14 275 L"]),
                   ("NONE", [16], 0.5, None, ["MC INTAKE 18 300", "FR ENGINE -12 50 L"])],
         cars=("Viper", ("Falcon", 5), ("Stinger", 10)), opponent=("Falcon", 0.15)),
    dict(lenght=19, keys=[(8, 30), (22, 70), (38, 50), (54, 15), (70, 85), (86, 50), (97, 30)],
         sections=[("RECTANGLE", [6, 5], 0.45, None, ["CL ENGINE 20 375 d", "CR TURBO 18 325"]),
                   ("TRIANGLE", [9], 0.45, None, ["MR INTAKE 20 325", "ML WEIGHT 18 275 L"]),
                   ("NONE", [22], 0.5, None, ["FC NITROUS 26 325", "FL TRANSMISSION 24 325"]),
                   ("RECTANGLE", [8, 3], 0.5, 2.5, ["CL TYRE 22 250", "CC ENGINE 14 300 L"]),
                   ("TRIANGLE", [8], 0.5, None, ["MC TURBO 18 350", "FR SPEED 14 100 L"]),
                   ("RECTANGLE", [5, 4], 0.5, None, ["ML ENGINE 18 375", "MR INTAKE 16 325"])],
         cars=("Viper", ("Falcon", 5), ("Stinger", 10)), opponent=("Stinger", 0.25)),
    dict(lenght=20, keys=[(6, 50), (20, 20), (34, 80), (48, 50), (62, 25), (76, 75), (90, 50)],
         sections=[("TRIANGLE", [9], 0.45, None, ["CL ENGINE 22 400", "CR INTAKE 18 350 d"]),
                   ("RECTANGLE", [7, 4], 0.5, 2.5, ["MC TURBO 20 375", "ML WEIGHT 18 300 L"]),
                   ("NONE", [24], 0.5, None, ["FR NITROUS 26 350", "FC TRANSMISSION 24 350"]),
                   ("TRIANGLE", [8], 0.55, None, ["CC TYRE 22 275", "CL ENGINE -14 50 L"]),
                   ("RECTANGLE", [8, 3], 0.55, None, ["MR ENGINE 20 425", "FL TURBO 18 375"]),
                   ("NONE", [20], 0.55, None, ["MC INTAKE 20 375", "FR WEIGHT 18 325 L"])],
         cars=("Falcon", ("Stinger", 5), ("Nova", 11)), opponent=("Nova", 0.45)),
]
# Levels past the authored ones replay records already played; the X-tier top car shows in the last level only as
# the premium choice and in the showroom.

CELLS = {"CR": "CLOSE_RIGHT", "CC": "CLOSE_CENTER", "CL": "CLOSE_LEFT", "MR": "MIDDLE_RIGHT", "MC": "MIDDLE_CENTER",
         "ML": "MIDDLE_LEFT", "FR": "FAR_RIGHT", "FC": "FAR_CENTER", "FL": "FAR_LEFT"}
PART_FIELD = {"ENGINE": "enginePower", "TURBO": "turbo", "INTAKE": "intake", "WEIGHT": "weight", "TYRE": "tireQuality",
              "TRANSMISSION": "gearTransmissionFactor"}


def parse_gate(text, brand):
    parts = text.split()
    cell, kind, value, price = parts[0], parts[1], float(parts[2]), float(parts[3])
    flags = parts[4:]
    gate = {"positionInSection": CELLS[cell], "pieceType": kind, "pieceValue": value, "gatePrice": price,
            "brand": brand}
    if "L" in flags:
        gate["pieceQuality"] = "LOW"
    if "d" in flags:
        gate["showDescription"] = True
    return gate


def collected_share(level_gates, share):
    """The collected record of a player who bought `share` of each part kind's value (never the negative ones)."""
    col = {"nitrous": {"factor": 0.0, "durationInSeconds": 0.0}}
    for g in level_gates:
        v = g["pieceValue"]
        if v < 0:
            continue
        kind = g["pieceType"]
        if kind == "NITROUS":
            col["nitrous"]["factor"] += v * share
            col["nitrous"]["durationInSeconds"] += 0.1 * share
        elif kind in PART_FIELD:
            col[PART_FIELD[kind]] = col.get(PART_FIELD[kind], 0) + v * share
    return col


# The opponent shifts by itself, the moment each gear ends; a player shifts a reaction later. Its gearbox takes
# longer per gear (the lag, worked out per gearbox), so that at equal power it is level with a player who shifts
# EVEN_THUMB seconds late: the power figures on the stands and the banner rank the cars as the race does for a
# typical thumb.
EVEN_THUMB = 0.3
# The free car with the par share of parts ties with the opponent at this delay per shift: a 250 ms thumb (with the
# tap's hold, about 0.33 s) wins, a player who is 0.6 s late on every shift loses.
TUNING_THUMB = 0.45


def opponent_spec(model, scale, gears_of):
    """The opponent: `model`'s values scaled, on the gearbox of the car `gears_of` (the level's free car) slowed by
    the lag. Power figures only compare on one gearbox: a tier's speed ratios differ, so a figure on another
    tier's gears would not say which car is faster."""
    car = car_spec(model, scale)
    times, ratios = GEARS[next(c[1] for c in CARS if c[0] == gears_of)]
    car["gearTransmissionTimes"] = [round(t + shift_lag(gears_of), 3) for t in times]
    car["speedRatioByGear"] = ratios
    return car


_LAGS = {}


def shift_lag(model):
    """Seconds added to each gear of `model`'s gearbox so that, at `model`'s power, the automatic race takes as long
    as the manual one shifted EVEN_THUMB late."""
    if model not in _LAGS:
        car = car_spec(model)
        target = race_sim.race_time(car, CONFIG, RACE_DISTANCE, manual=True, reaction=EVEN_THUMB)
        lo, hi = 0.0, 2.0
        for _ in range(30):
            mid = (lo + hi) / 2
            slow = dict(car, gearTransmissionTimes=[t + mid for t in car["gearTransmissionTimes"]])
            if race_sim.race_time(slow, CONFIG, RACE_DISTANCE) < target:
                lo = mid
            else:
                hi = mid
        _LAGS[model] = round((lo + hi) / 2, 3)
    return _LAGS[model]


def player_time(model, collected, thumb=TUNING_THUMB):
    return race_sim.race_time(race_sim.combine(car_spec(model), collected), CONFIG, RACE_DISTANCE, manual=True,
                              reaction=thumb)


def tune_opponent(model, target, gears_of):
    """The scale of `model` whose automatic race takes `target` seconds."""
    lo, hi = 0.3, 3.0
    for _ in range(40):
        mid = (lo + hi) / 2
        if race_sim.race_time(opponent_spec(model, mid, gears_of), CONFIG, RACE_DISTANCE) > target:
            lo = mid
        else:
            hi = mid
    return round((lo + hi) / 2, 3)


# Buying every part of a level cuts the free car's race time by at most this share (the first levels less, as
# they teach); a level's part values are scaled down to it when they would cut more, so long levels with many gates
# do not run away. Its prices are scaled so that all of them together cost PRICE_OVER_MONEY times the money that a
# runner who takes MONEY_TAKEN of the money pick-ups (and none of the reductive ones) collects: about half the parts
# can be bought, and which ones is the player's choice.
def time_cut_cap(index):
    return 0.07 + 0.07 * index / (len(LEVELS) - 1)


# A runner in one lane passes about a third of a pattern's pick-ups; the balance report measures 27% at the median
# for every human profile (75% left a typical run able to pay for under one gate).
MONEY_TAKEN = 0.3
PRICE_OVER_MONEY = 1.8


def scaled_values(gates, scale):
    out = []
    for g in gates:
        g = dict(g)
        if g["pieceValue"] > 0:
            g["pieceValue"] = max(1, round(g["pieceValue"] * scale))
        out.append(g)
    return out


def value_scale_for(free, gates, cap):
    bare = player_time(free, collected_share(gates, 0))
    if player_time(free, collected_share(gates, 1)) >= bare * (1 - cap):
        return 1.0
    lo, hi = 0.0, 1.0
    for _ in range(30):
        mid = (lo + hi) / 2
        if player_time(free, collected_share(scaled_values(gates, mid), 1)) >= bare * (1 - cap):
            lo = mid
        else:
            hi = mid
    return lo


def pickups(section):
    pattern, args = section[0], section[1]
    if not args:
        return 0
    if pattern == "TRIANGLE":
        return sum(min(k + 1, 5) for k in range(args[0]))
    if pattern == "RECTANGLE":
        return args[0] * min(args[1], 5)
    return args[0] + 1  # scattered: the count, and on average a little over


ROW_REACHED = {"CLOSE": 0.0, "MIDDLE": 1 / 3, "FAR": 1.0}  # share of its section's pick-ups passed at the gate


def check_first_gate(index, authored, sections):
    """The first gate a runner meets must be payable with the money taken by then, or stand off the centre lane,
    where a runner who goes straight does not run into it."""
    first = authored[0]
    gates = sorted(sections[0]["gateDatas"], key=lambda g: ROW_REACHED[g["positionInSection"].split("_")[0]])
    if not gates:
        return
    g = gates[0]
    row, column = g["positionInSection"].split("_")
    reached = pickups(first) * (1 - first[2]) * ROW_REACHED[row] * MONEY_TAKEN * CONFIG["collectibleValue"]
    if column == "CENTER" and g["gatePrice"] > reached:
        sys.exit(f"make_content: level {index + 1}: the first gate ({g['positionInSection']}, ${g['gatePrice']:g}) "
                 f"stands in the centre lane and costs more than the about ${reached:.0f} a runner has when it gets "
                 "there; move it to a side or make it cheaper")


def build_levels(report):
    brand_turn = 0
    records = []
    rows = []
    for index, lv in enumerate(LEVELS):
        sections = []
        all_gates = []
        money = 0.0
        for pattern, args, red, spacing, gates in lv["sections"]:
            gd = []
            for g in gates:
                gd.append(parse_gate(g, BRANDS[brand_turn % len(BRANDS)]))
                brand_turn += 1
            all_gates += gd
            s = {"patternType": pattern, "patternArgs": args, "reductiveRatio": red, "gateDatas": gd}
            if spacing:
                s["isStaticSpacing"] = True
                s["spacing"] = spacing
            sections.append(s)
            money += pickups((pattern, args)) * (1 - red) * MONEY_TAKEN * CONFIG["collectibleValue"]
        free, (keyed, keyed_price), (premium, premium_price) = lv["cars"]
        value_scale = value_scale_for(free, all_gates, time_cut_cap(index))
        price_scale = PRICE_OVER_MONEY * money / sum(g["gatePrice"] for g in all_gates)
        for g in all_gates:
            if g["pieceValue"] > 0:
                g["pieceValue"] = max(1, round(g["pieceValue"] * value_scale))
            g["gatePrice"] = max(25, 5 * round(g["gatePrice"] * price_scale / 5))
        check_first_gate(index, lv["sections"], sections)
        opp_model, par = lv["opponent"]
        target = player_time(free, collected_share(all_gates, par))
        scale = tune_opponent(opp_model, target, free)
        opp_tier, opp_id = car_ref(opp_model)
        selectable = []
        for model, price in ((free, 0), (keyed, keyed_price), (premium, premium_price)):
            tier, cid = car_ref(model)
            selectable.append({"price": price, "carTier": tier, "carID": cid, "carSpecs": car_spec(model)})
        empty = {"enginePower": 0, "gearTransmissionTimes": [], "speedRatioByGear": [], "turbo": 0, "intake": 0,
                 "weight": 0, "tireQuality": 0, "nitrous": {"factor": 0, "durationInSeconds": 0}}
        records.append({
            "index": index,
            "lenght": lv["lenght"],
            "keys": [{"lengthPercent": a, "widthPercent": b} for a, b in lv["keys"]],
            "levelSections": sections,
            "emptyCarValues": empty,
            "playerCarStartValues": car_spec(free),
            "opponentCar": {"price": 0, "carTier": opp_tier, "carID": opp_id, "carSpecs": opponent_spec(opp_model, scale, free)},
            "selectableCarsInLevel": selectable,
        })
        if report:
            opp_time = race_sim.race_time(opponent_spec(opp_model, scale, free), CONFIG, RACE_DISTANCE)
            none = collected_share(all_gates, 0)
            full = collected_share(all_gates, 1)
            price_total = sum(g["gatePrice"] for g in all_gates)
            rows.append((index, lv["lenght"], (10 * lv["lenght"] + 10) / CONFIG["characterForwardSpeed"], len(all_gates),
                         int(money), int(price_total), len(lv["keys"]), opp_model, scale,
                         race_sim.shown_power(opponent_spec(opp_model, scale, free), CONFIG), opp_time,
                         free, player_time(free, none), player_time(free, full),
                         keyed, keyed_price, player_time(keyed, none)))
    return records, rows

# [SECTION] object helpers


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = [round(v, 3) for v in scale]
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(mesh_name, color, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh_name, "color": color}
    if not shadows:
        c["castShadows"] = False
    return c


def prim(name, mesh_name, color, pos, scale, rot=None, children=None, active=True, shadows=True):
    return obj(name, pos, rot, scale, [mesh(mesh_name, color, shadows)], children, active)


def text(name, pos, value, color="#ffffff", size=0.5, bold=True, active=True, plate=None, whole=False):
    """A world label; `plate` draws a plate behind it (it reads on anything), `whole` hides it while cut by the
    screen's edge."""
    label = {"type": "WorldText", "text": value, "color": color, "fontSize": size, "bold": bold}
    if plate:
        label["plate"] = plate
    if whole:
        label["hideWhenCut"] = True
    return obj(name, pos, None, None, [label], active=active)


PLATE = "#0d1b2ad9"  # the dark plate behind world labels


def trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "isTrigger": True, "center": list(center), "size": list(size)}


def particles(color, rate=0, life=0.6, duration=0.6, count=24):
    return {"type": "ParticleEffect", "playOnAwake": False, "loop": False, "duration": duration, "color": color,
            "emissionRate": rate, "lifetime": life, "maxParticles": count}

# [SECTION] car models


def wheels(track, wheelbase, radius, width, y=None, color="#1a1a1a", rim="#c0c0c0"):
    y = radius if y is None else y
    out = []
    for label, x, z in (("FL", -track, wheelbase), ("FR", track, wheelbase), ("RL", -track, -wheelbase),
                        ("RR", track, -wheelbase)):
        out.append(prim("Wheel" + label, "Cylinder", color, (x, y, z), (radius * 2, width, radius * 2), [0, 0, 90],
                        [prim("Rim", "Cylinder", rim, (0, 0, 0), (0.6, 1.05, 0.6))]))
    return out


def lights(width, y, front_z, back_z):
    return [prim("HeadlightL", "Cube", "#fff8d6", (-width * 0.32, y, front_z), (0.3, 0.12, 0.05)),
            prim("HeadlightR", "Cube", "#fff8d6", (width * 0.32, y, front_z), (0.3, 0.12, 0.05)),
            prim("TaillightL", "Cube", "#d50000", (-width * 0.34, y, back_z), (0.28, 0.1, 0.05)),
            prim("TaillightR", "Cube", "#d50000", (width * 0.34, y, back_z), (0.28, 0.1, 0.05))]


def spoiler(width, y, z, color, height=0.3):
    return prim("Spoiler", "Cube", color, (0, y + height, z), (width, 0.06, 0.38), children=[
        prim("StrutL", "Cube", color, (-0.3, -height / 2 / 0.06 * 0.06, 0), (0.04, height / 0.06, 0.3)),
        prim("StrutR", "Cube", color, (0.3, -height / 2 / 0.06 * 0.06, 0), (0.04, height / 0.06, 0.3))])


GLASS = "#27323d"


def car_model(name, look):
    kind, body, trim = look["kind"], look["body"], look["trim"]
    parts = []
    if kind == "hatch":  # short, tall, round roof
        parts += [prim("Body", "Cube", body, (0, 0.55, 0), (1.6, 0.55, 3.2)),
                  prim("Cabin", "Cube", GLASS, (0, 1.05, -0.25), (1.4, 0.5, 1.9)),
                  prim("Roof", "Cube", body, (0, 1.32, -0.25), (1.42, 0.06, 1.7)),
                  prim("Bumper", "Cube", trim, (0, 0.35, 1.62), (1.6, 0.2, 0.1))]
        parts += wheels(0.78, 1.05, 0.32, 0.22) + lights(1.6, 0.65, 1.61, -1.61)
    elif kind == "compact":  # rounded body from a capsule
        parts += [prim("Body", "Capsule", body, (0, 0.6, 0), (1.6, 1.7, 0.9), [90, 0, 0]),
                  prim("Cabin", "Sphere", GLASS, (0, 1.0, -0.1), (1.3, 0.7, 1.7)),
                  prim("Stripe", "Cube", trim, (0, 1.02, 0.95), (0.25, 0.05, 1.0))]
        parts += wheels(0.74, 1.0, 0.3, 0.22) + lights(1.5, 0.62, 1.62, -1.62)
    elif kind == "van":  # boxy little van with a roof rack
        parts += [prim("Body", "Cube", body, (0, 0.85, -0.1), (1.6, 1.1, 3.0)),
                  prim("Windscreen", "Cube", GLASS, (0, 1.05, 1.41), (1.4, 0.45, 0.05)),
                  prim("SideWindowL", "Cube", GLASS, (-0.81, 1.1, 0.2), (0.03, 0.4, 1.6)),
                  prim("SideWindowR", "Cube", GLASS, (0.81, 1.1, 0.2), (0.03, 0.4, 1.6)),
                  prim("RoofRack", "Cube", trim, (0, 1.45, -0.1), (1.3, 0.08, 2.2)),
                  prim("Nose", "Cube", trim, (0, 0.45, 1.5), (1.6, 0.3, 0.2))]
        parts += wheels(0.78, 1.0, 0.32, 0.24) + lights(1.6, 0.7, 1.41, -1.61)
    elif kind == "sedan":  # long three-box
        parts += [prim("Body", "Cube", body, (0, 0.55, 0), (1.75, 0.5, 4.2)),
                  prim("Cabin", "Cube", GLASS, (0, 1.0, -0.2), (1.5, 0.45, 2.0)),
                  prim("Roof", "Cube", body, (0, 1.24, -0.2), (1.5, 0.05, 1.8)),
                  prim("Grille", "Cube", trim, (0, 0.55, 2.11), (1.0, 0.25, 0.04)),
                  prim("Chrome", "Cube", trim, (0, 0.82, 0), (1.77, 0.04, 4.0))]
        parts += wheels(0.85, 1.35, 0.34, 0.24) + lights(1.75, 0.62, 2.1, -2.1)
    elif kind == "coupe":  # low two-door with a ducktail
        parts += [prim("Body", "Cube", body, (0, 0.5, 0), (1.8, 0.45, 4.0)),
                  prim("Cabin", "Cube", GLASS, (0, 0.9, -0.4), (1.5, 0.4, 1.6)),
                  prim("Hood", "Cube", trim, (0, 0.74, 1.2), (1.0, 0.04, 1.2)),
                  prim("Ducktail", "Cube", body, (0, 0.8, -1.9), (1.7, 0.12, 0.3))]
        parts += wheels(0.88, 1.3, 0.34, 0.28) + lights(1.8, 0.58, 2.01, -2.01)
    elif kind == "rally":  # raised, spotlights on the bonnet, big wing
        parts += [prim("Body", "Cube", body, (0, 0.7, 0), (1.75, 0.55, 3.8)),
                  prim("Cabin", "Cube", GLASS, (0, 1.2, -0.3), (1.5, 0.45, 1.8)),
                  prim("Livery", "Cube", trim, (0, 0.98, 0.3), (0.4, 0.02, 3.6)),
                  prim("SpotL", "Cylinder", "#fff8d6", (-0.35, 1.05, 1.5), (0.25, 0.05, 0.25), [90, 0, 0]),
                  prim("SpotR", "Cylinder", "#fff8d6", (0.35, 1.05, 1.5), (0.25, 0.05, 0.25), [90, 0, 0]),
                  spoiler(1.7, 1.2, -1.75, trim, 0.3)]
        parts += wheels(0.86, 1.25, 0.38, 0.3) + lights(1.75, 0.75, 1.91, -1.91)
    elif kind == "roadster":  # open top, long bonnet, roll hoops
        parts += [prim("Body", "Cube", body, (0, 0.5, 0), (1.75, 0.45, 4.0)),
                  prim("Bonnet", "Cube", body, (0, 0.76, 0.9), (1.6, 0.08, 1.8)),
                  prim("Windscreen", "Cube", GLASS, (0, 0.95, -0.05), (1.5, 0.35, 0.05), [-30, 0, 0]),
                  prim("SeatL", "Cube", trim, (-0.4, 0.85, -0.6), (0.5, 0.3, 0.5)),
                  prim("SeatR", "Cube", trim, (0.4, 0.85, -0.6), (0.5, 0.3, 0.5)),
                  prim("HoopL", "Cylinder", "#c0c0c0", (-0.4, 1.1, -0.95), (0.35, 0.05, 0.35), [90, 0, 0]),
                  prim("HoopR", "Cylinder", "#c0c0c0", (0.4, 1.1, -0.95), (0.35, 0.05, 0.35), [90, 0, 0])]
        parts += wheels(0.88, 1.35, 0.35, 0.28) + lights(1.75, 0.6, 2.01, -2.01)
    elif kind == "sports":  # wedge nose, side scoops, low wing
        parts += [prim("Body", "Cube", body, (0, 0.45, 0), (1.9, 0.4, 4.3)),
                  prim("Nose", "Cube", body, (0, 0.45, 2.2), (1.8, 0.25, 0.6), [12, 0, 0]),
                  prim("Cabin", "Sphere", GLASS, (0, 0.8, -0.3), (1.5, 0.55, 2.0)),
                  prim("ScoopL", "Cube", trim, (-0.96, 0.5, -0.6), (0.05, 0.25, 0.8)),
                  prim("ScoopR", "Cube", trim, (0.96, 0.5, -0.6), (0.05, 0.25, 0.8)),
                  spoiler(1.8, 0.65, -2.0, trim, 0.25)]
        parts += wheels(0.92, 1.4, 0.34, 0.32) + lights(1.9, 0.5, 2.16, -2.16)
    elif kind == "muscle":  # wide, bonnet blower, twin stripes
        parts += [prim("Body", "Cube", body, (0, 0.6, 0), (2.0, 0.6, 4.4)),
                  prim("Cabin", "Cube", GLASS, (0, 1.1, -0.5), (1.7, 0.4, 1.6)),
                  prim("StripeL", "Cube", trim, (-0.25, 0.91, 0), (0.2, 0.02, 4.4)),
                  prim("StripeR", "Cube", trim, (0.25, 0.91, 0), (0.2, 0.02, 4.4)),
                  prim("Blower", "Cube", "#9e9e9e", (0, 1.05, 1.2), (0.6, 0.3, 0.7)),
                  prim("ExhaustL", "Cylinder", "#9e9e9e", (-0.6, 0.35, -2.25), (0.18, 0.15, 0.18), [90, 0, 0]),
                  prim("ExhaustR", "Cylinder", "#9e9e9e", (0.6, 0.35, -2.25), (0.18, 0.15, 0.18), [90, 0, 0])]
        parts += wheels(0.98, 1.45, 0.4, 0.36) + lights(2.0, 0.7, 2.21, -2.21)
    elif kind == "hyper":  # very low, glowing trim, tall fin
        parts += [prim("Body", "Cube", body, (0, 0.4, 0), (2.0, 0.35, 4.6)),
                  prim("Canopy", "Sphere", GLASS, (0, 0.7, -0.2), (1.3, 0.5, 2.2)),
                  prim("GlowL", "Cube", trim, (-1.01, 0.4, 0), (0.02, 0.06, 4.4)),
                  prim("GlowR", "Cube", trim, (1.01, 0.4, 0), (0.02, 0.06, 4.4)),
                  prim("Fin", "Cube", body, (0, 0.85, -1.7), (0.06, 0.5, 1.0)),
                  spoiler(2.0, 0.6, -2.2, trim, 0.3)]
        parts += wheels(0.95, 1.5, 0.33, 0.34, rim=trim) + lights(2.0, 0.45, 2.31, -2.31)
    elif kind == "prototype":  # endurance racer: covered wheels, twin fins, huge wing
        parts += [prim("Body", "Cube", body, (0, 0.38, 0), (2.1, 0.3, 4.8)),
                  prim("Pod", "Capsule", GLASS, (0, 0.7, 0.1), (0.9, 1.1, 0.6), [90, 0, 0]),
                  prim("FenderFL", "Cube", body, (-0.9, 0.55, 1.55), (0.45, 0.35, 1.0)),
                  prim("FenderFR", "Cube", body, (0.9, 0.55, 1.55), (0.45, 0.35, 1.0)),
                  prim("FinL", "Cube", trim, (-0.5, 0.85, -1.6), (0.05, 0.45, 1.2)),
                  prim("FinR", "Cube", trim, (0.5, 0.85, -1.6), (0.05, 0.45, 1.2)),
                  spoiler(2.1, 0.75, -2.3, trim, 0.35)]
        parts += wheels(0.98, 1.55, 0.34, 0.36) + lights(2.1, 0.42, 2.41, -2.41)
    return obj("Car" + name, children=parts)

# [SECTION] track templates

ASPHALT = "#3d4147"
LINE = "#f5f5f5"


def road():
    # Length 10 and width 9 (the root's scale); children are placed in the root's unit box.
    return obj("Road", (0, 0, 0), None, (9, 1, 10), [{"type": "PlatformBase"}, mesh("Cube", ASPHALT)], [
        prim("LaneMarkL", "Cube", LINE, (-0.2, 0.505, 0), (0.012, 0.01, 0.4)),
        prim("LaneMarkR", "Cube", LINE, (0.2, 0.505, 0), (0.012, 0.01, 0.4)),
        prim("KerbL", "Cube", "#d32f2f", (-0.52, 0.6, 0), (0.04, 0.2, 1)),
        prim("KerbR", "Cube", "#d32f2f", (0.52, 0.6, 0), (0.04, 0.2, 1)),
        prim("KerbStripeL", "Cube", "#ffffff", (-0.52, 0.71, 0.25), (0.042, 0.02, 0.25)),
        prim("KerbStripeR", "Cube", "#ffffff", (0.52, 0.71, -0.25), (0.042, 0.02, 0.25)),
    ])


def finish_platform():
    squares = []
    for row in range(2):
        for col in range(9):
            color = "#ffffff" if (row + col) % 2 == 0 else "#111111"
            squares.append(prim("Check%d_%d" % (row, col), "Cube", color, (-0.444 + col * 0.111, 0.505,
                                                                         -0.05 + row * 0.1), (0.111, 0.01, 0.1)))
    return obj("FinishLine", (0, 0, 0), None, (9, 1, 10), [
        {"type": "EndPlatform"}, mesh("Cube", ASPHALT),
        # the runner's volume meets this one at the platform's far edge, so the runner stops inside the result
        # platform's walking area (its MinZ lies just before this edge): the end of the track
        trigger((1, 4, 0.1), (0, 2.5, 0.45))], [
        obj("Chequers", children=squares),
        prim("ArchPostL", "Cube", "#eceff1", (-0.55, 3.5, 0), (0.05, 6, 0.05)),
        prim("ArchPostR", "Cube", "#eceff1", (0.55, 3.5, 0), (0.05, 6, 0.05)),
        prim("ArchBanner", "Cube", "#d32f2f", (0, 6.3, 0), (1.15, 0.8, 0.03)),
        text("ArchLabel", (0, 6.3, -0.03), "FINISH", size=0.7, plate=PLATE, whole=True),
        prim("KerbL", "Cube", "#d32f2f", (-0.52, 0.6, 0), (0.04, 0.2, 1)),
        prim("KerbR", "Cube", "#d32f2f", (0.52, 0.6, 0), (0.04, 0.2, 1)),
    ])


def result_platform():
    """The arena behind the finish: three stands on offer, the opponent's stand, the walking area, the two race cars
    on the start line, and the drag strip with its finish line. The root is unscaled (its length along the track
    counts as 1), so every child is in world units; the floor starts where the finish platform ends."""
    strip_end = FINISH_Z + 320
    floor_len = strip_end + 1
    areas, show_areas = [], []
    for i, x in enumerate((-8, 0, 8)):
        area = "SelectionArea%d" % i
        ring_path = "SelectionAreas/%s/PurchaseArea/Ring/" % area
        areas.append(obj(area, (x, 0.5, 5), comps=[
            # The pulse scales the pad, never the ring's trigger volume: a box that breathes under a player who
            # stands at its edge would let them out and in again every second, and the countdown would restart.
            {"type": "SelectionAreaAnimator", "purchaseArea": "SelectionAreas/%s/PurchaseArea/Pad" % area,
             "carShowArea": "SelectionAreas/%s/CarShowArea" % area}], children=[
            # The player stands on the pad; the ring on it fills (its CarSelector has id i).
            obj("PurchaseArea", (0, 0.02, 0), children=[
                obj("Ring", (0, 0, 0), None, None, [
                    trigger((3, 2, 3), (0, 1, 0)),
                    {"type": "CarSelector", "id": i, "selectionRing": ring_path + "SelectionRing",
                     "mainSprite": ring_path + "SelectionRing/MainSprite",
                     "fillSprite": ring_path + "SelectionRing/FillSprite"}], [
                    obj("SelectionRing", (0, 0.01, 0), [90, 0, 0], None, [
                        {"type": "SpriteRenderer", "sprite": "Ring", "size": [3, 3], "color": "#ffffff"}], [
                        obj("MainSprite", (0, 0, -0.001), None, None,
                            [{"type": "SpriteRenderer", "sprite": "Ring", "size": [3, 3], "color": "#29b6f6"}]),
                        obj("FillSprite", (0, 0, -0.002), None, None,
                            [{"type": "SpriteRenderer", "sprite": "RingFill", "size": [0, 0], "color": "#4fc3f7",
                              "sortingOrder": 1}])]),
                    obj("SpawnPoint", (0, 0.06, 7)),
                ]),
                # The price stands at the ring's near edge, low on the screen where the header never covers it,
                # and never smaller than about 4 mm on a phone.
                obj("PriceSign", (0, 0.9, -1.9), None, None, [
                    {"type": "WorldText", "text": "FREE", "color": "#ffffff", "fontSize": 0.42, "bold": True,
                     "plate": PLATE, "hideWhenCut": True, "minShortSideShare": 0.072}]),
                prim("Pad", "Cylinder", "#263238", (0, -0.02, 0), (3.2, 0.02, 3.2)),
            ]),
            obj("CarShowArea", (0, 0, 7), children=[
                prim("Turntable", "Cylinder", "#90a4ae", (0, 0.02, 0), (5, 0.05, 5)),
                obj("Display", (0, 0, 0), children=[
                    # The board leans back so that its signs read from above (the overview) as from behind
                    # (the platform's camera); each sign has a plate and shows whole or not at all.
                    obj("Panel", (0, 3.2, 2.8), [35, 0, 0], children=[
                        prim("Board", "Cube", "#102027", (0, 0, 0.05), (2.6, 2.1, 0.08)),
                        text("BasePowerText", (0, 0.55, -0.12), "0", "#ffd54f", 0.6, plate=PLATE, whole=True),
                        text("AddPowerText", (0, 0.0, -0.12), "", "#69f0ae", 0.38, plate=PLATE, whole=True),
                    ])])]),
        ]))
        base = "SelectionAreas/" + area + "/CarShowArea/Display/Panel/"
        show_areas.append({"isOpponent": False, "basePowerText": base + "BasePowerText",
                           "addPowerText": base + "AddPowerText",
                           "priceText": "SelectionAreas/" + area + "/PurchaseArea/PriceSign",
                           "spawnPoint": ring_path + "SpawnPoint"})
    opponent_area = obj("OpponentArea", (-7.5, 0.5, STRIP_START_Z), children=[
        obj("SpawnPoint", (0, 0.06, 0)),
        obj("Display", children=[obj("Panel", (0, 3.0, 0), [35, 0, 0], None, None, [
            prim("Board", "Cube", "#3e0d0d", (0, 0, 0.05), (2.6, 1.8, 0.08)),
            text("BasePowerText", (0, 0.35, -0.12), "0", "#ff8a65", 0.6, plate=PLATE, whole=True),
            text("AddPowerText", (0, -0.25, -0.12), "", "#ff8a65", 0.34, active=False, plate=PLATE, whole=True),
            text("PriceText", (0, -0.45, -0.12), "RIVAL", "#ffffff", 0.28, plate=PLATE, whole=True)])])])
    show_areas.append({"isOpponent": True, "basePowerText": "OpponentArea/Display/Panel/BasePowerText",
                       "addPowerText": "OpponentArea/Display/Panel/AddPowerText",
                       "priceText": "OpponentArea/Display/Panel/PriceText", "spawnPoint": "OpponentArea/SpawnPoint"})
    # A skyline rather than grey blocks: painted towers with lit window rows on the face that looks at the
    # road and a roof cap; trees line the ground between the stands and the towers.
    towers = []
    for i in range(10):
        side = -1 if i % 2 == 0 else 1
        z = 40 + i * 45
        h = 30 + (i * 17) % 35
        face = -side * 6.06  # the side toward the road, in the tower's own space
        rows = [prim("Windows%d" % k, "Cube", "#ffe9a8", (face, 3 + 4 * k, 0), (0.12, 1.4, 10), shadows=False)
                for k in range(int((h - 4) // 4))]
        towers.append(obj("Tower%d" % i, (side * (26 + (i * 7) % 9), -0.5, z), children=[
            prim("Body", "Cube", ["#4f5d95", "#2f6f73", "#8d5b4c", "#5e548e", "#3d5a80"][i % 5], (0, h / 2, 0),
                 (12, h, 12)),
            prim("Roof", "Cube", "#263238", (0, h + 0.4, 0), (12.6, 0.8, 12.6))] + rows))
    for i in range(14):
        for side in (-1, 1):
            x, z = side * (17 + (i * 5) % 4), 30 + i * 32 + (8 if side > 0 else 0)
            towers.append(obj("Tree%d%s" % (i, "L" if side < 0 else "R"), (x, 0, z), children=[
                prim("Trunk", "Cylinder", "#6d4c41", (0, 0.9, 0), (0.5, 0.9, 0.5)),
                prim("Crown", "Cone", ["#2e7d32", "#388e3c", "#43a047"][i % 3], (0, 3.2, 0), (2.8, 3.2, 2.8))]))
    strip = obj("Strip", children=[
        prim("Tarmac", "Cube", "#2b2e33", (0, 0, (STRIP_START_Z - 3 + strip_end) / 2), (10, 1.02, strip_end - STRIP_START_Z + 3)),
        # Ground on both sides and a two-tier grandstand along each side: the race runs through a place.
        prim("Ground", "Cube", "#5b7f4a", (0, -0.2, (STRIP_START_Z - 3 + strip_end) / 2), (160, 1, strip_end - STRIP_START_Z + 3)),
        prim("StandLowL", "Cube", "#607d8b", (-10, 0.9, (STRIP_START_Z + FINISH_Z) / 2), (4, 1.8, RACE_DISTANCE - 40)),
        prim("StandHighL", "Cube", "#90a4ae", (-12, 1.8, (STRIP_START_Z + FINISH_Z) / 2), (2.5, 3.6, RACE_DISTANCE - 40)),
        prim("StandLowR", "Cube", "#607d8b", (10, 0.9, (STRIP_START_Z + FINISH_Z) / 2), (4, 1.8, RACE_DISTANCE - 40)),
        prim("StandHighR", "Cube", "#90a4ae", (12, 1.8, (STRIP_START_Z + FINISH_Z) / 2), (2.5, 3.6, RACE_DISTANCE - 40)),
        prim("StartLine", "Cube", "#ffffff", (0, 0.52, STRIP_START_Z + 2.6), (10, 0.01, 0.4)),
        prim("CentreLine", "Cube", "#ffeb3b", (0, 0.52, (STRIP_START_Z + FINISH_Z) / 2), (0.15, 0.01, RACE_DISTANCE)),
        # The first car through this volume wins (FinishTrigger); StartRace arms it again for each race.
        obj("FinishLine", (0, 2, FINISH_Z), None, None, [trigger((10, 4, 1)), {"type": "FinishTrigger"}], [
            prim("Chequer", "Cube", "#ffffff", (0, -1.48, 0), (10, 0.01, 1)),
            prim("GantryL", "Cube", "#eceff1", (-5.5, 2, 0), (0.4, 8, 0.4)),
            prim("GantryR", "Cube", "#eceff1", (5.5, 2, 0), (0.4, 8, 0.4)),
            prim("Banner", "Cube", "#d32f2f", (0, 5.5, 0), (11.4, 1.2, 0.2)),
            text("BannerText", (0, 5.5, -0.12), "FINISH", size=0.7, plate=PLATE, whole=True)]),
        # The camera jumps to the finish-line viewpoint when the first car passes here (FinishLineCamTrigger).
        obj("FinishLineCamTrigger", (0, 2, FINISH_Z - 60), None, None, [
            trigger((10, 4, 1)),
            {"type": "FinishLineCamTrigger", "targetCamTransform": "Strip/FinishLineCamTrigger/FinishCamPoint"}], [
            obj("FinishCamPoint", (14, 6, 60), [10, -70, 0])]),
    ])
    return obj("ResultArena", (0, 0, 0), None, (1, 1, 1), [
        {"type": "ResultPlatform"},
        {"type": "ResultPlatformController", "selectibleCarAreas": show_areas,
         "opponentCarsSpawnPoints": ["OpponentArea/SpawnPoint"], "opponentCar": "OpponentRaceCar",
         "playerCar": "PlayerRaceCar", "finishTrigger": "Strip/FinishLine", "minZ": "MinZ", "maxZ": "MaxZ",
         "skyscrapers": "Skyscrapers"},
        {"type": "OpponentPaint", "paintCount": len(PAINTS)}], [
        prim("Floor", "Cube", "#4f5b62", (0, 0, 11), (28, 1, 22)),
        prim("Apron", "Cube", "#37474f", (0, 0.01, 21.5), (28, 1, 3)),
        obj("MinZ", (0, 0, -2)),  # 1.5 before the floor: the runner stops there when the track ends
        obj("MaxZ", (0, 0, 19)),
        # Walking into this volume after the choice starts the race at once (RaceStartTrigger).
        obj("RaceStartTrigger", (0, 1, 19.5), None, None, [trigger((26, 2, 1)), {"type": "RaceStartTrigger"}]),
        obj("SelectionAreas", children=areas),
        opponent_area,
        # The two race cars: the chosen model is parked inside PlayerRaceCar, the opponent's model inside
        # OpponentRaceCar (Car and OpponentCar with their motion components go on these objects).
        obj("OpponentRaceCar", (-2, 0.56, STRIP_START_Z), None, None, [
            {"type": "BoxCollider", "isTrigger": False, "center": [0, 0.5, 0], "size": [2, 1.2, 4.4]},
            {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
            {"type": "CarBehaviourController"}, {"type": "OpponentCar"}, {"type": "BlobShadow"}]),
        obj("PlayerRaceCar", (2, 0.56, STRIP_START_Z), None, None, [
            {"type": "BoxCollider", "isTrigger": False, "center": [0, 0.5, 0], "size": [2, 1.2, 4.4]},
            {"type": "Rigidbody", "useGravity": False, "isKinematic": True},
            {"type": "CarBehaviourController"},
            {"type": "Car", "particleEffects": ["PlayerRaceCar/LaunchSmokeL", "PlayerRaceCar/LaunchSmokeR",
                                                "PlayerRaceCar/LaunchFlame"]},
            {"type": "BlobShadow"}], [
            # The launch: tyre smoke at the rear wheels and a flame from the exhaust, shown for 1.5 s.
            obj("LaunchSmokeL", (-0.9, 0.2, -1.9), comps=[
                particles("#cfd8dc", rate=60, life=0.8, duration=1.5, count=60) | {"playOnAwake": True}],
                active=False),
            obj("LaunchSmokeR", (0.9, 0.2, -1.9), comps=[
                particles("#cfd8dc", rate=60, life=0.8, duration=1.5, count=60) | {"playOnAwake": True}],
                active=False),
            obj("LaunchFlame", (0, 0.4, -2.3), comps=[
                particles("#ff7043", rate=40, life=0.3, duration=1.5, count=20) | {"playOnAwake": True}],
                active=False),
            # "YOU" over the player's car while the race is set up, so the two cars on the line are told apart.
            obj("YouMarker", (0, 2.2, 0), active=False, children=[
                prim("Plate", "Cube", "#0b0e13", (0, 0, 0.15), (1.5, 0.72, 0.05)),
                text("Label", None, "YOU", "#ffeb3b", 0.6)])]),
        strip,
        obj("Skyscrapers", children=towers),
    ])


def money():
    return obj("Money", (0, 0.6, 0), None, None, [
        {"type": "NutritiveCollectible", "collectibleMesh": "CollectibleMesh",
         "moneyCollectEffect": "MoneyCollectEffect"}, trigger((0.9, 1.2, 0.9)), {"type": "BlobShadow"}], [
        obj("CollectibleMesh", children=[
            prim("Coin", "Cylinder", "#ffca28", (0, 0, 0), (0.8, 0.08, 0.8), [90, 0, 0]),
            prim("Face", "Cylinder", "#ffb300", (0, 0, -0.01), (0.6, 0.085, 0.6), [90, 0, 0]),
            # the printed face turns with the coin
            obj("Symbol", (0, 0, -0.05), comps=[{"type": "SpriteRenderer", "sprite": "CoinFace", "size": [0.62, 0.62]}])]),
        obj("MoneyCollectEffect", comps=[particles("#ffe082", rate=40, count=20)]),
    ])


def minus():
    return obj("Minus", (0, 0.6, 0), None, None, [
        {"type": "ReductiveCollectible", "collectibleMesh": "CollectibleMesh",
         "moneyCollectEffect": "MoneyCollectEffect"}, trigger((0.9, 1.2, 0.9)), {"type": "BlobShadow"}], [
        obj("CollectibleMesh", children=[
            prim("Spike", "Cube", "#e53935", (0, 0, 0), (0.6, 0.6, 0.6), [45, 45, 0]),
            prim("Bar", "Cube", "#ffffff", (0, 0, -0.45), (0.45, 0.12, 0.02))]),
        obj("MoneyCollectEffect", comps=[particles("#ef9a9a", count=12)]),
    ])


def key():
    return obj("Key", (0, 0.8, 0), None, None, [
        {"type": "KeyCollectible", "collectibleTransform": "CollectibleTransform", "collectEffect": "CollectEffect"},
        trigger((1.0, 1.6, 1.0)), {"type": "BlobShadow"}], [
        obj("CollectibleTransform", children=[
            # A key decides which car races: a halo makes it read as a prize from far down the road (it spins and
            # goes with the key, so it is round and inside the spinning part).
            obj("Glow", comps=[mesh("Sphere", "#fff1766b", shadows=False)], pos=(0, 0.05, 0), scale=(1.3, 1.3, 1.3)),
            prim("Bow", "Cylinder", "#ffd740", (0, 0.3, 0), (0.45, 0.06, 0.45), [90, 0, 0]),
            prim("Shaft", "Cube", "#ffd740", (0, -0.1, 0), (0.1, 0.6, 0.06)),
            prim("Bit1", "Cube", "#ffd740", (0.1, -0.3, 0), (0.16, 0.07, 0.06)),
            prim("Bit2", "Cube", "#ffd740", (0.08, -0.16, 0), (0.12, 0.06, 0.06))]),
        obj("CollectEffect", comps=[particles("#fff59d", rate=50, count=30)], active=False),
    ])


PART_KINDS = ["ENGINE", "TRANSMISSION", "SPEED", "TURBO", "INTAKE", "WEIGHT", "TYRE", "NITROUS"]


def part_model(kind, high):
    """One part kind's model over the gate, in the part holder's space (the holder rests at y -1.4)."""
    metal = "#cfd8dc" if high else "#8d8d8d"
    accent = "#ff5252" if high else "#a1887f"
    y = 3.0
    name = kind.capitalize()
    if kind == "ENGINE":
        ch = [prim("Block", "Cube", metal, (0, 0, 0), (0.8, 0.5, 0.6)),
              prim("Cover", "Cube", accent, (0, 0.32, 0), (0.7, 0.12, 0.5))]
        if high:
            ch += [prim("Intake%d" % i, "Cylinder", metal, (-0.24 + i * 0.16, 0.45, 0), (0.1, 0.08, 0.1))
                   for i in range(4)]
    elif kind == "TRANSMISSION":
        ch = [prim("GearBig", "Cylinder", metal, (-0.15, 0, 0), (0.7, 0.08, 0.7), [90, 0, 0]),
              prim("GearSmall", "Cylinder", accent, (0.3, 0.15, 0), (0.4, 0.08, 0.4), [90, 0, 0])]
        if high:
            ch.append(prim("Shaft", "Cylinder", "#455a64", (-0.15, 0, 0), (0.12, 0.3, 0.12), [90, 0, 0]))
    elif kind == "SPEED":
        ch = [prim("Dial", "Cylinder", "#fafafa", (0, 0, 0), (0.8, 0.05, 0.8), [90, 0, 0]),
              prim("Needle", "Cube", accent, (0.12, 0.08, -0.05), (0.35, 0.04, 0.02), [0, 0, 30])]
        if high:
            ch.append(prim("Bezel", "Cylinder", metal, (0, 0, 0.02), (0.9, 0.04, 0.9), [90, 0, 0]))
    elif kind == "TURBO":
        ch = [prim("Snail", "Sphere", metal, (0, 0, 0), (0.6, 0.6, 0.4)),
              prim("Inlet", "Cylinder", accent, (0.35, 0.1, 0), (0.25, 0.2, 0.25), [0, 0, 90])]
        if high:
            ch.append(prim("Outlet", "Cylinder", metal, (0, -0.35, 0), (0.2, 0.15, 0.2)))
    elif kind == "INTAKE":
        ch = [prim("Filter", "Cone", accent, (0, 0.1, 0), (0.5, 0.4, 0.5)),
              prim("Pipe", "Cylinder", metal, (0, -0.25, 0), (0.2, 0.25, 0.2))]
        if high:
            ch.append(prim("Clamp", "Cylinder", "#455a64", (0, -0.1, 0), (0.26, 0.04, 0.26)))
    elif kind == "WEIGHT":
        ch = [prim("Bar", "Cylinder", metal, (0, 0, 0), (0.08, 0.5, 0.08), [0, 0, 90]),
              prim("PlateL", "Cylinder", accent, (-0.4, 0, 0), (0.5, 0.06, 0.5), [0, 0, 90]),
              prim("PlateR", "Cylinder", accent, (0.4, 0, 0), (0.5, 0.06, 0.5), [0, 0, 90])]
    elif kind == "TYRE":
        ch = [prim("Tyre", "Cylinder", "#212121", (0, 0, 0), (0.8, 0.15, 0.8), [90, 0, 0]),
              prim("Rim", "Cylinder", metal, (0, 0, 0), (0.5, 0.16, 0.5), [90, 0, 0])]
        if high:
            ch.append(prim("Hub", "Cylinder", accent, (0, 0, -0.05), (0.15, 0.1, 0.15), [90, 0, 0]))
    else:  # NITROUS
        ch = [prim("Bottle", "Capsule", "#1e88e5" if high else "#5c7fa3", (0, 0, 0), (0.3, 0.45, 0.3)),
              prim("Valve", "Cone", metal, (0, 0.5, 0), (0.15, 0.12, 0.15))]
        if high:
            ch.append(prim("Label", "Cube", "#ffffff", (0, 0, -0.15), (0.2, 0.25, 0.01)))
    return obj(name, (0, y, 0), None, None, [{"type": "GateObject", "carPieceType": kind}], ch, active=False)


def gate_frame(name, color, glass, active):
    return obj(name, children=[
        prim("PostL", "Cube", color, (-0.78, 1.5, 0), (0.14, 3, 0.14)),
        prim("PostR", "Cube", color, (0.78, 1.5, 0), (0.14, 3, 0.14)),
        prim("Beam", "Cube", color, (0, 3.0, 0), (1.7, 0.16, 0.16)),
        prim("Curtain", "Cube", glass, (0, 1.5, 0), (1.42, 2.9, 0.02)),
    ], active=active)


def gate():
    high = [part_model(k, True) for k in PART_KINDS]
    low = [part_model(k, False) for k in PART_KINDS]
    return obj("PartGate", (0, 0, 0), None, None, [
        {"type": "Gate", "showDescription": False,
         "blueTag": "GateElements/BlueTag", "redTag": "GateElements/RedTag",
         "blueGate": "GateElements/BlueGate", "redGate": "GateElements/RedGate",
         "gateElementsHolder": "GateElements",
         "highQualityGateObjects": ["HighQualityParts/" + k.capitalize() for k in PART_KINDS],
         "lowQualityGateObjects": ["LowQualityParts/" + k.capitalize() for k in PART_KINDS],
         "priceText": "GateElements/PriceText", "valueText": "GateElements/ValueText",
         "descriptionText": "GateElements/DescriptionText", "brandText": "GateElements/BrandText",
         "brandLogo": "GateElements/BrandLogo"},
        trigger((1.6, 3, 0.4), (0, 1.5, 0)), {"type": "BlobShadow"}], [
        obj("GateElements", children=[
            gate_frame("BlueGate", "#1e88e5", "#64b5f633", True),
            gate_frame("RedGate", "#e53935", "#ef535033", False),
            prim("BlueTag", "Cube", "#1565c0", (0, 3.55, 0), (1.3, 0.5, 0.08)),
            prim("RedTag", "Cube", "#c62828", (0, 3.55, 0), (1.3, 0.5, 0.08), active=False),
            # Plates keep the labels readable on either colour; the description sits above the part model.
            text("PriceText", (0, 3.55, -0.06), "$0", "#ffffff", 0.4, plate=PLATE),
            text("ValueText", (0, 2.2, -0.06), "+0%", "#ffffff", 0.5, plate=PLATE),
            text("DescriptionText", (0, 2.8, -0.06), "", "#ffeb3b", 0.25, plate=PLATE),
            text("BrandText", (0, 0.35, -0.06), "BRAND", "#ffffff", 0.2, False, plate=PLATE),
            obj("BrandLogo", (0, 0.85, -0.06), None, None,
                [{"type": "SpriteRenderer", "sprite": "", "size": [0.6, 0.6]}]),
        ]),
        # The models of a look share one parent, which flies off when the part is bought.
        obj("HighQualityParts", (0, -1.4, 0), children=high),
        obj("LowQualityParts", (0, -1.4, 0), children=low, active=False),
    ])


def showroom_stand():
    # The car turns on CarPoint, the stand's turntable.
    stand = {"type": "ShowroomObject", "showroomRotator": "CarPoint", "carParent": "CarPoint"}
    return obj("ShowroomStand", (0, 0, 0), None, None, [stand], [
        prim("Plinth", "Cylinder", "#eceff1", (0, 0.15, 0), (6, 0.15, 6)),
        prim("Rim", "Cylinder", "#ffb300", (0, 0.16, 0), (6.2, 0.12, 6.2)),
        obj("CarPoint", (0, 0.32, 0), None, None, [{"type": "ShowroomRotator", "speed": 10}]),
        prim("Pole", "Cylinder", "#90a4ae", (0, 2.5, 3.2), (0.12, 2.5, 0.12)),
        obj("Spot", (0, 5, 3.2), [45, 180, 0], None, [mesh("Cone", "#fff9c4")]),
        text("NameText", (0, 0.6, -3.3), "", "#ffffff", 0.5, plate=PLATE),
        text("TierText", (0, -0.05, -3.3), "", "#ffd54f", 0.3, plate=PLATE),
        text("OfferText", (0, -0.6, -3.3), "", "#69f0ae", 0.3, plate=PLATE),
    ])


# The makers a player reads on the gates and their badges: invented, one for each brand the records name.
BRAND_NAMES = {
    "ALFA_ROMEO": "ALTA RUOTA", "ASTON_MARTIN": "ASHFORD MARLOW", "AUDI": "AURIC", "BENTLEY": "BRENTMOOR",
    "BMW": "BVR", "BUGATTI": "BRAVATTI", "CADILLAC": "CALDERON", "CHEVROLET": "CHEVANT", "CHRYSLER": "CRESTLINE",
    "CITROEN": "CITRINE", "DACIA": "DAKARA", "DODGE": "DRAKEWELL", "FERRARI": "FERRO ROSSO", "FIAT": "FIORA",
    "FORD": "FORGEWORKS", "HONDA": "HOKUTO", "HYUNDAI": "HANSEO", "JAGUAR": "JAVELIN", "JEEP": "JUNCTION",
    "KIA": "KAIRO", "LADA": "LADOGA", "LAMBORGHINI": "LAMBRETTI", "LAND_ROVER": "LANDSTRIDER", "LEXUS": "LUXORA",
    "MASERATI": "MARZANI", "MAZDA": "MIZUKI", "MCLAREN": "MCKELVIN", "MERCEDES": "MERIDIAN", "NISSAN": "NISHIKI",
    "OPEL": "OPALINE", "PEUGEOT": "PEREGRINE", "PORSCHE": "PORTIS", "RENAULT": "RENOIR", "ROLLS_ROYCE": "ROYAL ROLLINS",
    "SEAT": "SEVILLA", "SKODA": "SKALA", "TOYOTA": "TOKAIDO", "VOLKSWAGEN": "VOLKSHEIM", "VOLVO": "VOLTA NORD",
    "KOENIGSEGG": "KRONSTEDT", "TESLA": "TESSERA", "VESPA": "VESPERA",
}


PAINTS = ["#d32f2f", "#1976d2", "#388e3c", "#fbc02d", "#7b1fa2", "#f57c00", "#212121", "#eceff1", "#00897b",
          "#c2185b"]


def badge(i, brand):
    label = BRAND_NAMES[brand]
    return {"kind": "badge", "shape": BADGE_SHAPES[i % len(BADGE_SHAPES)], "size": [128, 128],
            "fill": BADGE_FILLS[i % len(BADGE_FILLS)], "border": "#ffffff", "text": label,
            "textColor": "#ffffff", "initials": "".join(w[0] for w in label.split())}

# [SECTION] sounds: the list the AudioManager plays by name, and a synthesis recipe per clip

SOUNDS = [  # name (its clip has the same name), volume, loops
    ("button-click", 0.6, False), ("money-collect", 0.5, False), ("reductive-collect", 0.6, False),
    ("key-collect", 0.6, False), ("car-part-collect", 0.7, False), ("car-select", 0.7, False),
    ("car-engine", 0.8, True), ("empower", 0.7, False), ("countdown-beep", 0.6, False),
    ("countdown-go", 0.7, False), ("shift-clunk", 0.8, False), ("nitrous-whoosh", 0.7, False),
    ("race-win", 0.7, False), ("race-lose", 0.7, False), ("run-music", 0.35, True),
]


def layer(wave, *glide, **fields):
    """One layer of a clip: its wave, the glide's start and end in Hz if it has a pitch, then its fields in the order
    given (keys left out take the synthesiser's defaults)."""
    out = {"wave": wave}
    if glide:
        out["from"], out["to"] = glide
    for key, value in fields.items():
        out["tremoloDepth" if key == "depth" else key] = value
    return out


def run_music():
    """The run's loop: a bass note every 0.6 s (C, A, F, G, two each), an arpeggio note every 0.3 s and a hi-hat
    tick between the arpeggio's notes."""
    bass = [130.81, 130.81, 110.0, 110.0, 87.31, 87.31, 98.0, 98.0]
    lead = [523.25, 659.25, 783.99, 659.25, 440.0, 523.25, 659.25, 523.25, 349.23, 440.0, 523.25, 440.0, 392.0,
            493.88, 587.33, 493.88]
    return ([layer("triangle", n, n, start=round(i * 0.6, 2), length=0.5, gain=0.32, attack=0.01, release=0.3)
             for i, n in enumerate(bass)] +
            [layer("square", n, n, start=round(i * 0.3, 2), length=0.22, gain=0.07, attack=0.005, release=0.15)
             for i, n in enumerate(lead)] +
            [layer("noise", start=round(0.15 + i * 0.3, 2), length=0.04, gain=0.05, release=0.035)
             for i in range(16)])


CLIPS = {  # name: (duration in seconds, loops, layers); all at 22050 Hz
    "button-click": (0.06, False, [layer("square", 1400, 900, gain=0.35, attack=0.002, release=0.04)]),
    "car-engine": (1.0, True, [layer("saw", 55, 55, gain=0.35, tremolo=24, depth=0.35),
        layer("square", 110, 110, gain=0.15),
        layer("noise", gain=0.06)]),
    "car-part-collect": (0.35, False, [layer("square", 220, 660, gain=0.3, attack=0.005, release=0.15),
        layer("noise", gain=0.15, length=0.05, release=0.04)]),
    "car-select": (0.5, False, [layer("sine", 523, 523, start=0, length=0.18, gain=0.4, attack=0.005, release=0.05),
        layer("sine", 659, 659, start=0.12, length=0.18, gain=0.4, attack=0.005, release=0.05),
        layer("sine", 784, 784, start=0.24, length=0.26, gain=0.45, attack=0.005, release=0.2)]),
    "countdown-beep": (0.16, False, [layer("sine", 880, 880, gain=0.5, attack=0.004, release=0.08),
        layer("square", 880, 880, gain=0.08, attack=0.004, release=0.08)]),
    "countdown-go": (0.45, False, [layer("sine", 1760, 1760, gain=0.45, attack=0.004, release=0.3),
        layer("square", 880, 880, gain=0.12, attack=0.004, release=0.3)]),
    "empower": (1.2, False, [layer("saw", 110, 880, gain=0.3, attack=0.05, release=0.3),
        layer("sine", 220, 1760, gain=0.25, attack=0.05, release=0.3, tremolo=8, depth=0.4)]),
    "key-collect": (0.32, False, [layer("triangle", 1047, 1047, start=0, length=0.1, gain=0.5, attack=0.003, release=0.03),
        layer("triangle", 1568, 1568, start=0.08, length=0.1, gain=0.5, attack=0.003, release=0.03),
        layer("triangle", 2093, 2093, start=0.16, length=0.16, gain=0.45, attack=0.003, release=0.12)]),
    "money-collect": (0.18, False, [layer("sine", 988, 988, start=0, length=0.07, gain=0.5, attack=0.003, release=0.02),
        layer("sine", 1319, 1319, start=0.06, length=0.12, gain=0.5, attack=0.003, release=0.08)]),
    "nitrous-whoosh": (1.1, False, [layer("noise", gain=0.45, attack=0.06, release=0.8),
        layer("saw", 180, 900, gain=0.12, attack=0.05, release=0.6),
        layer("sine", 90, 60, gain=0.3, length=0.25, release=0.2)]),
    "race-lose": (1.3, False, [layer("triangle", 392, 380, start=0, length=0.32, gain=0.45, attack=0.01, release=0.08),
        layer("triangle", 370, 356, start=0.32, length=0.32, gain=0.45, attack=0.01, release=0.08),
        layer("triangle", 349, 300, start=0.64, length=0.64, gain=0.45, attack=0.01, release=0.45, tremolo=7, depth=0.35),
        layer("saw", 175, 150, start=0.64, length=0.64, gain=0.1, attack=0.01, release=0.45)]),
    "race-win": (1.3, False, [layer("triangle", 523, 523, start=0, length=0.16, gain=0.45, attack=0.004, release=0.05),
        layer("triangle", 659, 659, start=0.14, length=0.16, gain=0.45, attack=0.004, release=0.05),
        layer("triangle", 784, 784, start=0.28, length=0.16, gain=0.45, attack=0.004, release=0.05),
        layer("triangle", 1047, 1047, start=0.42, length=0.85, gain=0.5, attack=0.004, release=0.6, tremolo=6, depth=0.2),
        layer("square", 523, 523, start=0.42, length=0.85, gain=0.1, attack=0.01, release=0.6),
        layer("noise", gain=0.12, start=0.42, length=0.3, release=0.28)]),
    "reductive-collect": (0.3, False, [layer("saw", 320, 90, gain=0.45, attack=0.005, release=0.12),
        layer("noise", gain=0.12, length=0.12, release=0.1)]),
    "run-music": (4.8, True, run_music()),
    "shift-clunk": (0.14, False, [layer("sine", 150, 55, gain=0.7, attack=0.002, release=0.09),
        layer("square", 90, 60, gain=0.12, length=0.05, release=0.04),
        layer("noise", gain=0.3, length=0.035, release=0.03)]),
}

# [SECTION] interface: icon sprites and the two interface templates the screens copy

ICONS = {"CarIcon": "car", "ChevronLeft": "chevron-left", "ChevronRight": "chevron-right", "RobotIcon": "robot"}


def rect(anchor_min, anchor_max, size, pos=(0, 0), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def ui_text(value, size, color, alignment=None):
    t = {"type": "Text", "text": value, "fontSize": size, "color": color}
    if alignment:
        t["alignment"] = alignment
    return t


def money_icon():
    # A gold coin (the header's coin face), so the claim's burst reads as money flying into the purse.
    return {"name": "MoneyIcon", "components": [
        rect((0.5, 0.5), (0.5, 0.5), (84, 84)),
        {"type": "Image", "sprite": "CoinFace", "color": "#ffffff", "raycastTarget": False}]}


def high_score_entry():
    """A leaderboard row: position, name and score over a plain background."""
    ink = "#263238"
    return {"name": "HighScoreEntry", "components": [rect((0, 1), (1, 1), (0, 75), pivot=(0.5, 1))], "children": [
        {"name": "Background", "components": [
            rect((0, 0), (1, 1), (-8, -8)), {"type": "Image", "color": "#ffffff", "raycastTarget": False}]},
        {"name": "PosText", "components": [rect((0, 0), (0.15, 1), (0, 0)), ui_text("0", 44, ink)]},
        {"name": "NameText", "components": [rect((0.15, 0), (0.7, 1), (0, 0)), ui_text("NAME", 44, ink, "MiddleLeft")]},
        {"name": "ScoreText", "components": [
            rect((0.7, 0), (1, 1), (-40, 0), pos=(-20, 0)), ui_text("0", 44, ink, "MiddleRight")]}]}


# [SECTION] writing


def write_text(path, text):
    full = os.path.join(OUT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def write(path, data):
    write_text(path, json.dumps(data, indent=1) + "\n")


def one_per_line(records, indent):
    """Records one to a line: long lists of short records (a clip's layers, the sound list) read and diff line by
    line."""
    return ",\n".join(indent + json.dumps(r) for r in records)


def main():
    global OUT
    args = argparse.ArgumentParser(description="Writes the shipped content under assets/Resources/.")
    args.add_argument("--report", action="store_true", help="also print the tuning table of docs/content.md")
    args.add_argument("--out", default=ROOT, metavar="DIR",
                      help="write the Resources folder here instead (the content test compares it with assets/)")
    args.add_argument("--check", nargs="?", const=ROOT, metavar="DIR",
                      help="write into a temporary folder and compare it byte for byte with DIR (default: the "
                           "shipped assets/Resources); exit 1 naming every file that differs, is missing or is extra")
    opts = args.parse_args()
    if opts.check:
        with tempfile.TemporaryDirectory(prefix="geardash-content-") as tmp:
            OUT = tmp
            generate(False)
            problems = compare(tmp, opts.check)
        for line in problems:
            print(line, file=sys.stderr)
        if problems:
            print("%d file(s) differ from the generator: run python3 tools/content/make_content.py and commit the "
                  "result (edit the generator, not the files it writes)" % len(problems), file=sys.stderr)
        return 1 if problems else 0
    OUT = opts.out
    generate(opts.report)
    return 0


def files_under(root):
    out = set()
    for folder, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(folder, n), root))
    return out


def compare(made, shipped):
    """One line per file that the generator and the shipped folder disagree on."""
    if not os.path.isdir(shipped):
        return ["%s: not a folder" % shipped]
    ours, theirs = files_under(made), files_under(shipped)
    problems = ["%s: not written by the generator (add it to make_content.py or delete it)" %
                os.path.join(shipped, f) for f in sorted(theirs - ours)]
    problems += ["%s: missing (the generator writes it)" % os.path.join(shipped, f) for f in sorted(ours - theirs)]
    for f in sorted(ours & theirs):
        with open(os.path.join(made, f), "rb") as a, open(os.path.join(shipped, f), "rb") as b:
            if a.read() != b.read():
                problems.append("%s: differs from what the generator writes" % os.path.join(shipped, f))
    return problems


def generate(report):
    config = dict(CONFIG)
    config["BrandImagesList"] = [{"Brand": b, "Logo": "Logos/" + b, "Name": BRAND_NAMES[b]} for b in BRANDS]
    write("Config.json", config)
    for i, b in enumerate(BRANDS):
        write("Sprites/Logos/%s.json" % b, badge(i, b))
    write("Sprites/Ring.json", {"kind": "ring", "size": [256, 256], "fill": "#ffffff", "thickness": 0.12})
    write("Sprites/JoystickBase.json", {"kind": "ring", "size": [256, 256], "fill": "#ffffff", "thickness": 0.16})
    write("Sprites/CoinFace.json", {"kind": "badge", "shape": "circle", "size": [128, 128], "fill": "#ffb300",
                                    "border": "#ff8f00", "text": "$", "initials": "$", "textColor": "#5d4037"})
    for name, symbol in ICONS.items():
        write("Sprites/%s.json" % name, {"kind": "icon", "size": [128, 128], "fill": "#ffffff", "symbol": symbol})
    write("UI/MoneyIcon.prefab.json", money_icon())
    write("UI/HighScoreEntry.prefab.json", high_score_entry())
    sounds = [{"Name": n, "Clip": n, "Volume": v, "Pitch": 1, "Loop": loop} for n, v, loop in SOUNDS]
    write_text("Sounds/SoundList.json", '{\n "sounds": [\n' + one_per_line(sounds, "  ") + "\n ]\n}\n")
    for name, (duration, loop, layers) in CLIPS.items():
        head = {"sampleRate": 22050, "duration": duration} | ({"loop": True} if loop else {})
        write_text("Sounds/Clips/%s.json" % name, json.dumps(head)[:-1] + ', "layers": [\n' + one_per_line(layers, " ") +
                   "\n]}\n")
    write("Sprites/RingFill.json", {"kind": "disc", "size": [256, 256], "fill": "#ffffff"})
    # The nitrous flame at the race car's exhaust: a white-hot core going orange at the edge and the tip.
    write("Sprites/NitrousFlame.json", {"kind": "flame", "size": [96, 256], "fill": "#fffde7", "border": "#ff5722"})
    write("Sprites/Checker.json", {"kind": "checker", "size": [240, 280], "fill": "#fafafa", "border": "#111111",
                                   "cells": [6, 7]})
    for i, color in enumerate(PAINTS, start=1):
        write("Materials/CarColorVariants/MAT_CarColorVariant_%d.json" % i, {"color": color})
    entries = []
    for car, cid in numbered_cars():
        write("Cars/Car%s.prefab.json" % car[0], car_model(car[0], car[8]))
        entries.append({"tierType": car[1], "id": cid, "name": car[0], "modelTemplate": "Cars/Car" + car[0]})
    write("Data/CarDatas/RaceCars.json", {"RaceCarTemplates": entries})
    write("Platforms/Road.prefab.json", road())
    write("Platforms/FinishLine.prefab.json", finish_platform())
    write("Platforms/ResultArena.prefab.json", result_platform())
    write("Collectibles/Money.prefab.json", money())
    write("Collectibles/Minus.prefab.json", minus())
    write("Collectibles/Key.prefab.json", key())
    write("Gates/PartGate.prefab.json", gate())
    write("Showroom/ShowroomStand.prefab.json", showroom_stand())
    records, rows = build_levels(report)
    for r in records:
        write("Data/LevelGenerationData/Level_%02d.json" % r["index"], r)
    if report:
        print("| level | lenght | run s | gates | money | prices | keys | opponent (scale) | shown | opp s |"
              " free car | bare s | all parts s | keyed car (keys) | bare s |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
        for r in rows:
            print("| %d | %d | %.1f | %d | %d | %d | %d | %s (%.3f) | %d | %.2f | %s | %.2f | %.2f | %s (%d) | %.2f |" % r)


if __name__ == "__main__":
    sys.exit(main())
