#!/usr/bin/env python3
"""Renders the window icon's SVG at 48 x 48 and writes it as a C++ RGBA array.

usage: icon_to_rgba.py ICON.svg OUTPUT.cpp
The SVG is rendered by rsvg-convert; its PNG output (8-bit RGBA) is decoded here so that
the build needs no image library.
"""
import struct
import subprocess
import sys
import zlib

SIZE = 48


def png_chunks(data):
    position = 8
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        yield kind, data[position + 8:position + 8 + length]
        position += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_rgba(png):
    header = dict(png_chunks(png))[b"IHDR"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit("icon_to_rgba: expected an 8-bit RGBA, non-interlaced PNG")
    raw = zlib.decompress(b"".join(body for kind, body in png_chunks(png) if kind == b"IDAT"))
    stride, pixels, previous = width * 4, bytearray(), bytearray(width * 4)
    for row in range(height):
        kind = raw[row * (stride + 1)]
        line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up_left = previous[i - 4] if i >= 4 else 0
            predictor = [0, left, previous[i], (left + previous[i]) // 2, paeth(left, previous[i], up_left)][kind]
            line[i] = (line[i] + predictor) & 0xFF
        pixels += line
        previous = line
    return width, height, bytes(pixels)


def render_rgba(svg, size):
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", svg],
                         check=True, capture_output=True).stdout
    return decode_rgba(png)


def main():
    svg, output = sys.argv[1], sys.argv[2]
    width, height, pixels = render_rgba(svg, SIZE)
    rows = ",\n".join("    " + ",".join(str(b) for b in pixels[i:i + 48]) for i in range(0, len(pixels), 48))
    with open(output, "w") as out:
        out.write(f"""// Generated from {svg.split('/')[-1]} by tools/icon/icon_to_rgba.py. Do not edit.
#include "shell/app_context.h"

namespace {{
const std::uint8_t icon_pixels[] = {{
{rows}
}};
}}  // namespace

namespace quenlark::generated {{
shell::WindowIcon window_icon() {{ return {{{width}, {height}, icon_pixels}}; }}
}}  // namespace quenlark::generated
""")


if __name__ == "__main__":
    main()
