#!/usr/bin/env python3
"""Draws the setup program's icon (halvo_setup.ico): a rounded tile in the product's green
with a white letter box on it. Run again after changing the drawing; the .ico is committed."""
import math
import struct
import sys
import zlib

TOP = (0x4F, 0xB3, 0x9B)
BOTTOM = (0x2E, 0x7D, 0x6F)


def coverage(inside, x, y, samples=4):
    """Fraction of pixel (x, y) covered by the shape, by supersampling."""
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def draw(size):
    s = size / 64.0
    tile = rounded_rect(2 * s, 2 * s, 62 * s, 62 * s, 13 * s)
    box = rounded_rect(14 * s, 20 * s, 50 * s, 46 * s, 3 * s)
    line_w = max(1.2, 2.6 * s)

    def flap(x, y):
        # The lid's V from the box's upper corners to its middle.
        for (ax, ay, bx, by) in ((14 * s, 20 * s, 32 * s, 34 * s), (50 * s, 20 * s, 32 * s, 34 * s)):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= line_w / 2:
                return True
        return False

    def seal(x, y):
        return math.hypot(x - 32 * s, y - 40 * s) <= 3.2 * s

    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            a = coverage(tile, x, y)
            t = y / max(1, size - 1)
            r, g, b = (round(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3))
            w = coverage(box, x, y)
            ink = coverage(lambda px, py: flap(px, py) or seal(px, py), x, y) * w
            # The box is white; its lid and seal are drawn in the tile's own green.
            r = round(r * (1 - w) + 255 * w)
            g = round(g * (1 - w) + 255 * w)
            b = round(b * (1 - w) + 255 * w)
            r = round(r * (1 - ink) + BOTTOM[0] * ink)
            g = round(g * (1 - ink) + BOTTOM[1] * ink)
            b = round(b * (1 - ink) + BOTTOM[2] * ink)
            row.append((r, g, b, round(a * 255)))
        pixels.append(row)
    return pixels


def bmp_entry(size, pixels):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = b''.join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + body + bytes(mask_row * size)


def png_entry(size, pixels):
    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(out):
    sizes = [16, 24, 32, 48, 64, 256]
    images = [(s, png_entry(s, draw(s)) if s == 256 else bmp_entry(s, draw(s))) for s in sizes]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, blob in images:
        dim = 0 if size == 256 else size
        data += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    data += b''.join(blob for _, blob in images)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halvo_setup.ico')
