#!/usr/bin/env python3
"""Projection and checker for the army-data sources in data/armydata/.

    project.py hex LAT LON        print the hex (column, row) of a point
    project.py centre COL ROW     print the latitude/longitude of a hex centre
    project.py fill [DIR]         recompute every derived field: place hexes,
                                  river hexsides, road hex paths, the terrain
                                  and control grids painted from their regions
    project.py check [DIR]        check the sources; exit status 1 on an error
    project.py tables [DIR]       print the arrival tables of data/README.md

Standard library only.  DIR defaults to data/armydata beside this script's
repository.  The projection itself lives in hexgrid.py.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hexgrid as H  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                     "..", "..", "data", "armydata"))

TERRAIN_LETTERS = {".": 1, "w": 2, "f": 3, "c": 4, "W": 5, "F": 6, "T": 7}
CONTROL_LETTERS = {"-": 0, "A": 1, "X": 2}


# ---------------------------------------------------------------- file helpers

def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def dump(path, obj):
    """JSON with one record per line, so that diffs stay readable."""
    def enc(v, depth):
        if isinstance(v, dict) and depth < 2:
            inner = ",\n".join(" " * (depth + 1) + json.dumps(k, ensure_ascii=False)
                               + ": " + enc(x, depth + 1) for k, x in v.items())
            return "{\n" + inner + "\n" + " " * depth + "}"
        if isinstance(v, list) and v and isinstance(v[0], dict) and depth < 3:
            inner = ",\n".join(" " * (depth + 1) + json.dumps(x, ensure_ascii=False)
                               for x in v)
            return "[\n" + inner + "\n" + " " * depth + "]"
        return json.dumps(v, ensure_ascii=False)
    with open(path, "w", encoding="utf-8") as f:
        f.write(enc(obj, 0) + "\n")


def read_grid(path, letters):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            rows.append(line)
    return rows


def write_grid(path, header, rows):
    with open(path, "w", encoding="utf-8") as f:
        for h in header:
            f.write("# " + h + "\n")
        f.write("#    " + "".join(str(c // 10) if c % 10 == 0 else " "
                                  for c in range(1, H.COLS + 1)) + "\n")
        f.write("#    " + "".join(str(c % 10) for c in range(1, H.COLS + 1)) + "\n")
        for r, row in enumerate(rows, 1):
            f.write(row + "\n")


# ---------------------------------------------------------------- geometry

def point_in_polygon(x, y, poly):
    inside = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xi:
                inside = not inside
    return inside


def places_by_name(places):
    return {p["name"]: p for p in places}


def resolve_point(p, names):
    """A waypoint is a place name or a [lat, lon] pair."""
    if isinstance(p, str):
        q = names[p]
        return q["lat"], q["lon"]
    return p[0], p[1]


def river_hexsides(points):
    """Every hexside whose centre-to-centre segment the river line crosses,
    as [col, row, direction] with the hex on the smaller (col, row) side."""
    line = [H.to_km(la, lo) for la, lo in points]
    out = set()
    for c in range(1, H.COLS + 1):
        for r in range(1, H.ROWS + 1):
            a = H.centre_km(c, r)
            for d in (1, 2, 3):   # each hexside once: toward NE, SE, S
                nc, nr = H.step(c, r, d)
                if not H.in_play_area(nc, nr):
                    continue
                b = H.centre_km(nc, nr)
                for i in range(len(line) - 1):
                    if H.segments_intersect(a, b, line[i], line[i + 1]):
                        out.add((c, r, d))
                        break
    return [list(t) for t in sorted(out)]


def on_edge(c, r):
    return c in (1, H.COLS) or r in (1, H.ROWS)


def edge_hex_of_road(road):
    """The hex where a road leaves the map: its last hex on a map edge."""
    ends = [road["hexes"][-1], road["hexes"][0]]
    for h in ends:
        if on_edge(*h):
            return list(h)
    raise SystemExit("road %s does not reach a map edge" % road["name"])


RIVER_SIDES = None


def river_side_set(d=None):
    """All river hexsides as a set of (hex, hex) pairs, both orders."""
    global RIVER_SIDES
    if RIVER_SIDES is None or RIVER_SIDES[0] != (d or ROOT):
        RIVER_SIDES = (d or ROOT, set())
        rv = load(os.path.join(d or ROOT, "rivers.json"))
        for r in rv["rivers"]:
            for c, rr, dd in r.get("hexsides", []):
                n = H.step(c, rr, dd)
                RIVER_SIDES[1].add(((c, rr), n))
                RIVER_SIDES[1].add((n, (c, rr)))
    return RIVER_SIDES[1]


def road_segment(a, b, d=None):
    """Hexes from a to b: the straightest path that crosses as few river
    hexsides as it can, so that a road along a valley keeps to its bank and
    bridges a river only where its two ends lie on different banks."""
    import heapq
    sides = river_side_set(d)
    ax, ay = H.centre_km(*a)
    bx, by = H.centre_km(*b)
    seg_len = max(((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5, 1e-9)

    def off_line(h):
        x, y = H.centre_km(*h)
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / seg_len ** 2))
        px, py = ax + t * (bx - ax), ay + t * (by - ay)
        return ((x - px) ** 2 + (y - py) ** 2) ** 0.5 / H.HEX_KM

    start, goal = tuple(a), tuple(b)
    best = {start: 0.0}
    prev = {}
    heap = [(0.0, start)]
    while heap:
        cost, h = heapq.heappop(heap)
        if h == goal:
            break
        if cost > best.get(h, 1e18):
            continue
        for dd in range(6):
            n = H.step(h[0], h[1], dd)
            if not H.in_play_area(*n) and n != goal:
                continue
            step_cost = 1.0 + 0.6 * off_line(n) + (6.0 if (h, n) in sides else 0.0)
            nc = cost + step_cost
            if nc < best.get(n, 1e18) - 1e-9:
                best[n] = nc
                prev[n] = h
                heapq.heappush(heap, (nc, n))
    path = [goal]
    while path[-1] != start:
        path.append(prev[path[-1]])
    return path[::-1]


def road_path(via, names, d=None):
    hexes = []
    pts = [H.latlon_to_hex(*resolve_point(p, names)) for p in via]
    pts = [(min(max(c, 1), H.COLS), min(max(r, 1), H.ROWS)) for c, r in pts]
    for a, b in zip(pts, pts[1:]):
        seg = road_segment(a, b, d)
        if hexes and hexes[-1] == seg[0]:
            seg = seg[1:]
        hexes.extend(seg)
    # clamp to the play area (roads that leave by a map edge end there)
    return [list(h) for h in hexes if H.in_play_area(*h)]


def bridge_of(d, road_name, river_name):
    """The first crossing of a road over a river: (hex, direction), or None."""
    road = [r for r in load(os.path.join(d, "roads.json"))["roads"] if r["name"] == road_name]
    river = [r for r in load(os.path.join(d, "rivers.json"))["rivers"] if r["name"] == river_name]
    if not road or not river:
        return None
    sides = set()
    for c, r, dd in river[0]["hexsides"]:
        n = H.step(c, r, dd)
        sides.add(((c, r), n))
        sides.add((n, (c, r)))
    hx = road[0]["hexes"]
    for a, b in zip(hx, hx[1:]):
        if (tuple(a), tuple(b)) in sides:
            return list(a), H.direction_between(a, b)
    return None


# ---------------------------------------------------------------- fill

def fill(d):
    pl = load(os.path.join(d, "places.json"))
    for p in pl["places"]:
        p["hex"] = list(H.latlon_to_hex(p["lat"], p["lon"]))
        p.setdefault("label", p["hex"])
    dump(os.path.join(d, "places.json"), pl)
    names = places_by_name(pl["places"])

    rv = load(os.path.join(d, "rivers.json"))
    for r in rv["rivers"]:
        pts = [resolve_point(p, names) for p in r["points"]]
        r["hexsides"] = river_hexsides(pts)
    dump(os.path.join(d, "rivers.json"), rv)

    rd = load(os.path.join(d, "roads.json"))
    for r in rd["roads"]:
        r["hexes"] = road_path(r["via"], names, d)
    dump(os.path.join(d, "roads.json"), rd)

    ep = load(os.path.join(d, "entrypoints.json"))
    by_road = {r["name"]: r for r in rd["roads"]}
    for e in ep["entryPoints"]:
        e["entryHex"] = edge_hex_of_road(by_road[e["road"]])
        e["markedHex"] = e["entryHex"]
    dump(os.path.join(d, "entrypoints.json"), ep)

    paint_terrain(d, pl["places"])
    paint_control(d)

    oob_path = os.path.join(d, "oob.json")
    if os.path.exists(oob_path):
        dump(oob_path, load(oob_path))
    sdir = os.path.join(d, "scenarios")
    for fn in sorted(os.listdir(sdir)):
        if fn.endswith(".json") and not fn.startswith("front-"):
            sc = load(os.path.join(sdir, fn))
            for key in ("defendedMarks", "resupplyMarkers", "greifPoints"):
                for m in sc.get(key, []):
                    if "place" in m:
                        m["hex"] = names[m["place"]]["hex"]
            for v in sc.get("victory", []):
                v["index"] = names[v["place"]]["index"]
            for b in sc.get("blownBridges", []):
                found = bridge_of(d, b["road"], b["river"])
                if found is None:
                    raise SystemExit("%s: road %s does not cross %s" % (fn, b["road"], b["river"]))
                b["hex"], b["direction"] = found
            dump(os.path.join(sdir, fn), sc)


def paint_terrain(d, places):
    src = load(os.path.join(d, "terrain-regions.json"))
    grid = [[src["default"]] * H.COLS for _ in range(H.ROWS)]
    polys = []
    for reg in src["regions"]:
        polys.append((reg["terrain"], [H.to_km(la, lo) for la, lo in reg["polygon"]]))
    for c in range(1, H.COLS + 1):
        for r in range(1, H.ROWS + 1):
            x, y = H.centre_km(c, r)
            for t, poly in polys:        # later regions paint over earlier ones
                if point_in_polygon(x, y, poly):
                    grid[r - 1][c - 1] = t
    for p in places:
        if p.get("town"):
            c, r = p["hex"]
            grid[r - 1][c - 1] = "T"
    write_grid(os.path.join(d, "terrain.txt"), src["header"],
               ["".join(row) for row in grid])


def paint_control(d):
    sdir = os.path.join(d, "scenarios")
    for fn in sorted(os.listdir(sdir)):
        if not (fn.startswith("front-") and fn.endswith(".json")):
            continue
        fr = load(os.path.join(sdir, fn))
        line = [H.to_km(la, lo) for la, lo in fr["line"]]
        rows = []
        for r in range(1, H.ROWS + 1):
            row = []
            for c in range(1, H.COLS + 1):
                x, y = H.centre_km(c, r)
                row.append("X" if x > front_x(line, y) else "A")
            rows.append(row)
        for e in fr.get("exceptions", []):
            c, r = H.latlon_to_hex(e["lat"], e["lon"])
            rows[r - 1][c - 1] = e["owner"]
        out = fn.replace("front-", "control-").replace(".json", ".txt")
        write_grid(os.path.join(sdir, out), fr["header"], ["".join(r) for r in rows])


def front_x(line, y):
    """East-west position (km) of the front line at north-south position y."""
    if y <= line[0][1]:
        return line[0][0]
    for (x1, y1), (x2, y2) in zip(line, line[1:]):
        if y1 <= y <= y2:
            return x1 + (x2 - x1) * (y - y1) / (y2 - y1) if y2 != y1 else max(x1, x2)
    return line[-1][0]


# ---------------------------------------------------------------- check

class Checker:
    def __init__(self):
        self.errors = 0
        self.notes = []

    def err(self, msg):
        self.errors += 1
        print("error:", msg)

    def note(self, msg):
        self.notes.append(msg)


def check(d):
    ck = Checker()
    pl = load(os.path.join(d, "places.json"))["places"]
    names = places_by_name(pl)

    # places
    seen_hex, seen_idx = {}, set()
    for p in pl:
        if not 1 <= p["index"] <= 99:
            ck.err("place %s: index %d outside 1-99" % (p["name"], p["index"]))
        if p["index"] in seen_idx:
            ck.err("place index %d used twice" % p["index"])
        seen_idx.add(p["index"])
        if len(p["name"].encode("cp1252")) > 19:
            ck.err("place name too long: %s" % p["name"])
        h = tuple(H.latlon_to_hex(p["lat"], p["lon"]))
        if list(h) != p.get("hex"):
            ck.err("place %s: hex %s, projection gives %s (run fill)" % (p["name"], p.get("hex"), h))
        if not H.in_play_area(*h):
            ck.err("place %s outside the play area: %s" % (p["name"], h))
        if h in seen_hex:
            ck.err("places %s and %s share hex %s" % (p["name"], seen_hex[h], h))
        seen_hex[h] = p["name"]

    # terrain
    terr = read_grid(os.path.join(d, "terrain.txt"), TERRAIN_LETTERS)
    if len(terr) != H.ROWS or any(len(r) != H.COLS for r in terr):
        ck.err("terrain.txt must hold %d rows of %d letters" % (H.ROWS, H.COLS))
    for r, row in enumerate(terr, 1):
        for c, ch in enumerate(row, 1):
            if ch not in TERRAIN_LETTERS:
                ck.err("terrain.txt: unknown letter %r at %d,%d" % (ch, c, r))

    # rivers
    rivers = load(os.path.join(d, "rivers.json"))["rivers"]
    side_class = {}
    for rv in rivers:
        if rv["class"] not in ("major", "minor"):
            ck.err("river %s: class must be major or minor" % rv["name"])
        pts = [resolve_point(p, names) for p in rv["points"]]
        if river_hexsides(pts) != rv["hexsides"]:
            ck.err("river %s: hexsides differ from its points (run fill)" % rv["name"])
        for c, r, dd in rv["hexsides"]:
            n = H.step(c, r, dd)
            if not (H.in_play_area(c, r) and H.in_play_area(*n)):
                ck.err("river %s: hexside %d,%d,%d leaves the play area" % (rv["name"], c, r, dd))
            key = (c, r, dd)
            cls = 3 if rv["class"] == "major" else 2
            side_class[key] = max(side_class.get(key, 0), cls)

    # roads
    roads = load(os.path.join(d, "roads.json"))["roads"]
    links = {}
    for rd in roads:
        if rd["class"] not in ("main", "minor"):
            ck.err("road %s: class must be main or minor" % rd["name"])
        for p in rd["via"]:
            if isinstance(p, str) and p not in names:
                ck.err("road %s: unknown place %s" % (rd["name"], p))
        hx = rd["hexes"]
        if hx != road_path(rd["via"], names, d):
            ck.err("road %s: hexes differ from its waypoints (run fill)" % rd["name"])
        for a, b in zip(hx, hx[1:]):
            dd = H.direction_between(a, b)
            if dd is None:
                ck.err("road %s: %s and %s are not adjacent" % (rd["name"], a, b))
                continue
            links[(tuple(a), dd)] = rd["class"]
            links[(tuple(b), (dd + 3) % 6)] = rd["class"]
    # symmetric links: every link has its mirror
    for (h, dd), cls in links.items():
        n = H.step(h[0], h[1], dd)
        if (n, (dd + 3) % 6) not in links:
            ck.err("road link %s dir %d has no mirror" % (h, dd))
    # bridges: road links across river hexsides
    bridges = []
    for (h, dd) in links:
        key = (h[0], h[1], dd) if dd in (1, 2, 3) else None
        if key is None:
            n = H.step(h[0], h[1], dd)
            key = (n[0], n[1], (dd + 3) % 6)
        if key in side_class and dd in (1, 2, 3):
            bridges.append((h, dd, side_class[key]))
    ck.note("%d bridges (road links across river hexsides)" % len(bridges))

    # every place should be on a road
    road_hexes = {tuple(h) for rd in roads for h in rd["hexes"]}
    for p in pl:
        if tuple(p["hex"]) not in road_hexes:
            ck.note("place %s is not on a road" % p["name"])

    # entry points
    eps = load(os.path.join(d, "entrypoints.json"))["entryPoints"]
    if len(eps) > 30:
        ck.err("more than 30 entry points")
    ep_names = set()
    for e in eps:
        ep_names.add(e["name"])
        if e["force"] not in (1, 2, 3):
            ck.err("entry point %s: force must be 1, 2 or 3" % e["name"])
        for k in ("entryHex", "markedHex"):
            c, r = e[k]
            if not H.in_play_area(c, r):
                ck.err("entry point %s: %s outside the play area" % (e["name"], k))
            if not (c in (1, H.COLS) or r in (1, H.ROWS)):
                ck.err("entry point %s: %s is not on a map edge" % (e["name"], k))
        if tuple(e["entryHex"]) not in road_hexes:
            ck.note("entry point %s is not on a road" % e["name"])

    oob = check_oob(d, ck, ep_names, names)
    check_scenarios(d, ck, oob, names, ep_names)

    for n in ck.notes:
        print("note:", n)
    print("%d error(s)" % ck.errors)
    return ck.errors


def check_oob(d, ck, ep_names, names):
    oob = load(os.path.join(d, "oob.json"))
    ids = {}
    for u in oob["units"]:
        if u["id"] in ids:
            ck.err("unit id %d used twice" % u["id"])
        ids[u["id"]] = u
        if not 1 <= u["id"] <= 406:
            ck.err("unit id %d outside the designation table" % u["id"])
        if not 0 <= u["unitClass"] <= 16:
            ck.err("unit %d: unitClass %d" % (u["id"], u["unitClass"]))
        if not 0 <= u["moveClass"] <= 4:
            ck.err("unit %d: moveClass %d" % (u["id"], u["moveClass"]))
        if u["allowance"][0] + u["allowance"][1] > 26:
            ck.err("unit %d: operation allowance above 26" % u["id"])
        if len(u["attack"]) != 3 or len(u["defence"]) != 3:
            ck.err("unit %d: attack and defence need three steps" % u["id"])
        if u["force"] == 3 and u["moveClass"] == 2:
            ck.err("unit %d: moveClass 2 is kept for Allied units" % u["id"])
    armies = {a["key"]: a for a in oob["armies"]}
    divs = {v["key"]: v for v in oob["divisions"]}
    if len(armies) > 30 or len(divs) > 100:
        ck.err("too many armies or divisions")
    for k, a in armies.items():
        if not 2001 <= k <= 2030:
            ck.err("army key %d outside 2001-2030" % k)
    def text_fits(what, text, limit):
        if len(text.encode("cp1252")) > limit:
            ck.err("%s: %r is longer than %d characters" % (what, text, limit))
    for a in oob["armies"]:
        text_fits("army %d short name" % a["key"], a["shortName"], 29)
        text_fits("army %d long name" % a["key"], a["longName"], 49)
    for v in oob["divisions"]:
        text_fits("division %d short name" % v["key"], v["shortName"], 19)
        text_fits("division %d long name" % v["key"], v["longName"], 40)
    for k, v in divs.items():
        if not 1001 <= k <= 1100:
            ck.err("division key %d outside 1001-1100" % k)
        if len(v["members"]) > 4:
            ck.err("division %d has more than four members" % k)
        if v["army"] not in armies:
            ck.err("division %d: unknown army %d" % (k, v["army"]))
    for u in oob["units"]:
        f = u["formation"]
        if f not in armies and f not in divs:
            ck.err("unit %d: unknown formation %d" % (u["id"], f))
        if f in divs and u["id"] not in divs[f]["members"]:
            ck.err("unit %d not listed in division %d" % (u["id"], f))
    for k, v in divs.items():
        for m in v["members"]:
            if m not in ids or ids[m]["formation"] != k:
                ck.err("division %d lists unit %d which is not its own" % (k, m))
            elif v["army"] in armies and ids[m]["force"] != armies[v["army"]]["force"]:
                ck.err("unit %d of division %d belongs to another force than its army" % (m, k))
    for k, a in armies.items():
        mem = [u["id"] for u in oob["units"] if u["formation"] == k]
        if len(mem) > 40:
            ck.err("army %d has more than 40 members" % k)
    return {"ids": ids, "divs": divs, "armies": armies}


def check_scenarios(d, ck, oob, names, ep_names):
    sdir = os.path.join(d, "scenarios")
    for fn in sorted(os.listdir(sdir)):
        if not fn.endswith(".json") or fn.startswith("front-"):
            continue
        sc = load(os.path.join(sdir, fn))
        tag = "scenario " + fn
        turns = sc["turns"]
        for key, limit in (("title", 18), ("alliedText", 24), ("axisText", 22), ("name", 8)):
            if len(sc[key].encode("cp1252")) > limit:
                ck.err("%s: %s longer than %d characters" % (tag, key, limit))
        if not 1 <= turns <= 70:
            ck.err("%s: turns must be 1-70" % tag)
        ctl = read_grid(os.path.join(sdir, sc["control"]), CONTROL_LETTERS)
        if len(ctl) != H.ROWS or any(len(r) != H.COLS for r in ctl):
            ck.err("%s: control grid size" % tag)
        count = {}
        for dep in sc["deploy"]:
            u = oob["ids"].get(dep["id"])
            if u is None:
                ck.err("%s: unknown unit id %d" % (tag, dep["id"]))
                continue
            if dep.get("arrival", 0) > turns:
                ck.err("%s: unit %d arrives on turn %d, after the last turn" % (tag, dep["id"], dep["arrival"]))
            c, r = dep["hex"]
            if not H.in_play_area(c, r):
                ck.err("%s: unit %d set up outside the play area" % (tag, dep["id"]))
                continue
            if dep.get("arrival", 0) == 0:
                count[(c, r)] = count.get((c, r), 0) + 1
                side = 2 if u["force"] == 3 else 1
                owner = CONTROL_LETTERS.get(ctl[r - 1][c - 1], 0)
                if owner != side and u["unitClass"] != 16:
                    ck.err("%s: unit %d set up on a hex its side does not own (%d,%d)" % (tag, dep["id"], c, r))
            if dep.get("entry") and dep["entry"] not in ep_names:
                ck.err("%s: unit %d: unknown entry point %s" % (tag, dep["id"], dep["entry"]))
        for h, n in count.items():
            if n > 3:
                ck.err("%s: %d units set up on hex %s (at most 3)" % (tag, n, h))
        ids = [dep["id"] for dep in sc["deploy"]]
        if len(ids) != len(set(ids)):
            ck.err("%s: a unit is deployed twice" % tag)
        if len(sc["weather"]) != turns:
            ck.err("%s: weather needs one entry per turn" % tag)
        for v in sc.get("victory", []):
            if v["place"] not in names:
                ck.err("%s: victory record for unknown place %s" % (tag, v["place"]))
            for side in ("axis", "allied"):
                w = v[side]["windows"]
                if len(w) > 3:
                    ck.err("%s: %s: at most three windows" % (tag, v["place"]))
                for first, last, pts in w:
                    if first > turns or last > turns:
                        ck.err("%s: %s: window past the last turn" % (tag, v["place"]))
        for wd in sc.get("withdrawals", []):
            if len(wd["units"]) > 6:
                ck.err("%s: at most six units per withdrawal record" % tag)
            for i in wd["units"]:
                if i not in ids:
                    ck.err("%s: withdrawn unit %d is not deployed" % (tag, i))
        for b in sc.get("blownBridges", []):
            if bridge_of(d, b["road"], b["river"]) != (b.get("hex"), b.get("direction")):
                ck.err("%s: blown bridge %s over %s not found (run fill)" % (tag, b["road"], b["river"]))
        hb = sc.get("heldBack")
        if hb:
            if len(hb["divisions"]) > 5:
                ck.err("%s: at most five held-back divisions" % tag)
            for k in hb["divisions"]:
                if k not in oob["divs"]:
                    ck.err("%s: held-back division %d unknown" % (tag, k))
        for s in sc.get("schedule", []):
            if not 1 <= s["turn"] <= turns:
                ck.err("%s: schedule entry on turn %d" % (tag, s["turn"]))
            limits = {"armour": 15, "infantry": 255, "support": 15, "aircraft": 15, "supply": 4,
                      "markers": 3 if s["force"] == 3 else 4}
            for k, top in limits.items():
                if not 0 <= s[k] <= top:
                    ck.err("%s: schedule turn %d force %d: %s %d outside 0-%d" % (tag, s["turn"], s["force"], k, s[k], top))
        for w in sc["weather"]:
            if w["code"] not in (1, 2, 3):
                ck.err("%s: weather code %d on turn %d" % (tag, w["code"], w["turn"]))
        if [w["turn"] for w in sc["weather"]] != list(range(1, turns + 1)):
            ck.err("%s: weather turns must run 1 to %d" % (tag, turns))
        if hb:
            for k in hb["divisions"]:
                for m in oob["divs"].get(k, {}).get("members", []):
                    if m not in ids:
                        ck.err("%s: unit %d of held-back division %d has no deployment" % (tag, m, k))
        if len(sc.get("schedule", [])) > 210:
            ck.err("%s: more than 210 schedule entries" % tag)


def tables(d):
    """The arrival tables of data/README.md, made from oob.json and the campaign."""
    o = load(os.path.join(d, "oob.json"))
    sc = load(os.path.join(d, "scenarios", "campaign.json"))
    pl = load(os.path.join(d, "places.json"))["places"]
    arm = {a["key"]: a for a in o["armies"]}
    dep = {x["id"]: x for x in sc["deploy"]}

    def date(t):
        if t == 0:
            return "16 Dec, set up"
        day = 16 + (t - 1) // 2
        half = "AM" if t % 2 else "PM"
        return ("%d Dec" % day if day <= 31 else "%d Jan" % (day - 31)) + " " + half

    def near(h):
        return min(pl, key=lambda p: H.hex_distance(h[0], h[1], *p["hex"]))["name"]

    held = set(sc.get("heldBack", {}).get("divisions", []))
    print("| key | division | corps or army | arrival turn | date | where | source |")
    print("|---|---|---|---|---|---|---|")
    for v in o["divisions"]:
        ms = [dep[m] for m in v["members"] if m in dep]
        if v["key"] in held:
            print("| %d | %s | %s | held back | - | east edge | design: went to Alsace (Nordwind); "
                  "released only by the British commitment |" % (v["key"], v["longName"], arm[v["army"]]["shortName"]))
            continue
        if not ms:
            continue
        t = min(x["arrival"] for x in ms)
        first = [x for x in ms if x["arrival"] == t][0]
        src = max((x["source"] for x in ms), key=len)
        later = sorted(set(x["arrival"] for x in ms) - {t})
        tt = str(t) + ("" if not later else " (others " + ", ".join(str(a) for a in later) + ")")
        print("| %d | %s | %s | %s | %s | %s | %s |" % (v["key"], v["longName"], arm[v["army"]]["shortName"],
                                                         tt, date(t), near(first["hex"]), src))
    print()
    print("Units outside the divisions (corps and army troops):")
    print()
    print("| id | unit | corps or army | arrival turn | date | where | source |")
    print("|---|---|---|---|---|---|---|")
    for u in o["units"]:
        if u["formation"] > 2000 and u["id"] in dep:
            x = dep[u["id"]]
            print("| %d | %s | %s | %d | %s | %s | %s |" % (u["id"], u["name"], arm[u["formation"]]["shortName"],
                                                         x["arrival"], date(x["arrival"]), near(x["hex"]), x["source"]))


def main(argv):
    if len(argv) >= 2 and argv[1] == "hex":
        print(*H.latlon_to_hex(float(argv[2]), float(argv[3])))
        return 0
    if len(argv) >= 2 and argv[1] == "centre":
        la, lo = H.centre_latlon(int(argv[2]), int(argv[3]))
        print("%.4f %.4f" % (la, lo))
        return 0
    d = argv[2] if len(argv) > 2 else ROOT
    if len(argv) >= 2 and argv[1] == "fill":
        fill(d)
        return 0
    if len(argv) >= 2 and argv[1] == "tables":
        tables(d)
        return 0
    if len(argv) >= 2 and argv[1] == "check":
        return 1 if check(d) else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
