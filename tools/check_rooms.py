#!/usr/bin/env python3
"""Checks that the rooms (sub-folders) of one source folder depend on each other one way only.

A folder such as game/screens is split into rooms, each its own library, listed lowest first:

    tools/check_rooms.py game/screens common map popups play start

A file of a room may include files of its own room and of rooms listed before it; an include
that runs to a room listed after it is reported, and so is any cycle between rooms (which the
upward includes imply, but the cycle names the rooms that knot together). Headers and sources
of one name must sit in the same room (the top counts as a room here), so that a lower library
never needs code of a higher one at link time. Files at the top of the folder (not in a sub-folder) count as one room above all
the others: they may use every room, and no room may include them. Includes are read as the project writes them, from the repository root
("game/screens/map/view/mapServices.h").

Options:
  --mapping FILE   a tab-separated file "old path<TAB>new path" applied before checking, to try
                   a cut before moving anything (the paths as in the includes).
  --libs DIR=LIB   (repeatable) a built static library per room: the undefined symbols of each
                   are looked up with nm in the libraries of the higher rooms, so that calls
                   going the wrong way are found even without an include. A room built as several
                   libraries (rooms of its own) names them all, comma-separated: map=a.a,b.a.
  --edges          prints every include between rooms as well (lowest first).
  --door HEADER    (repeatable) a header of a room whose source sits at the folder's top on
                   purpose: a door through which a low room calls the top at run time (the
                   engine's window loop calling the shell door, whose defaults reach every room).
                   Any other header and source split between rooms is reported, the top included.

Exit status 0 when nothing runs upward, 1 otherwise.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inl')


def read_mapping(path):
    mapping = {}
    if not path:
        return mapping
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            old, new = line.split('\t')
            mapping[old] = new
    return mapping


def collect(root, folder, mapping):
    """Every source file under folder: {virtual path: [virtual include paths]}."""
    files = {}
    base = os.path.join(root, folder)
    for dirpath, _, names in os.walk(base):
        for name in names:
            if not name.endswith(SOURCE_EXT):
                continue
            real = os.path.relpath(os.path.join(dirpath, name), root)
            with open(os.path.join(root, real), encoding='utf-8', errors='replace') as f:
                text = f.read()
            incs = [mapping.get(i, i) for i in INCLUDE.findall(text)]
            files[mapping.get(real, real)] = incs
    return files


TOP = '(top)'


def room_of(path, folder, rooms):
    rel = os.path.relpath(path, folder)
    parts = rel.split(os.sep)
    if len(parts) < 2:
        return TOP  # at the folder's top: above every room
    return parts[0] if parts[0] in rooms else None


def strongly_connected(nodes, edges):
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            out.append(sorted(comp))

    for v in nodes:
        if v not in index:
            visit(v)
    return [c for c in out if len(c) > 1]


def defined_and_undefined(libs):
    """The symbols the libraries (comma-separated) define, and those they use but define not."""
    defined, undefined = set(), set()
    for lib in libs.split(','):
        res = subprocess.run(['nm', '-C', '--defined-only', '-g', lib], capture_output=True, text=True, check=True)
        defined |= {l.split(' ', 2)[2] for l in res.stdout.splitlines()
                    if l.count(' ') >= 2 and l.split(' ')[1] in 'TDBRVW'}
        res = subprocess.run(['nm', '-C', '-u', lib], capture_output=True, text=True, check=True)
        undefined |= {l.strip().split(' ', 1)[1] for l in res.stdout.splitlines() if l.strip().startswith('U ')}
    return defined, undefined - defined


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('folder', help='the folder split into rooms, from the repository root')
    ap.add_argument('rooms', nargs='+', help='the rooms, lowest first')
    ap.add_argument('--root', default='.', help='the repository root')
    ap.add_argument('--mapping', help='old path<TAB>new path, applied before checking')
    ap.add_argument('--libs', action='append', default=[], help='ROOM=path/to/lib.a')
    ap.add_argument('--edges', action='store_true', help='print every include between rooms')
    ap.add_argument('--door', action='append', default=[],
                    help='a header of a room whose source sits at the folder\'s top on purpose')
    a = ap.parse_args()

    folder = a.folder.rstrip('/')
    rank = {r: i for i, r in enumerate(a.rooms)}
    rank[TOP] = len(a.rooms)
    mapping = read_mapping(a.mapping)
    files = collect(a.root, folder, mapping)

    problems = 0
    homeless = sorted(p for p in files if room_of(p, folder, rank) is None)
    for p in homeless:
        print(f'not in a room: {p}')
    problems += len(homeless)

    # A header and its source live together.
    # The files at the folder's top count too: a header of a room whose source sits at the top
    # lets the room call upward at link time. Only a door named with --door may do that.
    doors = {mapping.get(d, d) for d in a.door}
    door_stems = {os.path.splitext(os.path.basename(d))[0] for d in doors}
    stems = collections.defaultdict(set)
    for p in files:
        r = room_of(p, folder, rank)
        if r is not None:
            stems[os.path.splitext(os.path.basename(p))[0]].add(r)
    for stem, rs in sorted(stems.items()):
        if len(rs) > 1 and not (stem in door_stems and len(rs) == 2 and TOP in rs):
            print(f'split between rooms: {stem} in {", ".join(sorted(rs))}')
            problems += 1
    for d in sorted(doors):
        if d not in files:
            print(f'no such door: {d}')
            problems += 1
        else:
            print(f'door: {d} (its source at the top: the one upward call allowed)')

    room_edges = collections.defaultdict(set)
    counts = collections.Counter()
    upward = []
    for p, incs in sorted(files.items()):
        src = room_of(p, folder, rank)
        if src is None:
            continue
        for inc in incs:
            if not inc.startswith(folder + '/'):
                continue
            dst = room_of(inc, folder, rank)
            if dst is None:
                upward.append((p, inc, src, '?'))
                continue
            if dst != src:
                room_edges[src].add(dst)
                counts[(src, dst)] += 1
            if rank[dst] > rank[src]:
                upward.append((p, inc, src, dst))
    for p, inc, src, dst in upward:
        print(f'upward include: {p} ({src}) -> {inc} ({dst})')
    problems += len(upward)

    for comp in strongly_connected(a.rooms + [TOP], room_edges):
        print(f'cycle between rooms: {" <-> ".join(comp)}')
        problems += 1

    if a.edges:
        for (src, dst), n in sorted(counts.items(), key=lambda kv: (rank[kv[0][0]], rank[kv[0][1]])):
            print(f'{src} -> {dst}: {n} include(s)')

    if a.libs:
        libs = dict(s.split('=', 1) for s in a.libs)
        symbols = {r: defined_and_undefined(path) for r, path in libs.items()}
        for r, (_, undefined) in symbols.items():
            for other, (defined, _) in symbols.items():
                if rank[other] <= rank[r]:
                    continue
                for sym in sorted(undefined & defined):
                    print(f'upward call: {libs[r]} ({r}) uses {sym} of {libs[other]} ({other})')
                    problems += 1

    total = sum(counts.values())
    print(f'{len(files)} files in {len(a.rooms)} rooms, {total} includes between rooms, '
          f'{problems} problem(s)')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
