#!/usr/bin/env python3
"""Writes the input pictures and raw pixel files of the reference's picture examples into a folder:
small generated pictures (no downloads), PNGs by a plain writer (zlib, filter 0), and raw RGB and grey
bytes for the memory-block examples."""
import math
import struct
import sys
import zlib

SIZE = 64


def write_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b); written as 8-bit RGB."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                  chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(v)))


def landscape(x, y):
    """A photograph-like scene: sky, sun, hills."""
    t = y / (SIZE - 1)
    r, g, b = 90 + 120 * t, 150 + 70 * t, 235 - 40 * t
    if math.hypot(x - 46, y - 16) < 8:
        r, g, b = 255, 220, 90
    hill = 40 + 8 * math.sin(x / 7.0)
    if y > hill:
        shade = (y - hill) / (SIZE - hill)
        r, g, b = 60 - 30 * shade, 150 - 60 * shade, 50 - 20 * shade
    return clamp(r), clamp(g), clamp(b)


def rings(x, y):
    """A colourful image to combine in: rings of changing hue."""
    d = math.hypot(x - SIZE / 2, y - SIZE / 2)
    return (clamp(128 + 127 * math.sin(d / 3.0)), clamp(128 + 127 * math.sin(d / 3.0 + 2.1)),
            clamp(128 + 127 * math.sin(d / 3.0 + 4.2)))


def soft_mask(x, y):
    """Black in the middle (the image shows), white at the edges (the destination stays)."""
    v = clamp((math.hypot(x - SIZE / 2, y - SIZE / 2) - 12) * 255 / 16)
    return v, v, v


def shape(x, y):
    """A black star with soft edges on white: what a fore colour is painted through."""
    a = math.atan2(y - SIZE / 2, x - SIZE / 2)
    radius = 18 + 8 * math.cos(5 * a)
    v = clamp((math.hypot(x - SIZE / 2, y - SIZE / 2) - radius) * 255 / 3)
    return v, v, v


def main(folder):
    write_png(f"{folder}/landscape.png", SIZE, SIZE, landscape)
    write_png(f"{folder}/rings.png", SIZE, SIZE, rings)
    write_png(f"{folder}/soft-mask.png", SIZE, SIZE, soft_mask)
    write_png(f"{folder}/shape.png", SIZE, SIZE, shape)
    with open(f"{folder}/landscape.rgb", "wb") as out:  # the scene as raw R, G, B bytes, top row first
        out.write(bytes(c for y in range(SIZE) for x in range(SIZE) for c in landscape(x, y)))
    with open(f"{folder}/ramp.grey", "wb") as out:  # a grey ramp, one byte a pixel
        out.write(bytes(clamp((x + y) * 255 / (2 * SIZE - 2)) for y in range(SIZE) for x in range(SIZE)))


if __name__ == "__main__":
    main(sys.argv[1])
