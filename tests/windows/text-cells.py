#!/usr/bin/env python3
"""Whether regions of a screenshot show drawn text or the boxes of missing glyphs.

    text-cells.py <image.ppm> <name:x:y:w:h>...

A font without a glyph draws the same box for every character it lacks, so a line of distinct
characters drawn as boxes is a row of identical ink cells. Each region (a line of text whose
characters all differ, on a plain background) is cut into cells at the ink-free columns; the
region fails when it holds no ink or when two of its cells of letter size are alike. Prints one
line per region and exits 1 when any fails.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("text-cells: not an 8-bit binary PPM: " + path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    return width, height, pixels


def grey(pixels, width, x, y):
    i = (y * width + x) * 3
    return (pixels[i] * 299 + pixels[i + 1] * 587 + pixels[i + 2] * 114) // 1000


def cells_of(pixels, width, x0, y0, w, h):
    values = [[grey(pixels, width, x0 + x, y0 + y) for x in range(w)] for y in range(h)]
    counts = {}
    for row in values:
        for v in row:
            counts[v] = counts.get(v, 0) + 1
    background = max(counts, key=counts.get)
    ink = [[abs(v - background) > 50 for v in row] for row in values]
    columns = [any(ink[y][x] for y in range(h)) for x in range(w)]
    cells = []
    x = 0
    while x < w:
        if not columns[x]:
            x += 1
            continue
        start = x
        while x < w and columns[x]:
            x += 1
        rows = [y for y in range(h) if any(ink[y][start:x])]
        top, bottom = rows[0], rows[-1] + 1
        cells.append((start, x - start, bottom - top, {(cx - start, cy - top) for cy in range(top, bottom)
                                                       for cx in range(start, x) if ink[cy][cx]}))
    return cells


def alike(a, b):
    if abs(a[1] - b[1]) > 1 or abs(a[2] - b[2]) > 1:
        return False
    union = len(a[3] | b[3])
    return union > 0 and len(a[3] & b[3]) / union >= 0.85


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    width, height, pixels = read_ppm(sys.argv[1])
    failed = False
    for spec in sys.argv[2:]:
        name, *numbers = spec.split(":")
        x, y, w, h = (int(n) for n in numbers)
        x, y = max(0, x), max(0, y)
        w, h = min(w, width - x), min(h, height - y)
        if w <= 0 or h <= 0:
            print(f"{name}: outside the image")
            failed = True
            continue
        # Dots, commas and the like are too small to tell a glyph from a box.
        letters = [c for c in cells_of(pixels, width, x, y, w, h) if c[1] >= 4 and c[2] >= 4]
        twins = [(a[0], b[0]) for i, a in enumerate(letters) for b in letters[i + 1:] if alike(a, b)]
        if not letters:
            print(f"{name}: no text drawn")
            failed = True
        elif twins:
            print(f"{name}: {len(letters)} cells, alike at x={twins[0][0]} and x={twins[0][1]} "
                  f"(boxes of missing glyphs)")
            failed = True
        else:
            print(f"{name}: {len(letters)} cells, all different")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
