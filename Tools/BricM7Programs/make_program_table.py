#!/usr/bin/env python3
"""Writes Client/Rackweave/reverbs/BricM7ProgramTable.cpp, the BRIC_M7 factory
program table, deterministically.

Four programs are known byte for byte and are copied as they are. The other
rows are stand-ins for the unit's own dumps: their values are derived from
each program's bank and name (halls long, rooms short, plates bright and
dense, dark programs rolled off, bass programs with a long low end) with a
little hash-based variation, then checked against every rule the table has to
keep: field ranges with both extremes reached, the six programs that use the
top modulation setting, bank group and bank number per bank, keys, the
unit's names, the checksum.

    python3 Tools/BricM7Programs/make_program_table.py [--check] [output]

--check compares with the existing file instead of writing it.
"""

import hashlib
import os
import sys

# ---------------------------------------------------------------- banks
# (bank name, bank group nibble, bank number on the unit, program names)
BANKS = [
    ("Ambience", 0, 4, ["Large Ambience", "Med Ambience", "Small Ambience", "Large & Dark", "Medium & Dark",
                        "Small & Dark", "Large & Bright", "Med & Bright", "Small & Bright", "Deep Ambience",
                        "Long Ambience", "Clear Ambience", "Heavy Ambience", "Bass  XXL", "Percussion Air"]),
    ("Chambers", 0, 3, ["Large Chamber", "Medium Chamber", "Small Chamber", "Large & Dark", "Small & Dark",
                        "Large & Bright", "Small & Bright", "Kick Chamber", "Snare Chamber", "Vocal Chamber",
                        "A&M Chamber", "CD Chamber", "Old Chamber", "Deep Chamber", "Amb Chamber A",
                        "Amb Chamber B", "Sunset Chamber", "A&M Chamber B", "Stone Chamber", "Tiled Chamber",
                        "Fat Chamber", "Echo Chamber"]),
    ("Halls", 0, 0, ["Large Hall", "Medium Hall", "Small Hall", "Large & Near", "Medium & Near", "Small & Near",
                     "Large & Dark", "Large & Deep", "Medium & Deep", "Concert Hall", "Gold Hall", "Tormels Hall",
                     "Dense Hall", "Clear Hall", "Brass Hall", "Amsterdam Hall", "Berliner Hall", "Boston Hall A",
                     "Boston Hall B", "Chicago Hall", "Vienna Hall", "Worcester Hall", "The ArchDuke", "Troy Hall",
                     "Saint Sylvain", "Mechanics Hall", "Saint Gerold", "Quarv Hall A", "Quarv Hall B",
                     "Reflect Hall A", "Reflect Hall B", "Piano Hall"]),
    ("Halls 2", 1, 6, ["Large Hall", "Large & Stage", "Medium Hall", "Med & Stage", "Small Hall", "Small & Stage",
                       "Large Church", "Small Church", "Jazz Hall", "West Hall", "Concert A", "Concert B",
                       "Live Hall", "Koncert Piano"]),
    ("Interior", 0, 11, ["Adjacent Floor", "Adjacent Room", "Backstage", "Bedroom", "Small Tunnel", "Closet",
                         "Deep Well", "Dining Room", "Factory Floor", "Gym Bleachers", "Kitchen", "Locker Room",
                         "Parking Garage", "Small Office"]),
    ("NonLin", 2, 10, ["Nonlin A", "Nonlin B", "Nonlin C", "Nonlin D"]),
    ("Plates", 0, 1, ["Bright Plate", "Dark Plate", "London Plate", "Snare Plate A", "Snare Plate B", "Vocal Plate",
                      "Old Plate", "Rich Plate", "Gold Plate", "Dense Plate", "Silver Plate", "Percussion",
                      "Echo Plate", "CD Plate A", "CD Plate B", "Large Plate", "Small Plate", "Fat Plate",
                      "Crystal Plate", "Sun Plate A", "Sun Plate B", "Sun Plate C", "Vocal Plate B",
                      "Repro Plate"]),
    ("Plates 2", 1, 7, ["Plate A", "Small Plate", "Snare Plate", "Dark Plate", "Rich Plate A", "Rich Plate B",
                        "Thin Plate", "Vocal Plate A", "Vocal Plate B", "Drum Plate", "Large Plate", "Fat Plate",
                        "Alpha Plate", "Vocal Shimmer"]),
    ("Rooms", 0, 2, ["Studio A", "Studio B Close", "Studio B Far", "Studio C", "Studio D", "Studio E",
                     "Deep Stone", "Music Room", "Heavy Room", "Large Wooden", "Small Wooden", "Large Tiled",
                     "Medium Tiled", "Small Tiled", "Drum & Chamber", "Brellix Room", "Small Vox Room",
                     "Glass Room", "Percussion", "Marble Foyer", "Large Q room", "Small Q Room",
                     "Large Red Room", "Red Room", "Blue Room", "Large Room", "Small Room", "Front Room",
                     "Center Room", "Back Room", "Studio K", "Yorvs Room", "Corn Room", "Oakland Room",
                     "SF Perf Room", "Long Wood Room"]),
    ("Rooms 2", 1, 8, ["Music Club", "Large Room", "Med Room", "Small Room", "Lg Wood Room", "Sm Wood Room",
                       "Large Chamber", "Small Chamber", "Bright Chamber", "Tiled Room", "Fat Chamber",
                       "Studio 1", "Studio 2", "Studio 3", "Studio 4", "Guitar Room", "Marble Room",
                       "Deep Chamber", "Dark Chamber", "Vocal Chamber", "Wide Room", "Lush Room"]),
    ("Spaces", 0, 5, ["North Church", "East Church", "South Church", "West Church", "Cinema Room",
                      "Scoring Stage", "Bath house", "Car Park", "Arena", "Redwood Valley", "Tanglewood",
                      "Academy Yard", "Hillside", "Cavern", "Stone Quarry", "Europa", "Gated Space",
                      "Reflect Chapel", "Reflect Church"]),
    ("Spaces 2", 1, 9, ["Open Space", "Med Space", "Small Space", "Vox Ambience", "Big Bottom", "Cathedral",
                        "Grand Stage", "Lush Church", "Grand Church", "Concert Wave", "Long Vox Space",
                        "Dark Warm Room", "Live Room", "Shimmering Sky", "Oak Ballroom", "lce House", "lce Beads",
                        "Music Forest", "Waving Bloom", "Brick Chamber"]),
]

# The unit's own name where the menu spells it differently.
UNIT_NAMES = {159: "Large Q Room", 203: "Bath House", 231: "Ice House", 232: "Ice Beads"}
# Keys that do not end in the program name and one blank.
KEY_PADDED_TO_NAME_WIDTH = {3, 4, 5, 7, 36, 41, 70, 82}
KEY_WITHOUT_BLANK = {43, 87}
KEY_WITH_TWO_BLANKS = {179}

# ---------------------------------------------------------------- columns
COLUMNS = ["reverbTime", "size", "preDelay", "diffusion", "density", "modulation", "rolloff", "hfRtMult",
           "hfRtXover", "lfRtMult", "lfRtXover", "vlf", "erlyRvbMix", "earlyRolloff", "earlySelect",
           "bankGroup", "delayLevel", "delayTime", "bankNumber", "delayMod"]
# Ranges across the table; both ends are reached by some row.
RANGES = {"reverbTime": (0, 131), "size": (0, 30), "preDelay": (0, 64), "diffusion": (0, 10),
          "density": (0, 10), "modulation": (0, 11), "rolloff": (3, 58), "hfRtMult": (0, 16),
          "hfRtXover": (0, 30), "lfRtMult": (0, 56), "lfRtXover": (0, 24), "vlf": (0, 20),
          "erlyRvbMix": (0, 34), "earlyRolloff": (1, 70), "earlySelect": (0, 31), "delayLevel": (0, 15),
          "delayTime": (0, 85), "delayMod": (0, 9)}
TOP_MODULATION_ROWS = {83, 91, 94, 114, 153, 212}
ONE_NIBBLE = {"diffusion", "density", "modulation", "delayLevel", "delayMod"}

# The programs known byte for byte.
KNOWN = {
    0:   dict(reverbTime=12, size=15, preDelay=5, diffusion=3, density=3, modulation=0, rolloff=29, hfRtMult=13,
              hfRtXover=20, lfRtMult=14, lfRtXover=13, vlf=10, erlyRvbMix=30, earlyRolloff=40, earlySelect=12,
              delayLevel=0, delayTime=0, delayMod=0),
    97:  dict(reverbTime=0, size=7, preDelay=0, diffusion=0, density=0, modulation=0, rolloff=29, hfRtMult=0,
              hfRtXover=0, lfRtMult=0, lfRtXover=0, vlf=0, erlyRvbMix=0, earlyRolloff=29, earlySelect=0,
              delayLevel=0, delayTime=0, delayMod=0),
    212: dict(reverbTime=131, size=30, preDelay=0, diffusion=4, density=6, modulation=11, rolloff=27, hfRtMult=0,
              hfRtXover=23, lfRtMult=38, lfRtXover=0, vlf=14, erlyRvbMix=8, earlyRolloff=1, earlySelect=19,
              delayLevel=0, delayTime=0, delayMod=0),
    234: dict(reverbTime=84, size=30, preDelay=52, diffusion=0, density=0, modulation=1, rolloff=18, hfRtMult=0,
              hfRtXover=16, lfRtMult=16, lfRtXover=4, vlf=0, erlyRvbMix=25, earlyRolloff=30, earlySelect=31,
              delayLevel=15, delayTime=85, delayMod=0),
}
KNOWN_CHECKSUMS = {0: 0x0816, 97: 0xC4DF, 212: 0xDAC5, 234: 0x6ACE}

# Where the extremes of a range are reached, on programs whose character suits
# them (the known rows reach the rest).
EXTREMES = {
    13:  dict(rolloff=3, lfRtMult=56),                 # Bass  XXL
    88:  dict(size=0, erlyRvbMix=34),                  # Closet
    101: dict(hfRtMult=16),                            # Bright Plate
    110: dict(diffusion=10),                           # Dense Plate
    119: dict(rolloff=58, hfRtXover=30),               # Crystal Plate
    49:  dict(density=10),                             # Dense Hall
    156: dict(earlyRolloff=70),                        # Glass Room
    220: dict(vlf=20, lfRtXover=24),                   # Big Bottom
    226: dict(preDelay=64),                            # Long Vox Space
    229: dict(delayMod=9),                             # Shimmering Sky
}

# ---------------------------------------------------------------- scales
def rolloff_hz():
    runs = [(80, 40, 9), (480, 80, 5), (1000, 200, 6), (2400, 400, 50)]
    return [first + i * inc for first, inc, count in runs for i in range(count)] + [24000]

ROLLOFF_HZ = rolloff_hz()
HF_XOVER_HZ = [first + i * inc for first, inc, count in
               [(200, 40, 6), (480, 80, 5), (1000, 200, 6), (2400, 400, 5), (4800, 800, 15)] for i in range(count)]
LF_XOVER_HZ = ROLLOFF_HZ[:27]
HF_MULT = [0.20 + 0.05 * k for k in range(17)]
LF_MULT = [0.20 + 0.05 * k for k in range(37)] + [2.10 + 0.10 * k for k in range(20)]


def walk(segments):
    values = []
    for inc, end, start in segments:
        v = start
        while v < end - 1e-9:
            values.append(round(v, 3))
            v += inc
    return values

REVERB_SECONDS = walk([(0.05, 1.0, 0.2), (0.05, 1.97, 1.0), (0.05, 2.97, 2.0), (0.1, 3.97, 3.0), (0.1, 4.97, 4.0),
                       (0.1, 5.97, 5.0), (0.2, 7.97, 6.0), (0.2, 9.97, 8.0), (0.5, 14.97, 10.0),
                       (0.5, 19.97, 15.0), (1.0, 30.97, 20.0)])
PRE_DELAY_MS = walk([(2, 40, 0), (4, 100, 40), (8, 204, 100), (8, 300, 204), (8, 404, 300), (8, 502, 404)])
DELAY_MS = [100 + 8 * s for s in range(113)]
assert len(REVERB_SECONDS) == 137 and len(PRE_DELAY_MS) == 86


def nearest(values, target, lo, hi):
    return min(range(lo, hi + 1), key=lambda i: (abs(values[i] - target), i))

# ---------------------------------------------------------------- character
# Per kind of space: ranges of reverb time (s), size, pre-delay (ms), diffusion,
# density, rolloff (Hz), HF multiplier, HF crossover (Hz), LF multiplier,
# LF crossover (Hz), VLF (dB), early/reverb mix step, early rolloff (Hz).
KINDS = {
    "ambience": dict(rt=(0.3, 1.1), size=(6, 18), pd=(0, 20), diff=(3, 7), dens=(3, 7), roll=(4000, 9600),
                     hfm=(0.55, 0.80), hfx=(2400, 5600), lfm=(0.9, 1.3), lfx=(200, 520), vlf=(-12, -4),
                     er=(24, 32), eroll=(4000, 12000)),
    "chamber":  dict(rt=(0.9, 2.2), size=(10, 20), pd=(4, 30), diff=(5, 8), dens=(5, 8), roll=(5200, 10400),
                     hfm=(0.55, 0.80), hfx=(2800, 6400), lfm=(1.0, 1.4), lfx=(240, 640), vlf=(-10, -3),
                     er=(16, 26), eroll=(4800, 12000)),
    "hall":     dict(rt=(1.6, 3.4), size=(18, 28), pd=(12, 44), diff=(6, 9), dens=(5, 9), roll=(4800, 9600),
                     hfm=(0.45, 0.75), hfx=(2000, 5600), lfm=(1.1, 1.6), lfx=(200, 560), vlf=(-8, -2),
                     er=(12, 22), eroll=(3200, 8800)),
    "church":   dict(rt=(3.6, 7.0), size=(24, 30), pd=(20, 60), diff=(6, 9), dens=(6, 9), roll=(3600, 7600),
                     hfm=(0.40, 0.65), hfx=(1600, 4400), lfm=(1.2, 1.8), lfx=(200, 480), vlf=(-6, -1),
                     er=(10, 18), eroll=(2400, 6800)),
    "room":     dict(rt=(0.3, 1.1), size=(5, 16), pd=(0, 16), diff=(4, 8), dens=(4, 8), roll=(6000, 12400),
                     hfm=(0.60, 0.90), hfx=(3200, 7200), lfm=(0.9, 1.3), lfx=(200, 600), vlf=(-12, -4),
                     er=(20, 30), eroll=(5600, 14000)),
    "interior": dict(rt=(0.2, 1.0), size=(2, 14), pd=(0, 12), diff=(2, 7), dens=(3, 7), roll=(3200, 8800),
                     hfm=(0.50, 0.85), hfx=(2000, 6400), lfm=(0.8, 1.3), lfx=(160, 520), vlf=(-14, -6),
                     er=(24, 33), eroll=(3200, 10400)),
    "plate":    dict(rt=(1.2, 3.0), size=(12, 24), pd=(0, 40), diff=(7, 10), dens=(7, 10), roll=(9600, 16000),
                     hfm=(0.75, 1.00), hfx=(4800, 9600), lfm=(0.7, 1.1), lfx=(200, 640), vlf=(-14, -6),
                     er=(0, 8), eroll=(8000, 16000)),
    "space":    dict(rt=(2.0, 5.0), size=(20, 30), pd=(16, 70), diff=(4, 8), dens=(4, 8), roll=(4000, 8800),
                     hfm=(0.40, 0.70), hfx=(1800, 5600), lfm=(1.1, 1.7), lfx=(200, 520), vlf=(-8, -2),
                     er=(8, 20), eroll=(2400, 8000)),
    # Gated and reversed shapes: short, sparse, little decay shaping.
    "nonlin":   dict(rt=(0.2, 0.6), size=(4, 14), pd=(0, 10), diff=(0, 3), dens=(0, 4), roll=(4000, 9600),
                     hfm=(0.20, 0.40), hfx=(200, 1000), lfm=(0.2, 0.4), lfx=(80, 200), vlf=(-20, -14),
                     er=(0, 6), eroll=(4000, 8000)),
}

BANK_KIND = {"Ambience": "ambience", "Chambers": "chamber", "Halls": "hall", "Halls 2": "hall",
             "Interior": "interior", "NonLin": "nonlin", "Plates": "plate", "Plates 2": "plate", "Rooms": "room",
             "Rooms 2": "room", "Spaces": "space", "Spaces 2": "space"}
# Spaces and halls whose name says what they are.
NAME_KIND = [("Gated", "nonlin"), ("Cathedral", "church"), ("Church", "church"), ("Chapel", "church"), ("Chamber", "chamber"),
             ("Ambience", "ambience"), ("Room", "room"), ("Ballroom", "hall"), ("Stage", "hall"),
             ("Concert", "hall"), ("House", "room"), ("Car Park", "interior"), ("Cinema", "hall")]

# Word -> shifts of the position (0 low .. 1 high) within a kind's ranges.
WORDS = {
    "Large": dict(rt=0.30, size=0.35, pd=0.15), "Lg": dict(rt=0.30, size=0.35), "Big": dict(rt=0.3, size=0.4),
    "Grand": dict(rt=0.35, size=0.4, pd=0.2), "Long": dict(rt=0.45, pd=0.25), "Deep": dict(rt=0.35, lfm=0.3, vlf=0.2),
    "Medium": dict(), "Med": dict(),
    "Small": dict(rt=-0.35, size=-0.4, pd=-0.3, er=0.2), "Sm": dict(rt=-0.35, size=-0.4), "Thin": dict(size=-0.3, roll=0.3),
    "Dark": dict(roll=-0.6, hfm=-0.5, hfx=-0.4), "Warm": dict(roll=-0.4, hfm=-0.3, lfm=0.3),
    "Bright": dict(roll=0.5, hfm=0.45, hfx=0.4), "Clear": dict(roll=0.35, hfm=0.3, diff=0.2),
    "Crystal": dict(roll=0.6, hfm=0.5), "Silver": dict(roll=0.45, hfm=0.4), "Gold": dict(roll=0.1, dens=0.2),
    "Glass": dict(roll=0.5, hfm=0.4), "Marble": dict(roll=0.3, hfm=0.3, diff=-0.2),
    "Near": dict(pd=-0.6, er=0.35), "Close": dict(pd=-0.6, er=0.35, rt=-0.2), "Far": dict(pd=0.5, er=-0.3),
    "Front": dict(pd=-0.3, er=0.2), "Back": dict(pd=0.4, er=-0.2), "Center": dict(),
    "Heavy": dict(dens=0.4, lfm=0.3), "Fat": dict(lfm=0.45, vlf=0.35, dens=0.3), "Bass": dict(lfm=0.6, vlf=0.5),
    "Bottom": dict(lfm=0.6, vlf=0.5), "Rich": dict(dens=0.3, lfm=0.2), "Lush": dict(diff=0.3, rt=0.2, mod=0.3),
    "Dense": dict(dens=0.5, diff=0.3),
    "Kick": dict(rt=-0.3, lfm=0.3), "Snare": dict(rt=-0.25, roll=0.2, dens=0.2), "Drum": dict(rt=-0.25, dens=0.2),
    "Percussion": dict(rt=-0.3, pd=-0.2, diff=0.2), "Piano": dict(rt=0.1, diff=0.3, pd=0.1),
    "Vocal": dict(pd=0.3, diff=0.2), "Vox": dict(pd=0.3, diff=0.2), "Guitar": dict(pd=0.1),
    "Tiled": dict(roll=0.35, hfm=0.35, diff=-0.2), "Stone": dict(roll=0.1, hfm=0.2, diff=-0.1),
    "Wood": dict(roll=-0.2, hfm=-0.15), "Wooden": dict(roll=-0.2, hfm=-0.15), "Oak": dict(roll=-0.15),
    "Old": dict(roll=-0.3, diff=-0.2), "Repro": dict(roll=-0.2), "Wide": dict(size=0.3, pd=0.1),
    "Open": dict(rt=0.2, size=0.3), "Live": dict(rt=0.1, er=0.2), "Jazz": dict(rt=-0.1, roll=-0.1),
    "Shimmer": dict(mod=0.8, roll=0.4), "Shimmering": dict(mod=0.8, roll=0.4, rt=0.5), "Wave": dict(mod=0.6),
    "Bloom": dict(mod=0.6), "Sky": dict(rt=0.4), "Forest": dict(mod=0.4, diff=-0.2),
    "Cathedral": dict(rt=0.45, size=0.4), "Tunnel": dict(rt=0.3, diff=-0.4), "Well": dict(rt=0.5, diff=-0.4, roll=-0.3), "Garage": dict(rt=0.9, diff=-0.2),
    "Gym": dict(rt=0.9, size=0.5), "Floor": dict(rt=0.3, size=0.3), "Closet": dict(rt=-0.8, size=-0.8),
    "Bedroom": dict(rt=-0.2, roll=-0.3), "Kitchen": dict(roll=0.3, hfm=0.3), "Office": dict(rt=-0.4),
}

# Outdoor and echoing spaces, and the echo programs, use the delay line:
# (level step, delay ms, delay modulation).
DELAYS = {"Echo Chamber": (9, 300, 0), "Echo Plate": (10, 250, 1), "Vocal Shimmer": (6, 420, 4),
          "Shimmering Sky": (8, 500, 9), "Music Forest": (7, 380, 3), "Long Vox Space": (5, 340, 1),
          "Redwood Valley": (8, 620, 2), "Hillside": (9, 540, 0), "Stone Quarry": (10, 460, 0),
          "Cavern": (6, 220, 0), "Arena": (5, 300, 0), "Tanglewood": (4, 260, 1), "Academy Yard": (6, 180, 0),
          "Reflect Chapel": (5, 236, 0), "Reflect Church": (5, 276, 0), "Reflect Hall A": (4, 204, 0),
          "Reflect Hall B": (6, 316, 0), "Concert Wave": (4, 396, 2), "Open Space": (3, 500, 0)}


def noise(row, field):
    digest = hashlib.sha256(("%d:%s" % (row, field)).encode()).digest()
    return int.from_bytes(digest[:4], "big") / 2 ** 32 - 0.5    # -0.5 .. 0.5


def kind_of(bank, name):
    for word, kind in NAME_KIND:
        if word in name and bank.startswith("Spaces"):
            return kind
    if bank.startswith("Halls") and "Church" in name:
        return "church"
    return BANK_KIND[bank]


def author(row, bank, name):
    kind = KINDS[kind_of(bank, name)]
    shifts = {}
    for word in name.replace("&", " ").split():
        for field, shift in WORDS.get(word, {}).items():
            shifts[field] = shifts.get(field, 0.0) + shift

    def pos(field):
        return max(0.0, min(1.0, 0.5 + shifts.get(field, 0.0) + 0.5 * noise(row, field)))

    def span(field, key=None):
        lo, hi = kind[key or field]
        return lo + (hi - lo) * pos(field)

    v = {}
    v["reverbTime"] = nearest(REVERB_SECONDS, span("rt"), 0, 131)
    v["size"] = int(round(span("size")))
    v["preDelay"] = nearest(PRE_DELAY_MS, span("pd"), 0, 64)
    v["diffusion"] = int(round(span("diff")))
    v["density"] = int(round(span("dens")))
    v["modulation"] = int(round(min(10.0, 1 + 8 * shifts.get("mod", 0.0) + 2 * (noise(row, "mod") + 0.5))))
    v["rolloff"] = nearest(ROLLOFF_HZ, span("roll"), 3, 58)
    v["hfRtMult"] = nearest(HF_MULT, span("hfm"), 0, 16)
    v["hfRtXover"] = nearest(HF_XOVER_HZ, span("hfx"), 0, 30)
    v["lfRtMult"] = nearest(LF_MULT, span("lfm"), 0, 56)
    v["lfRtXover"] = nearest(LF_XOVER_HZ, span("lfx"), 0, 24)
    v["vlf"] = 20 + int(round(span("vlf")))
    v["erlyRvbMix"] = int(round(span("er")))
    v["earlyRolloff"] = nearest(ROLLOFF_HZ, span("eroll"), 1, 70)
    v["earlySelect"] = int((noise(row, "es") + 0.5) * 32) % 32
    level, ms, mod = DELAYS.get(name, (0, None, 0))
    v["delayLevel"] = level
    v["delayTime"] = 0 if ms is None else nearest(DELAY_MS, ms, 0, 85)
    v["delayMod"] = mod
    for field, (lo, hi) in RANGES.items():
        v[field] = max(lo, min(hi if field != "modulation" else 10, v[field]))
    return v

# ---------------------------------------------------------------- dump
def crc16_arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def dump_bytes(unit_name, values):
    pairs = [0x0B, 0, 0, 0x80, 0, 0] + values + [0] * 6
    body = list(unit_name.ljust(80).encode("ascii"))
    for p in pairs:
        body += [p >> 4, p & 0x0F]
    crc = crc16_arc(body)
    return [0xF0, 0x00, 0x62, 0x63, 0x70, 0x08, 0x01, 0x00] + body + \
           [crc >> 12, (crc >> 8) & 15, (crc >> 4) & 15, crc & 15, 0xF7], crc


def build_rows():
    rows = []
    for bank, group, number, names in BANKS:
        for name in names:
            r = len(rows)
            values = dict(KNOWN[r]) if r in KNOWN else author(r, bank, name)
            if r in TOP_MODULATION_ROWS:
                values["modulation"] = 11
            values.update(EXTREMES.get(r, {}))
            values["bankGroup"] = (group << 4) | 2
            values["bankNumber"] = number
            if r in KEY_PADDED_TO_NAME_WIDTH:
                key = "%s: %s" % (bank, name.ljust(15))
            elif r in KEY_WITHOUT_BLANK:
                key = "%s: %s" % (bank, name)
            elif r in KEY_WITH_TWO_BLANKS:
                key = "%s: %s  " % (bank, name)
            else:
                key = "%s: %s " % (bank, name)
            unit_name = UNIT_NAMES.get(r, name)
            ordered = [values[c] for c in COLUMNS]
            data, crc = dump_bytes(unit_name, ordered)
            rows.append(dict(row=r, key=key, unit_name=unit_name, values=values, ordered=ordered, data=data,
                             crc=crc))
    return rows


def check(rows):
    assert len(rows) == 236
    for c, (lo, hi) in RANGES.items():
        seen = [row["values"][c] for row in rows]
        assert min(seen) == lo and max(seen) == hi, (c, min(seen), max(seen))
    assert {row["row"] for row in rows if row["values"]["modulation"] == 11} == TOP_MODULATION_ROWS
    for row in rows:
        for c in ONE_NIBBLE:
            assert row["values"][c] <= 15
        if row["values"]["delayLevel"] == 0:
            assert row["values"]["delayTime"] == 0 or row["row"] in KNOWN
        assert len(row["data"]) == 157 and row["data"][-1] == 0xF7
        assert all(b < 0x80 for b in row["data"][1:-1])
        assert len(row["unit_name"]) <= 14
    for r, crc in KNOWN_CHECKSUMS.items():
        assert rows[r]["crc"] == crc, (r, hex(rows[r]["crc"]))
    # Every row differs from every other in its dump.
    assert len({bytes(row["data"]) for row in rows}) == 236

# ---------------------------------------------------------------- output
HEADER = """\
// Written by Tools/BricM7Programs/make_program_table.py; edit the script, not this file.
//
// The BRIC_M7 factory programs, row r = program index r. Rows 0 ("Large
// Ambience"), 97 ("Nonlin A"), 212 ("Europa") and 234 ("Waving Bloom") are the
// unit's own dumps. All other rows are stand-ins for the unit's own dumps:
// their values follow each program's bank and name (halls long, rooms short,
// plates bright and dense) and keep every range, bank code and name rule of
// the real table, so they can be replaced row by row once the unit's dumps
// are captured.
//
// Columns: key, the unit's name, then the steps of pairs 6 to 25 of the dump:
//   RT   reverb time        SIZ  size             PRE  pre delay
//   DIF  diffusion          DEN  density          MOD  modulation
//   ROL  rolloff            HFM  HF RT mult       HFX  HF RT xover
//   LFM  LF RT mult         LFX  LF RT xover      VLF  VLF
//   ERM  early/reverb mix   ERO  early rolloff    ESL  early select
//   GRP  bank group         DLV  delay level      DTM  delay time
//   BNK  bank number        DMD  delay mod
// and the checksum the dump carries. The comment after a row gives its reverb
// time, pre delay and, where the delay line is on, the delay time.

#include "BricM7Programs.h"

namespace rkw
{
namespace
{
"""

FOOTER = """\
};
} // namespace

const std::vector<BricM7Program> bricM7Programs = bricM7MakePrograms (rows, sizeof (rows) / sizeof (rows[0]));
} // namespace rkw
"""


SHORT = ["RT", "SIZ", "PRE", "DIF", "DEN", "MOD", "ROL", "HFM", "HFX", "LFM", "LFX", "VLF", "ERM", "ERO", "ESL",
         "GRP", "DLV", "DTM", "BNK", "DMD"]
HEAD_WIDTH = 66


def render(rows):
    widths = [4 if c == "bankGroup" else 3 for c in COLUMNS]
    names = "  ".join(n.rjust(w) for n, w in zip(SHORT, widths))
    out = [HEADER, "//" + " " * (HEAD_WIDTH - 2 + 3) + names + "\n", "constexpr BricM7ProgramRow rows[] {\n"]
    for row in rows:
        cells = []
        for c, value in zip(COLUMNS, row["ordered"]):
            cells.append("0x%02X" % value if c == "bankGroup" else "%3d" % value)
        head = '    { "%s", "%s",' % (row["key"], row["unit_name"])
        v = row["values"]
        note = "%d: %.2f s, %d ms" % (row["row"], REVERB_SECONDS[v["reverbTime"]], PRE_DELAY_MS[v["preDelay"]])
        if v["delayLevel"] > 0:
            note += ", delay %d ms" % DELAY_MS[v["delayTime"]]
        out.append("%s { %s }, 0x%04X }, // %s\n" % (head.ljust(HEAD_WIDTH), ", ".join(cells), row["crc"], note))
    out.append(FOOTER)
    return "".join(out)


def main(argv):
    check_only = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    target = args[0] if args else os.path.join(root, "Client", "Rackweave", "reverbs", "BricM7ProgramTable.cpp")
    rows = build_rows()
    check(rows)
    text = render(rows)
    if check_only:
        with open(target, encoding="ascii") as f:
            if f.read() != text:
                print("%s differs from the script's output" % target)
                return 1
        return 0
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
