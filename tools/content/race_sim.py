"""A small model of the drag race, used to tune the configuration's effect weights, the cars' gear tables and the
length of the drag strip (see docs/content.md, "Tuning").

It follows the game's rules: a car's power is engine, turbo, intake and weight times their effect weights; each
gear's target speed is power / 100 times the gear's ratio; a gear glides to its target with an out-sine ease over
its time, and the next gear starts once the whole milliseconds of that time have passed (the later glide wins; the
player's car waits a thumb's reaction more); motion is speed x nitrous x 0.02 per physics step; bought parts raise the
chosen car by their percentages, and a transmission part shortens every gear time (never below 0.5 s).
"""
import math

FRAME = 1.0 / 60.0
STEP = 0.02


def power(car, cfg):
    return (car["enginePower"] * cfg["engineEffectPercentage"] + car["turbo"] * cfg["turboEffectPercentage"] +
            car["intake"] * cfg["intakeEffectPercentage"] + car["weight"] * cfg["weightEffectPercentage"])


def shown_power(car, cfg):
    return int(power(car, cfg)) * 3


def combine(base, collected):
    """The chosen car raised by the bought parts (percentages per kind)."""
    out = dict(base)
    for k in ("enginePower", "turbo", "intake", "weight", "tireQuality"):
        out[k] = base[k] + base[k] * (collected.get(k, 0) / 100.0)
    f = collected.get("gearTransmissionFactor", 0) / 100.0
    out["gearTransmissionTimes"] = [max(t - f * t, 0.5) for t in base["gearTransmissionTimes"]]
    n = base["nitrous"]
    cn = collected.get("nitrous", {"factor": 0, "durationInSeconds": 0})
    out["nitrous"] = {"factor": n["factor"] + n["factor"] * cn["factor"] / 100.0,
                      "durationInSeconds": n["durationInSeconds"] + n["durationInSeconds"] * cn["durationInSeconds"] / 100.0}
    return out


def race_time(car, cfg, distance, manual=False, reaction=0.3, nitrous=True, limit=60.0):
    """Seconds from the start signal until the car has covered `distance`.

    manual: the player's car; each upshift is asked `reaction` seconds after the previous one may be asked (the start
    signal for the first), and nitrous is fired with the last upshift. Otherwise the automatic race of the opponent.
    """
    p = power(car, cfg)
    speeds = [p / 100.0 * r for r in car["speedRatioByGear"]]
    times = car["gearTransmissionTimes"]
    t = 0.0
    acc = 0.0
    speed = 0.0
    pos = 0.0
    tweens = []  # [start, from, to, duration]
    gear = 0
    next_start = reaction if manual else 0.0
    mult = 1.0
    nitro = None  # (start, factor, duration)
    while t < limit:
        # fixed steps move the car
        acc += FRAME
        while acc >= STEP - 1e-9:
            acc -= STEP
            pos += speed * mult * STEP
            if pos >= distance:
                return t
        # routines: the next glide starts when the previous one's whole seconds are over
        if gear < len(times) and t >= next_start - 1e-9:
            tweens.append([t, speed, speeds[gear], times[gear]])
            wait = math.floor(times[gear] * 1000.0) / 1000.0
            next_start = t + wait + (reaction if manual else 0.0)
            if manual and nitrous and gear == len(times) - 1:
                nitro = (t, car["nitrous"]["factor"], car["nitrous"]["durationInSeconds"])
            gear += 1
        t += FRAME
        # tweens, in the order they were started
        for tw in tweens:
            start, a, b, d = tw
            u = min(max((t - start) / d, 0.0), 1.0) if d > 0 else 1.0
            if t - start <= d + FRAME:
                speed = a + (b - a) * math.sin(u * math.pi / 2)
        if nitro:
            s, f, d = nitro
            if t - s >= d:
                mult = 1.0
                nitro = None
            else:
                u = min((t - s) / 0.5, 1.0)
                mult = 1.0 + (f - 1.0) * (1 - (1 - u) * (1 - u))  # default ease, out-quad
    return limit
