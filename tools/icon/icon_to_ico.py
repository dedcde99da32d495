#!/usr/bin/env python3
"""Renders the window icon's SVG as a Windows icon file of 48, 32 and 16 pixels, 32 bits each.

usage: icon_to_ico.py ICON.svg OUTPUT.ico
Each image is a DIB (BITMAPINFOHEADER, BGRA rows bottom-up, then an all-clear AND mask), the
form every Windows version reads; the alpha channel carries the shape.
"""
import struct
import sys

from icon_to_rgba import render_rgba

SIZES = (48, 32, 16)


def dib(width, height, rgba):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = [rgba[row * width * 4:(row + 1) * width * 4] for row in range(height)]
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_stride * height)


def main():
    svg, output = sys.argv[1], sys.argv[2]
    images = [dib(size, size, render_rgba(svg, size)[2]) for size in SIZES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, image in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(output, "wb") as out:
        out.write(directory + b"".join(images))


if __name__ == "__main__":
    main()
