#!/usr/bin/env python3
"""Draws the program icon (a white ring with a tail on a blue disc) into quorvin.ico, 16 and 32 px."""
import math
import struct
import sys


def pixel(size, x, y):
    """BGRA of one pixel, sampled 4x4 for smooth edges."""
    c = (size - 1) / 2.0
    cover_disc = cover_ring = 0
    for sy in range(4):
        for sx in range(4):
            px = x + (sx + 0.5) / 4 - 0.5
            py = y + (sy + 0.5) / 4 - 0.5
            r = math.hypot(px - c, py - c) / (size / 2.0)
            if r <= 0.98:
                cover_disc += 1
                in_ring = 0.36 <= r <= 0.62
                # The tail: a short stroke from the ring towards the lower right.
                dx, dy = px - c, py - c
                along = (dx + dy) / math.sqrt(2) / (size / 2.0)
                across = abs(dx - dy) / math.sqrt(2) / (size / 2.0)
                in_tail = 0.45 <= along <= 0.9 and across <= 0.12
                if in_ring or in_tail:
                    cover_ring += 1
    alpha = round(255 * cover_disc / 16)
    if cover_disc == 0:
        return (0, 0, 0, 0)
    white = cover_ring / cover_disc
    blue = (0xd8, 0x78, 0x1e)  # B, G, R
    b, g, r = (round(v + (255 - v) * white) for v in blue)
    return (b, g, r, alpha)


def bitmap(size):
    """An icon image: BITMAPINFOHEADER, bottom-up BGRA rows, then the 1-bit AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(bytes(v for x in range(size) for v in pixel(size, x, y)) for y in reversed(range(size)))
    mask_row = ((size + 31) // 32) * 4
    return header + rows + bytes(mask_row * size)


def main(path):
    images = [bitmap(s) for s in (16, 32)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip((16, 32), images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'quorvin.ico')
