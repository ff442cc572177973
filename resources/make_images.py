#!/usr/bin/env python3
"""Draws the add-in's bitmap and cursors; writes them beside this script.

    DefSymbolBehavior.bmp  14 x 15, 8 bits a pixel, 256-colour palette: the
                           command's button picture for the host
    DropTarget.cur         cursor 101: 32 x 32 monochrome, hot spot (16, 8):
                           an arrow over a dotted rectangle (a row being dropped)
    NotAllowed.cur         cursor 102: 32 x 32, 16 colours, hot spot (0, 0):
                           an arrow with a prohibition sign

The output is a pure function of this file, so the committed images can be
checked by running it again (the build uses the committed ones).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The pointer: B outline, W fill, '.' nothing. The tip is the top-left pixel.
ARROW = [
    "B...........",
    "BB..........",
    "BWB.........",
    "BWWB........",
    "BWWWB.......",
    "BWWWWB......",
    "BWWWWWB.....",
    "BWWWWWWB....",
    "BWWWWWWWB...",
    "BWWWWWWWWB..",
    "BWWWWWWWWWB.",
    "BWWWWWWBBBBB",
    "BWWWBWWB....",
    "BWWBBWWB....",
    "BWB..BWWB...",
    "BB...BWWB...",
    "B.....BWWB..",
    "......BWWB..",
    ".......BB...",
]


def info_header(width, height, bits, colours, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_bytes, 0, 0, colours, 0)


def rows_bottom_up(pixels, width, bits):
    """Packs rows of palette indices, last row first, each padded to 4 bytes."""
    row_bytes = (width * bits + 7) // 8
    stride = (row_bytes + 3) // 4 * 4
    out = bytearray()
    for row in reversed(pixels):
        value = 0
        for index in row:
            value = (value << bits) | index
        value <<= row_bytes * 8 - width * bits  # the first pixel in the high bits
        out += value.to_bytes(row_bytes, "big") + bytes(stride - row_bytes)
    return bytes(out)


def palette_bytes(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)


def cursor_file(pixels, mask, bits, colours, hotspot):
    """A .cur file of one 32 x 32 image: XOR image of palette indices, AND mask (1 = transparent)."""
    xor = rows_bottom_up(pixels, 32, bits)
    and_ = rows_bottom_up(mask, 32, 1)
    image = info_header(32, 64, bits, len(colours), len(xor) + len(and_)) + palette_bytes(colours) + xor + and_
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, len(colours) if len(colours) < 256 else 0, 0,
                        hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def blank(size, value):
    return [[value] * size for _ in range(size)]


def put_arrow(pixels, mask, x0, y0, black, white):
    for dy, line in enumerate(ARROW):
        for dx, ch in enumerate(line):
            x, y = x0 + dx, y0 + dy
            if ch == "." or not (0 <= x < 32 and 0 <= y < 32):
                continue
            pixels[y][x] = black if ch == "B" else white
            mask[y][x] = 0


def drop_target_cursor():
    # Monochrome: index 0 black, 1 white; mask 1 with index 0 is transparent.
    pixels, mask = blank(32, 0), blank(32, 1)
    left, top, right, bottom = 21, 23, 31, 31
    for x in range(left, right + 1):
        for y in (top, bottom):
            if (x + y) % 2 == 0:
                pixels[y][x], mask[y][x] = 0, 0
    for y in range(top, bottom + 1):
        for x in (left, right):
            if (x + y) % 2 == 0:
                pixels[y][x], mask[y][x] = 0, 0
    put_arrow(pixels, mask, 16, 8, 0, 1)
    return cursor_file(pixels, mask, 1, [(0, 0, 0), (255, 255, 255)], (16, 8))


VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, RED, WHITE = 0, 9, 15


def not_allowed_cursor():
    pixels, mask = blank(32, 0), blank(32, 1)
    put_arrow(pixels, mask, 0, 0, BLACK, WHITE)
    cx, cy, outer, inner = 22.5, 22.5, 8.5, 6.0
    for y in range(13, 32):
        for x in range(13, 32):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 > outer ** 2:
                continue
            # The ring, and the bar from upper left to lower right.
            on_bar = abs((x - cx) - (y - cy)) <= 1.5
            pixels[y][x] = RED if d2 >= inner ** 2 or on_bar else WHITE
            mask[y][x] = 0
    return cursor_file(pixels, mask, 4, VGA, (0, 0))


def command_bitmap():
    # The palette: the 6 x 6 x 6 colour cube, then 40 greys.
    palette = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    palette += [(round(i * 255 / 39),) * 3 for i in range(40)]
    grey, dark, blue, red, white = 216 + 30, 216 + 8, 5, 180, 215
    width, height = 14, 15
    pixels = [[grey] * width for _ in range(height)]
    # A symbol sheet (white with a dark border) carrying a blue part and a red handle.
    for y in range(1, 14):
        for x in range(1, 11):
            pixels[y][x] = dark if x in (1, 10) or y in (1, 13) else white
    for y in range(4, 9):
        for x in range(3, 8):
            pixels[y][x] = blue if x in (3, 7) or y in (4, 8) else white
    for y, x in ((9, 9), (10, 10), (11, 11), (12, 12), (10, 11), (11, 12), (9, 10)):
        pixels[y][x] = red
    image = rows_bottom_up(pixels, width, 8)
    header = info_header(width, height, 8, 256, len(image)) + palette_bytes(palette)
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset) + header + image


def main():
    for name, data in (("DefSymbolBehavior.bmp", command_bitmap()),
                       ("DropTarget.cur", drop_target_cursor()),
                       ("NotAllowed.cur", not_allowed_cursor())):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
