"""Hex grid of the battle map and the projection from latitude/longitude.

The map is 65 x 55 hexes in column-offset layout; the play area is columns
1-61 and rows 1-49.  Odd columns sit half a hex higher than even columns.
Directions: 0 N, 1 NE, 2 SE, 3 S, 4 SW, 5 NW.

Projection (documented in data/README.md): an equirectangular projection
about latitude 50.15 N.  The centre of hex (1, 1) lies at 50.715 N,
4.760 E; neighbouring hex centres are HEX_KM apart; columns are
HEX_KM * sqrt(3)/2 apart; rows HEX_KM apart, even columns shifted half a
row to the south.
"""

import math

COLS, ROWS = 61, 49            # play area: 1..COLS, 1..ROWS
GRID_COLS, GRID_ROWS = 65, 55  # stored grid: 0..64, 0..54

LAT_REF = 50.15                # latitude of true scale
ORIGIN_LAT = 50.715            # centre of hex (1, 1)
ORIGIN_LON = 4.760
HEX_KM = 2.65                  # centre-to-centre distance of neighbours
KM_PER_DEG_LAT = 111.2
KM_PER_DEG_LON = 111.32 * math.cos(math.radians(LAT_REF))
COL_KM = HEX_KM * math.sqrt(3) / 2

# (dx, dy) per direction, for even and odd columns
STEP_EVEN = [(0, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0)]
STEP_ODD = [(0, -1), (1, -1), (1, 0), (0, 1), (-1, 0), (-1, -1)]
DIRECTION_NAMES = ["N", "NE", "SE", "S", "SW", "NW"]


def in_play_area(c, r):
    return 1 <= c <= COLS and 1 <= r <= ROWS


def step(c, r, d):
    dx, dy = (STEP_ODD if c % 2 else STEP_EVEN)[d]
    return c + dx, r + dy


def neighbours(c, r):
    return [step(c, r, d) for d in range(6)]


def direction_between(a, b):
    """Direction 0-5 from hex a to the adjacent hex b, or None."""
    for d in range(6):
        if step(a[0], a[1], d) == (b[0], b[1]):
            return d
    return None


def hex_distance(x1, y1, x2, y2):
    """The game's own distance rule (column-offset grid)."""
    dx, dy = abs(x2 - x1), abs(y2 - y1)
    if (x1 % 2 == 0 and y2 >= y1) or (x1 % 2 == 1 and y2 <= y1):
        m = dx + 1
    else:
        m = dx
    return dx + max(0, dy - m // 2)


def to_km(lat, lon):
    """Kilometres east and south of the centre of hex (1, 1)."""
    return ((lon - ORIGIN_LON) * KM_PER_DEG_LON,
            (ORIGIN_LAT - lat) * KM_PER_DEG_LAT)


def centre_km(c, r):
    x = (c - 1) * COL_KM
    y = (r - 1) * HEX_KM + (0.0 if c % 2 else HEX_KM / 2)
    return x, y


def centre_latlon(c, r):
    x, y = centre_km(c, r)
    return ORIGIN_LAT - y / KM_PER_DEG_LAT, ORIGIN_LON + x / KM_PER_DEG_LON


def km_to_hex(x, y):
    """The hex whose centre is nearest to the point (the hex containing it)."""
    best = None
    c0 = int(math.floor(x / COL_KM)) + 1
    for c in range(c0 - 1, c0 + 3):
        off = 0.0 if c % 2 else HEX_KM / 2
        r0 = int(round((y - off) / HEX_KM)) + 1
        for r in (r0 - 1, r0, r0 + 1):
            cx, cy = centre_km(c, r)
            dist = (cx - x) ** 2 + (cy - y) ** 2
            if best is None or dist < best[0]:
                best = (dist, c, r)
    return best[1], best[2]


def latlon_to_hex(lat, lon):
    return km_to_hex(*to_km(lat, lon))


# cube coordinates for line drawing (even columns pushed down = "even-q")
def to_cube(c, r):
    x = c
    z = r - (c + (c & 1)) // 2
    return x, -x - z, z


def from_cube(x, y, z):
    c = x
    r = z + (c + (c & 1)) // 2
    return c, r


def cube_round(fx, fy, fz):
    rx, ry, rz = round(fx), round(fy), round(fz)
    ddx, ddy, ddz = abs(rx - fx), abs(ry - fy), abs(rz - fz)
    if ddx > ddy and ddx > ddz:
        rx = -ry - rz
    elif ddy > ddz:
        ry = -rx - rz
    else:
        rz = -rx - ry
    return rx, ry, rz


def hex_line(a, b):
    """Hexes from a to b inclusive, each adjacent to the next."""
    ax, ay, az = to_cube(*a)
    bx, by, bz = to_cube(*b)
    n = max(abs(ax - bx), abs(ay - by), abs(az - bz))
    out = []
    for i in range(n + 1):
        t = 0.0 if n == 0 else i / n
        # a tiny nudge keeps ties off exact hex corners
        fx = ax + (bx - ax) * t + 1e-6
        fy = ay + (by - ay) * t + 2e-6
        fz = az + (bz - az) * t - 3e-6
        h = from_cube(*cube_round(fx, fy, fz))
        if not out or out[-1] != h:
            out.append(h)
    return out


def segments_intersect(p1, p2, q1, q2):
    def orient(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    d1 = orient(q1, q2, p1)
    d2 = orient(q1, q2, p2)
    d3 = orient(p1, p2, q1)
    d4 = orient(p1, p2, q2)
    return (d1 > 0) != (d2 > 0) and (d3 > 0) != (d4 > 0)
