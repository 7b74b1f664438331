#!/usr/bin/env python3
"""Writes the demo's symbol pictures (demo/Resources/common/seven.png and coin.png): 96 x 96 RGBA
PNGs drawn from simple shapes with 4 x 4 supersampled edges, so the demo needs no picture tool.
Usage: make-demo-pictures.py [OUT_DIR] (default: the demo's common folder)."""
import math
import os
import struct
import sys
import zlib

SIZE = 96
SAMPLES = 4


def png(path, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(c for px in pixels[y * SIZE:(y + 1) * SIZE] for c in px) for y in range(SIZE))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def draw(shade):
    """shade(x, y) -> (r, g, b, a) or None at a point of the unit square (y down)."""
    out = []
    for py in range(SIZE):
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shade((px + (sx + 0.5) / SAMPLES) / SIZE, (py + (sy + 0.5) / SAMPLES) / SIZE)
                    if c:
                        a = c[3] / 255.0
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            out.append((0, 0, 0, 0) if a == 0 else tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(a * 255),))
    return out


def inside_polygon(x, y, points):
    hit = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def seven(x, y):
    tile = math.hypot(x - 0.5, y - 0.5) < 0.47
    bar = [(0.22, 0.18), (0.80, 0.18), (0.80, 0.32), (0.52, 0.84), (0.34, 0.84), (0.61, 0.32), (0.22, 0.32)]
    outline = [(0.17, 0.13), (0.85, 0.13), (0.85, 0.34), (0.56, 0.89), (0.27, 0.89), (0.54, 0.37), (0.17, 0.37)]
    if inside_polygon(x, y, bar):
        return (220, 30, 40, 255)
    if inside_polygon(x, y, outline):
        return (90, 10, 20, 255)
    return (250, 244, 228, 255) if tile else None


def coin(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    if r > 0.46:
        return None
    if r > 0.40:
        return (176, 120, 20, 255)
    if r > 0.30:
        return (245, 196, 50, 255)
    if r > 0.27:
        return (200, 145, 30, 255)
    # a light sheen on the upper left of the face
    return (255, 226, 110, 255) if (x - 0.42) ** 2 + (y - 0.40) ** 2 < 0.02 else (238, 182, 40, 255)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "demo", "Resources", "common")
    png(os.path.join(out, "seven.png"), draw(seven))
    png(os.path.join(out, "coin.png"), draw(coin))


if __name__ == "__main__":
    main()
