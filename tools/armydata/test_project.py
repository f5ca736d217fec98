#!/usr/bin/env python3
"""Checks of the army-data checker and the hex geometry:
    python3 tools/armydata/test_project.py
The real sources must pass; each corrupted copy must fail."""

import contextlib
import io
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hexgrid as H  # noqa: E402
import project  # noqa: E402


def run_check(d):
    project.RIVER_SIDES = None
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        errors = project.check(d)
    return errors, out.getvalue()


class Geometry(unittest.TestCase):
    def test_neighbours_are_mutual_and_at_distance_one(self):
        for c in (2, 3, 30, 31):
            for r in (2, 20):
                for d in range(6):
                    n = H.step(c, r, d)
                    self.assertEqual(H.step(n[0], n[1], (d + 3) % 6), (c, r))
                    self.assertEqual(H.hex_distance(c, r, *n), 1)

    def test_distance_examples(self):
        # from an even column one right and one down is adjacent, from an odd one it is not
        self.assertEqual(H.hex_distance(4, 10, 5, 11), 1)
        self.assertEqual(H.hex_distance(5, 10, 6, 11), 2)
        self.assertEqual(H.hex_distance(5, 10, 5, 14), 4)

    def test_hex_line_steps_to_neighbours(self):
        for a, b in (((1, 1), (61, 49)), ((10, 30), (40, 2)), ((7, 7), (8, 7))):
            line = H.hex_line(a, b)
            self.assertEqual(line[0], a)
            self.assertEqual(line[-1], b)
            for p, q in zip(line, line[1:]):
                self.assertIsNotNone(H.direction_between(p, q))

    def test_projection_round_trip(self):
        for c, r in ((1, 1), (31, 31), (61, 49), (2, 48)):
            self.assertEqual(H.latlon_to_hex(*H.centre_latlon(c, r)), (c, r))


def corrupt_places(d):
    p = os.path.join(d, "places.json")
    obj = project.load(p)
    obj["places"][1]["lat"], obj["places"][1]["lon"] = obj["places"][0]["lat"], obj["places"][0]["lon"]
    obj["places"][1]["hex"] = obj["places"][0]["hex"]
    project.dump(p, obj)


def corrupt_road(d):
    p = os.path.join(d, "roads.json")
    obj = project.load(p)
    obj["roads"][0]["hexes"].insert(1, [60, 48])
    project.dump(p, obj)


def duplicate_unit(d):
    p = os.path.join(d, "oob.json")
    obj = project.load(p)
    obj["units"].append(dict(obj["units"][0]))
    project.dump(p, obj)


def overstack(d):
    p = os.path.join(d, "scenarios", "campaign.json")
    obj = project.load(p)
    first = [x for x in obj["deploy"] if x["arrival"] == 0][:4]
    for x in first:
        x["hex"] = first[0]["hex"]
    project.dump(p, obj)


def late_arrival(d):
    p = os.path.join(d, "scenarios", "north.json")
    obj = project.load(p)
    obj["deploy"][0]["arrival"] = obj["turns"] + 1
    project.dump(p, obj)


def wrong_side(d):
    p = os.path.join(d, "scenarios", "campaign.json")
    obj = project.load(p)
    axis = [x for x in obj["deploy"] if x["arrival"] == 0 and x["id"] < 180][0]
    axis["hex"] = [2, 2]   # far behind the Allied lines
    project.dump(p, obj)


class Checker(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.d = os.path.join(self.tmp, "armydata")
        shutil.copytree(project.ROOT, self.d)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_sources_pass(self):
        errors, out = run_check(self.d)
        self.assertEqual(errors, 0, out)

    def test_corruptions_fail(self):
        table = [
            (corrupt_places, "share hex"),
            (corrupt_road, "not adjacent"),
            (duplicate_unit, "used twice"),
            (overstack, "at most 3"),
            (late_arrival, "after the last turn"),
            (wrong_side, "does not own"),
        ]
        for mutate, message in table:
            with self.subTest(mutate.__name__):
                shutil.rmtree(self.d)
                shutil.copytree(project.ROOT, self.d)
                mutate(self.d)
                errors, out = run_check(self.d)
                self.assertGreater(errors, 0)
                self.assertIn(message, out)


if __name__ == "__main__":
    unittest.main()
