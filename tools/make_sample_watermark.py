#!/usr/bin/env python3
"""Writes the sample watermark picture that the command-line host shows by default.

A 240 x 120 emblem, 24 bits per pixel, bottom-up rows: a navy badge with rounded corners, a gold
ring and a red diamond, on a pale sky background. Plain shapes with hard edges make every
placement and every scaling step easy to see in a preview. Run it again to rebuild
host/sample/watermark.bmp; the output is the same byte for byte every time.
"""
import argparse
import os
import struct

WIDTH, HEIGHT = 240, 120
SKY, NAVY, GOLD, RED, WHITE = (205, 230, 250), (20, 40, 110), (240, 190, 30), (210, 30, 40), (255, 255, 255)


def colour_at(x, y):
    # Badge: the picture inset by 6 pixels with corners rounded to a radius of 18.
    inset, radius = 6, 18
    left, top, right, bottom = inset, inset, WIDTH - 1 - inset, HEIGHT - 1 - inset
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    if not (left <= x <= right and top <= y <= bottom) or (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2:
        return SKY
    # A white frame two pixels inside the badge's edge.
    if x < left + 4 or x > right - 4 or y < top + 4 or y > bottom - 4:
        return WHITE
    mx, my = WIDTH / 2 - 0.5, HEIGHT / 2 - 0.5
    distance2 = (x - mx) ** 2 + (y - my) ** 2
    if abs(x - mx) + abs(y - my) <= 26:
        return RED
    if 34 ** 2 <= distance2 <= 44 ** 2:
        return GOLD
    # Two gold bars reach from the ring to the frame on either side.
    if abs(y - my) <= 5 and (16 <= x <= mx - 48 or mx + 48 <= x <= WIDTH - 17):
        return GOLD
    return NAVY


def bmp_bytes():
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # BMP rows run bottom to top
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        pixels += row + bytes(row_size - len(row))
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    # 2835 pixels per metre is 72 dpi; the plug-in ignores it.
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(pixels)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Writes the sample watermark picture (240 x 120, 24 bits a pixel).")
    parser.add_argument(
        "output",
        nargs="?",
        default=os.path.join(root, "host", "sample", "watermark.bmp"),
        help="the BMP file to write (default: host/sample/watermark.bmp in the repository)",
    )
    path = parser.parse_args().output
    folder = os.path.dirname(path)
    if folder:  # a bare file name goes to the current folder, which exists
        os.makedirs(folder, exist_ok=True)
    with open(path, "wb") as out:
        out.write(bmp_bytes())
    print(f"wrote {path} ({WIDTH}x{HEIGHT}, 24 bpp)")


if __name__ == "__main__":
    main()
