#!/usr/bin/env python3
"""Builds the roads of the gameplay scene's levels from compact descriptions.

Each level is a drive along a road described as straights and bends. From it
this script writes, into data/scenes/Level1.json, every level's

  Road      the drivable strip and its drawing, both built by the game from Path
  Path      the road's centre line (the opponent and the traffic drive it)
  SpawnPos, SpawnPosOpponent   the start, left and right lane
  Trees     each environment's ground and its scenery beside the road, one
            scatter (a prefab drawn at a list of placements) per kind
  Course    finish line, fail zones along both edges (and at water), camera
            zones at the bends, stones, windmill, waterfall
  RaceProgress   the race levels' progress triggers along the road

and the allowed times of the career levels. Everything else in the file is
left as it is, and so are a level's other children (its cut scene). Run it
again after changing a description:

    scripts/make_levels.py            # rewrite data/scenes/Level1.json
    scripts/make_levels.py --check    # exit 1 if the file is not up to date

A description is a list of pieces: "S120" is 120 m straight on, "L200:45"
a bend to the left of radius 200 m through 45 degrees, "R80:90" one to the
right. Every road starts heading +z at the level's origin.
"""
import argparse
import json
import math
import pathlib
import random
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENE = ROOT / "data" / "scenes" / "Level1.json"

ROAD_WIDTH = 8.0
LANE = 1.8  # lane centres right and left of the middle
SHOULDER = 3.0  # the fail zones begin this far beyond the road's edge
EDGE_DEPTH = 10.0  # and reach this far out
ZONE_HEIGHT = 6.0
LEAD_IN = 20.0  # road behind the start
RUN_OUT = 100.0  # straight road past the finish line: the cars stop on it
CLEARANCE = 32.0  # parts of one road stay this far apart (centre to centre)

# The levels: their roads (each opens with a straight long enough for the
# start: the cars spread out before the first bend), the career allowed time (seconds; the clock starts
# at twice it, and three stars need a quarter of it left) and whether a
# waterfall with its pool stands beside the road. 10 and 11 are the race levels.
LEVELS = {
    1: dict(road="S190 R260:30 S160 L260:45 S150 R300:25 S180", time=40, water=False),
    2: dict(road="S190 L200:40 S120 R180:60 S160 L220:35 S140 R250:25 S120", time=45, water=True),
    3: dict(road="S190 R160:50 S100 L150:70 S120 R200:40 S100 L170:45 S150 R220:30 S120", time=50, water=False),
    4: dict(road="S190 L130:60 S110 R120:80 S100 L150:50 S140 R110:45 S120 L180:35 S130", time=55, water=True),
    5: dict(road="S190 R110:70 S90 L100:80 S120 R140:50 S100 L110:60 S130 R160:40 S100 L200:30 S120",
            time=60, water=False),
    6: dict(road="S190 L95:75 S90 R90:90 S110 L120:55 S90 R100:70 S120 L130:45 S100 R150:40 S110 L200:25 S110",
            time=65, water=True),
    7: dict(road="S190 R85:80 S80 L80:95 S100 R110:60 S90 L90:75 S110 R100:65 S90 L140:50 S100 R120:45 S100 "
                 "L200:30 S100", time=70, water=False),
    8: dict(road="S190 L75:85 S80 R70:100 S100 L100:65 S80 R85:80 S100 L90:70 S90 R130:55 S100 L110:60 S90 "
                 "R180:35 S100 L220:25 S100", time=75, water=True),
    9: dict(road="S190 R65:95 S80 L60:110 S90 R90:70 S80 L75:90 S100 R80:85 S90 L100:65 S100 R85:75 S90 "
                 "L120:50 S100 R150:40 S90 L200:30 S100", time=80, water=False),
    10: dict(road="S190 R180:45 S140 L160:60 S120 R200:50 S150 L150:55 S130 R220:40 S140 L180:35 S120",
             time=None, water=True),
    11: dict(road="S190 L100:70 S90 R90:85 S110 L130:60 S100 R110:75 S120 L150:50 S100 R120:55 S120",
             time=None, water=False),
}
RACE_LEVELS = (10, 11)
PROGRESS_STEPS = 10  # race progress triggers at every tenth of the way to the finish


# ---- the centre line --------------------------------------------------------

def parse(road):
    pieces = []
    for tok in road.split():
        m = re.fullmatch(r"S(\d+(?:\.\d+)?)|([LR])(\d+(?:\.\d+)?):(\d+(?:\.\d+)?)", tok)
        if not m:
            raise SystemExit(f"make_levels: cannot read road piece {tok!r}")
        if m.group(1):
            pieces.append(("S", float(m.group(1)), 0.0))
        else:
            pieces.append((m.group(2), float(m.group(3)), math.radians(float(m.group(4)))))
    return pieces


class Road:
    """The centre line as pieces, with the pose at any distance along it.

    Heading h: travel direction (sin h, 0, cos h); right of it is (cos h, 0, -sin h).
    Distance 0 is the start (the spawn); the road begins LEAD_IN behind it.
    """

    def __init__(self, description):
        self.pieces = [("S", LEAD_IN, 0.0)] + parse(description) + [("S", RUN_OUT, 0.0)]
        self.starts = []  # (distance, x, z, heading) at the start of each piece
        s, x, z, h = -LEAD_IN, 0.0, -LEAD_IN, 0.0
        for kind, a, b in self.pieces:
            self.starts.append((s, x, z, h))
            length = self.piece_length(kind, a, b)
            x, z, h = self.advance(kind, a, b, x, z, h, length)
            s += length
        self.length_end = s
        self.finish = s - RUN_OUT

    @staticmethod
    def piece_length(kind, a, b):
        return a if kind == "S" else a * b

    @staticmethod
    def advance(kind, a, b, x, z, h, d):
        if kind == "S":
            return x + math.sin(h) * d, z + math.cos(h) * d, h
        turn = 1.0 if kind == "R" else -1.0
        r = a
        # The centre of the bend is on the inside, r away.
        cx, cz = x + turn * math.cos(h) * r, z - turn * math.sin(h) * r
        h2 = h + turn * d / r
        return cx - turn * math.cos(h2) * r, cz + turn * math.sin(h2) * r, h2

    def pose(self, s):
        """(x, z, heading) at distance s."""
        s = min(max(s, -LEAD_IN), self.length_end)
        for i in range(len(self.pieces) - 1, -1, -1):
            if s >= self.starts[i][0] or i == 0:
                s0, x, z, h = self.starts[i]
                kind, a, b = self.pieces[i]
                return self.advance(kind, a, b, x, z, h, s - s0)

    def piece_spans(self):
        """(kind, radius, start distance, end distance) of every piece."""
        out = []
        for (kind, a, b), (s0, *_rest) in zip(self.pieces, self.starts):
            out.append((kind, a, s0, s0 + self.piece_length(kind, a, b)))
        return out

    def path_distances(self):
        """Where the path points go: every 20 m on a straight, every 4 degrees (6 m at most) in a bend."""
        ds = [-LEAD_IN]
        for kind, r, s0, s1 in self.piece_spans():
            step = 20.0 if kind == "S" else min(6.0, r * math.radians(4))
            n = max(1, math.ceil((s1 - s0) / step - 1e-9))
            ds.extend(s0 + (s1 - s0) * k / n for k in range(1, n + 1))
        return ds

    def offset(self, s, side):
        """The point `side` metres right of the centre at distance s."""
        x, z, h = self.pose(s)
        return x + math.cos(h) * side, z - math.sin(h) * side


def check_clearance(n, road):
    samples = []
    s = -LEAD_IN
    while s <= road.length_end:
        samples.append((s,) + road.pose(s)[:2])
        s += 4.0
    for i, (si, xi, zi) in enumerate(samples):
        for sj, xj, zj in samples[i + 1:]:
            if sj - si > 3 * CLEARANCE and math.hypot(xi - xj, zi - zj) < CLEARANCE:
                raise SystemExit(f"make_levels: level {n}'s road comes back within {CLEARANCE} m of itself "
                                 f"(at {si:.0f} m and {sj:.0f} m along it)")


# ---- scene objects ----------------------------------------------------------

def r2(v):
    v = round(v, 2)
    return 0 if v == 0 else (int(v) if v == int(v) else v)


def pos(x, y, z):
    return [r2(x), r2(y), r2(z)]


def yaw(h):
    return [0, r2(math.degrees(h)), 0]


def box_along(road, s0, s1, side, across, y=0.0, height=ZONE_HEIGHT, extra=0.0):
    """Position, rotation and size of a box over road distance s0..s1 whose
    middle is `side` right of the centre and which is `across` wide."""
    mid = (s0 + s1) / 2
    x, z = road.offset(mid, side)
    _, _, h = road.pose(mid)
    ax, az = road.offset(s0, side)
    bx, bz = road.offset(s1, side)
    length = math.hypot(bx - ax, bz - az) + extra
    return dict(local_position=pos(x, y, z), local_rotation=yaw(h), local_scale=[r2(across), r2(height), r2(length)])


def chunks(road, max_len=50.0, max_turn=math.radians(10)):
    """Road distances splitting it into pieces short enough for straight boxes."""
    cuts = []
    for kind, r, s0, s1 in road.piece_spans():
        step = max_len if kind == "S" else min(max_len, r * max_turn)
        n = max(1, math.ceil((s1 - s0) / step - 1e-9))
        cuts.extend((s0 + (s1 - s0) * k / n, s0 + (s1 - s0) * (k + 1) / n) for k in range(n))
    return cuts


def fail_zones(n, road):
    out = []
    half = ROAD_WIDTH / 2
    centre = half + SHOULDER + EDGE_DEPTH / 2
    for i, (s0, s1) in enumerate(chunks(road), start=1):
        for side, name in ((-centre, "FailZoneLeft"), (centre, "FailZoneRight")):
            # A metre over each end, so that no gap opens at a joint.
            # The first of each side keeps the plain name that scripts and tests use.
            o = dict(prefab="fail_zone", name=name if i == 1 else f"{name}{i}")
            o.update(box_along(road, s0, s1, side, EDGE_DEPTH, extra=2.0))
            out.append(o)
    return out


def bends(road):
    """Groups of bends (start, end distance) with less than 40 m of straight between them."""
    groups = []
    for kind, _r, s0, s1 in road.piece_spans():
        if kind == "S":
            continue
        if groups and s0 - groups[-1][1] < 40.0:
            groups[-1][1] = s1
        else:
            groups.append([s0, s1])
    return groups


def camera_zones(road):
    out = []
    half = ROAD_WIDTH / 2 + 1.0
    for i, (s0, s1) in enumerate(bends(road), start=1):
        # A box along the bend's chord that holds the whole bend, edge to edge.
        ax, az, _ = road.pose(s0)
        bx, bz, _ = road.pose(s1)
        h = math.atan2(bx - ax, bz - az)
        fx, fz, rx, rz = math.sin(h), math.cos(h), math.cos(h), -math.sin(h)
        us, vs = [], []
        s = s0
        while True:
            for side in (-half, half):
                px, pz = road.offset(s, side)
                us.append((px - ax) * rx + (pz - az) * rz)
                vs.append((px - ax) * fx + (pz - az) * fz)
            if s >= s1:
                break
            s = min(s + 2.0, s1)
        u0, u1, v0, v1 = min(us), max(us), min(vs), max(vs)
        cu, cv = (u0 + u1) / 2, (v0 + v1) / 2
        out.append(dict(prefab="camera_zone", name="TurnZone" if i == 1 else f"TurnZone{i}",
                        local_position=pos(ax + rx * cu + fx * cv, 0, az + rz * cu + fz * cv),
                        local_rotation=yaw(h), local_scale=[r2(u1 - u0), r2(ZONE_HEIGHT), r2(v1 - v0)]))
    return out


def progress_triggers(road):
    out = []
    for k in range(1, PROGRESS_STEPS + 1):
        s = road.finish * k / PROGRESS_STEPS
        o = dict(prefab="progress_trigger", name=f"Progress{k}")
        o.update(box_along(road, s - 1, s + 1, 0.0, ROAD_WIDTH + 2 * SHOULDER))
        o["set"] = {"": {"DistanceCalculate.percentage_complete": r2(k / PROGRESS_STEPS)}}
        out.append(o)
    return out


def beside(road, s, side, y):
    x, z = road.offset(s, side)
    return pos(x, y, z)


def stones(road):
    out = []
    s, k = 20.0, 0
    while s < road.finish:
        side = (ROAD_WIDTH / 2 + 1.5) * (-1 if k % 2 == 0 else 1)
        x, z, h = road.pose(s)
        out.append(dict(prefab="roadside_stone", name=f"Stone{k + 1}", local_position=beside(road, s, side, 0.4),
                        local_rotation=yaw(h)))
        s, k = s + 60.0, k + 1
    return out


def longest_straights(road):
    spans = [(s1 - s0, s0, s1) for kind, _r, s0, s1 in road.piece_spans()[1:-1] if kind == "S"]
    return sorted(spans, reverse=True)


def water(road):
    """A waterfall beside the second-longest straight, its pool and the pool's fail zone."""
    _len, s0, s1 = longest_straights(road)[1]
    s = (s0 + s1) / 2
    _, _, h = road.pose(s)
    side = -1.0  # left of the road
    fall = ROAD_WIDTH / 2 + SHOULDER + EDGE_DEPTH + 9.0
    pool = ROAD_WIDTH / 2 + SHOULDER + EDGE_DEPTH + 4.0
    return [
        dict(prefab="waterfall", local_position=beside(road, s, side * fall, 6), local_rotation=yaw(h + math.pi / 2)),
        dict(name="Pool", local_position=beside(road, s, side * pool, 0.02), local_rotation=yaw(h),
             local_scale=[10, 0.1, 14],
             components=[{"type": "MeshRenderer", "mesh": "box", "materials": [{"ref": "Assets/Materials/Water"}]},
                         # The pool's ripples drift slowly, as the waterfall's water falls.
                         {"type": "WaterFall_Texture", "speed": 0.05}]),
        dict(prefab="fail_zone", name="WaterZone", local_position=beside(road, s, side * pool, 0),
             local_rotation=yaw(h), local_scale=[10, ZONE_HEIGHT, 14]),
    ]


def windmill(road):
    _len, s0, s1 = longest_straights(road)[0]
    s = (s0 + s1) / 2
    return [dict(prefab="windmill", local_position=beside(road, s, ROAD_WIDTH / 2 + SHOULDER + EDGE_DEPTH + 8, 0))]


# What grows beside the road in each environment: (prefab, share of the spots).
# A spot holds the same place in every environment, so only the look changes.
SCENERY = {
    "Forest": (("forest_tree", 0.55), ("forest_pine", 0.45)),
    "Desert": (("desert_cactus", 0.6), ("desert_rock", 0.4)),
    "Snow": (("snow_pine", 0.8), ("snow_rock", 0.2)),
}
GROUND_MATERIALS = {"Forest": "GroundForest", "Desert": "GroundDesert", "Snow": "GroundSnow"}
# Rows of scenery on each side: (nearest and farthest distance from the road's
# edge, spacing along it). The first stands just past the shoulder, where the
# chase camera sees it; the others fill the land out towards the fog.
SCENERY_ROWS = ((6.0, 12.0, 24.0), (16.0, 32.0, 40.0), (36.0, 60.0, 70.0))
GROUND_MARGIN = 600.0  # ground beyond the road's farthest point: the fog ends well inside it
GROUND_DEPTH = 0.05  # just under the road, so the road is always drawn on top


class Clearance:
    """Distances to a road's centre line, from samples taken once."""

    def __init__(self, road, step=3.0):
        self.points = []
        s = -LEAD_IN
        while s <= road.length_end:
            self.points.append(road.pose(s)[:2])
            s += step

    def distance(self, x, z):
        return math.sqrt(min((x - px) ** 2 + (z - pz) ** 2 for px, pz in self.points))


def landmarks(road, water_level):
    """Places beside the road already taken (windmill, waterfall and pool), with the room they need."""
    out = []
    _len, s0, s1 = longest_straights(road)[0]
    out.append((road.offset((s0 + s1) / 2, ROAD_WIDTH / 2 + SHOULDER + EDGE_DEPTH + 8), 14.0))
    if water_level:
        _len, s0, s1 = longest_straights(road)[1]
        for side in (ROAD_WIDTH / 2 + SHOULDER + EDGE_DEPTH + 9.0, ROAD_WIDTH / 2 + SHOULDER + EDGE_DEPTH + 4.0):
            out.append((road.offset((s0 + s1) / 2, -side), 14.0))
    return out


def scenery_spots(n, road, water_level):
    """(x, z, yaw, size, pick) of every piece of scenery, clear of the road everywhere along it."""
    rng = random.Random(1000 + n)
    clear = Clearance(road)
    taken = landmarks(road, water_level)
    spots = []
    for near, far, spacing in SCENERY_ROWS:
        for sign in (-1, 1):
            s = -LEAD_IN + rng.uniform(0, spacing)
            while s < road.length_end:
                side = sign * (ROAD_WIDTH / 2 + rng.uniform(near, far))
                x, z = road.offset(s, side)
                # A bend's inside brings other parts of the road close: keep to the row's margin from all of it.
                if clear.distance(x, z) >= ROAD_WIDTH / 2 + near - 0.5 and \
                        all(math.hypot(x - lx, z - lz) >= room for (lx, lz), room in taken):
                    spots.append((x, z, rng.uniform(0, 2 * math.pi), rng.uniform(0.8, 1.3), rng.random()))
                s += spacing * rng.uniform(0.7, 1.3)
    return spots


def ground(road, env):
    xs, zs = [], []
    s = -LEAD_IN
    while s <= road.length_end:
        x, z, _ = road.pose(s)
        xs.append(x)
        zs.append(z)
        s += 10.0
    size_x = max(xs) - min(xs) + 2 * GROUND_MARGIN
    size_z = max(zs) - min(zs) + 2 * GROUND_MARGIN
    # The plane shape is 10 m square.
    return dict(name="Ground", local_position=pos((max(xs) + min(xs)) / 2, -GROUND_DEPTH, (max(zs) + min(zs)) / 2),
                local_scale=[r2(size_x / 10), 1, r2(size_z / 10)],
                components=[{"type": "MeshRenderer", "mesh": "plane",
                             "materials": [{"ref": f"Assets/Materials/{GROUND_MATERIALS[env]}"}]}])


def r1(v):
    v = round(v, 1)
    return 0 if v == 0 else (int(v) if v == int(v) else v)


def scatter(base, env, prefab, placements):
    """One kind of scenery drawn at every one of its placements, with no object per copy.

    The prefab instance it repeats is its child, kept inactive: only the scatter draws it."""
    return dict(name=prefab, components=[
        {"type": "SceneryScatter", "prefab": {"ref": f"{base}/Trees/{env}/{prefab}/Prefab"},
         "placements": placements}], children=[dict(prefab=prefab, name="Prefab", active=False)])


def trees(n, road, water_level):
    spots = scenery_spots(n, road, water_level)
    groups = []
    for env, kinds in SCENERY.items():
        placements = {name: [] for name, _share in kinds}
        for x, z, h, size, pick in spots:
            prefab, acc = kinds[-1][0], 0.0
            for name, share in kinds:
                acc += share
                if pick < acc:
                    prefab = name
                    break
            # x, y, z, yaw in degrees, size; coarse figures keep the file small.
            placements[prefab].extend([r1(x), 0, r1(z), round(math.degrees(h)), r1(size)])
        children = [ground(road, env)]
        children.extend(scatter(f"Levels/Level{n}", env, name, placements[name]) for name, _share in kinds
                        if placements[name])
        groups.append(dict(name=env, active=False, children=children))
    return dict(name="Trees", children=groups)


def level_children(n, layout):
    road = Road(layout["road"])
    check_clearance(n, road)
    base = f"Levels/Level{n}"
    path = dict(name="Path", active=False, children=[])
    for i, s in enumerate(road.path_distances()):
        x, z, _ = road.pose(s)
        path["children"].append(dict(name=f"Point{i}", local_position=pos(x, 0, z)))
    strip = {"path": {"ref": f"{base}/Path"}, "width": ROAD_WIDTH}
    road_obj = dict(name="Road", components=[
        dict(type="RoadStripCollider", **strip),
        dict(type="RoadMesh", **strip, kerbs=True, materials=[{"ref": "Assets/Materials/Road"},
                                                             {"ref": "Assets/Materials/LanePaint"},
                                                             {"ref": "Assets/Materials/Kerb"}]),
    ])
    fx, fz, fh = road.pose(road.finish)
    course = [dict(prefab="finish_line", local_position=pos(fx, 0, fz), local_rotation=yaw(fh))]
    course.extend(fail_zones(n, road))
    course.extend(camera_zones(road))
    course.append(dict(name="Roadside", children=stones(road)))
    if layout["water"]:
        course.extend(water(road))
    course.extend(windmill(road))
    return road, [
        road_obj,
        dict(name="SpawnPos", local_position=pos(-LANE, 0.2, 0)),
        dict(name="SpawnPosOpponent", local_position=pos(LANE, 0.2, 0)),
        path,
        trees(n, road, layout["water"]),
        dict(name="Course", children=course),
    ] + ([dict(name="RaceProgress", children=progress_triggers(road))] if n in RACE_LEVELS else [])


GENERATED = {"Road", "SpawnPos", "SpawnPosOpponent", "Path", "Trees", "Course", "RaceProgress"}
OLD_PREFABS = {"level_course", "race_progress"}


def rebuild_level(n, level):
    road, fresh = level_children(n, LEVELS[n])
    kept = [c for c in level.get("children", [])
            if c.get("name") not in GENERATED and c.get("prefab") not in OLD_PREFABS]
    level["children"] = fresh + kept
    return road


# ---- the file ---------------------------------------------------------------

# Wider than the rest of the file: the levels are long lists of small objects,
# one per line.
WIDTH = 160


PLACEMENT = 5  # numbers a scatter placement takes


def placement_rows(v, ind):
    """A scatter's flat list of placements, one placement a line."""
    pad = " " * (ind + 2)
    rows = [", ".join(json.dumps(n) for n in v[i:i + PLACEMENT]) for i in range(0, len(v), PLACEMENT)]
    return "[\n" + ",\n".join(pad + r for r in rows) + "\n" + " " * ind + "]"


def fmt(v, ind=0, prefix=0, comma=0):
    """JSON as the scene files write it: a value on one line when it fits."""
    one = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    if not isinstance(v, (dict, list)) or not v or ind + prefix + len(one) + comma <= WIDTH:
        return one
    pad = " " * (ind + 2)
    if isinstance(v, dict):
        items = list(v.items())
        lines = []
        for i, (k, x) in enumerate(items):
            key = json.dumps(k, ensure_ascii=False) + ": "
            if k == "placements" and isinstance(x, list) and len(x) > PLACEMENT:
                lines.append(pad + key + placement_rows(x, ind + 2))
                continue
            lines.append(pad + key + fmt(x, ind + 2, len(key), 1 if i < len(items) - 1 else 0))
        return "{\n" + ",\n".join(lines) + "\n" + " " * ind + "}"
    lines = [pad + fmt(x, ind + 2, 0, 1 if i < len(v) - 1 else 0) for i, x in enumerate(v)]
    return "[\n" + ",\n".join(lines) + "\n" + " " * ind + "]"


def object_span(text, name):
    """Start and end (exclusive) of the top-level scene object called `name`."""
    m = re.search(r'\{\s*"name":\s*"' + re.escape(name) + '"', text)
    if not m:
        raise SystemExit(f"make_levels: no object {name!r} in {SCENE}")
    depth, in_str, esc = 0, False, False
    for i in range(m.start(), len(text)):
        ch = text[i]
        if in_str:
            if esc:
                esc = False
            elif ch == "\\":
                esc = True
            elif ch == '"':
                in_str = False
        elif ch == '"':
            in_str = True
        elif ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                return m.start(), i + 1
    raise SystemExit(f"make_levels: object {name!r} in {SCENE} does not end")


def rebuilt_text(text):
    doc = json.loads(text)
    levels = next(o for o in doc["objects"] if o.get("name") == "Levels")
    by_name = {c.get("name"): c for c in levels["children"]}
    report = []
    for n in LEVELS:
        level = by_name.get(f"Level{n}")
        if level is None:
            raise SystemExit(f"make_levels: {SCENE} has no Levels/Level{n}")
        road = rebuild_level(n, level)
        report.append(f"Level{n}: {road.finish:.0f} m to the finish")
    start, end = object_span(text, "Levels")
    indent = text.rfind("\n", 0, start) + 1
    ind = start - indent
    text = text[:start] + fmt(levels, ind) + text[end:]
    times = [LEVELS[n]["time"] for n in sorted(LEVELS) if LEVELS[n]["time"] is not None]
    text, count = re.subn(r'"timeAllow":\s*\[[^\]]*\]', '"timeAllow": ' + json.dumps(times, separators=(", ", ": ")),
                          text, count=1)
    if count != 1:
        raise SystemExit(f"make_levels: no timeAllow in {SCENE}")
    json.loads(text)  # still one valid document
    return text, report


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check that the scene file is up to date")
    ap.add_argument("--scene", type=pathlib.Path, default=SCENE)
    args = ap.parse_args()
    text = args.scene.read_text(encoding="utf-8")
    new, report = rebuilt_text(text)
    if args.check:
        if new != text:
            print(f"make_levels: {args.scene} is out of date; run scripts/make_levels.py", file=sys.stderr)
            return 1
        return 0
    if new != text:
        args.scene.write_text(new, encoding="utf-8")
    print("\n".join(report))
    return 0


if __name__ == "__main__":
    sys.exit(main())
