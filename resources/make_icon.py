#!/usr/bin/env python3
"""Draws Orvane's icons and writes each as a Windows .ico file.

The application icon: a blue rounded tile with a white Wi-Fi fan and a green
badge holding a check mark.  The notification-area icons show the state in
the badge, at the small-icon sizes of 100 % to 200 % scaling:
  connected     the application icon's picture
  connecting    an amber badge with three dots
  disconnected  a grey tile and a grey badge with a cross
Every image is drawn from the same geometry with 4x4 supersampling, so the
edges are anti-aliased at each size.  The 16 px image drops the outer arc so
the remaining ones stay readable.

Usage: make_icon.py [--tray connected|connecting|disconnected] OUTPUT.ico [PREVIEW_DIR]
Standard library only; the committed .ico files are what it writes.
"""

import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48)
TRAY_SIZES = (16, 20, 24, 32)
SUPERSAMPLE = 4

TILE_TOP = (0x29, 0x8D, 0xE8)
TILE_BOTTOM = (0x0D, 0x52, 0xA8)
GREY_TOP = (0x9A, 0xA0, 0xA8)
GREY_BOTTOM = (0x5E, 0x64, 0x6C)
WHITE = (0xFF, 0xFF, 0xFF)
BADGE = (0x2E, 0xA0, 0x43)
AMBER = (0xE8, 0x9A, 0x10)
SLATE = (0x45, 0x4B, 0x54)

# state: (tile's top colour, tile's bottom colour, badge colour, badge mark)
STATES = {
    "connected": (TILE_TOP, TILE_BOTTOM, BADGE, "check"),
    "connecting": (TILE_TOP, TILE_BOTTOM, AMBER, "dots"),
    "disconnected": (GREY_TOP, GREY_BOTTOM, SLATE, "cross"),
}


def rounded_rect_sd(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def arc_sd(x, y, cx, cy, radius, half_angle, width):
    """Distance to an arc opening upwards with round caps."""
    dx, dy = x - cx, cy - y          # y grows downwards in the image
    angle = math.atan2(dx, dy)       # 0 = straight up
    if abs(angle) <= half_angle:
        return abs(math.hypot(dx, dy) - radius) - width / 2
    side = math.copysign(1.0, angle)
    ex, ey = side * radius * math.sin(half_angle), radius * math.cos(half_angle)
    return math.hypot(dx - ex, dy - ey) - width / 2


def segment_sd(x, y, ax, ay, bx, by, width):
    px, py = x - ax, y - ay
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - t * vx, py - t * vy) - width / 2


def layers(size, state="connected"):
    """Shapes back to front: (signed distance function, colour function)."""
    top, bottom, badge_colour, mark = STATES[state]
    arcs = [(0.19, 0.095), (0.37, 0.095), (0.55, 0.095)]
    if size <= 16:
        arcs = [(0.28, 0.12), (0.51, 0.12)]
    fan_x, fan_y, fan_half = 0.42, 0.74, math.radians(46)

    def tile(x, y):
        return rounded_rect_sd(x, y, 0.02, 0.02, 0.98, 0.98, 0.2)

    def tile_colour(_x, y):
        t = min(max((y - 0.02) / 0.96, 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))

    def fan(x, y):
        d = math.hypot(x - fan_x, y - fan_y) - (0.085 if size > 16 else 0.095)
        for radius, width in arcs:
            d = min(d, arc_sd(x, y, fan_x, fan_y, radius, fan_half, width))
        return d

    badge_x, badge_y, badge_r = 0.75, 0.75, 0.215

    def badge_ring(x, y):
        return math.hypot(x - badge_x, y - badge_y) - (badge_r + 0.045)

    def badge(x, y):
        return math.hypot(x - badge_x, y - badge_y) - badge_r

    stroke = 0.075 if size > 16 else 0.1

    def check(x, y):
        a = (badge_x - 0.11, badge_y + 0.005)
        b = (badge_x - 0.03, badge_y + 0.085)
        c = (badge_x + 0.11, badge_y - 0.075)
        return min(segment_sd(x, y, *a, *b, stroke), segment_sd(x, y, *b, *c, stroke))

    def dots(x, y):
        r = 0.04 if size > 16 else 0.05
        return min(math.hypot(x - (badge_x + dx), y - badge_y) - r for dx in (-0.1, 0.0, 0.1))

    def cross(x, y):
        h = 0.085
        return min(segment_sd(x, y, badge_x - h, badge_y - h, badge_x + h, badge_y + h, stroke),
                   segment_sd(x, y, badge_x - h, badge_y + h, badge_x + h, badge_y - h, stroke))

    marks = {"check": check, "dots": dots, "cross": cross}
    return [
        (tile, tile_colour),
        (fan, lambda _x, _y: WHITE),
        (badge_ring, tile_colour),
        (badge, lambda _x, _y: badge_colour),
        (marks[mark], lambda _x, _y: WHITE),
    ]


def render(size, state="connected"):
    """Returns rows of straight-alpha RGBA pixels, top row first."""
    shapes = layers(size, state)
    n = SUPERSAMPLE
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]   # premultiplied
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    r = g = b = a = 0.0
                    for sd, colour in shapes:
                        if sd(x, y) <= 0.0:
                            cr, cg, cb = colour(x, y)
                            r, g, b, a = cr, cg, cb, 1.0
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            samples = n * n
            alpha = acc[3] / samples
            if alpha > 0:
                pixel = tuple(int(round(c / acc[3])) for c in acc[:3])
            else:
                pixel = (0, 0, 0)
            row.append(pixel + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def dib(rows):
    """32-bit BI_RGB image as stored in an .ico: header, BGRA bottom-up, AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)   # alpha decides; the mask keeps old readers happy
    return header + bytes(pixels) + mask


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for size, blob in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    state, sizes = "connected", SIZES
    if len(argv) > 2 and argv[1] == "--tray" and argv[2] in STATES:
        state, sizes = argv[2], TRAY_SIZES
        argv = argv[:1] + argv[3:]
    if len(argv) < 2 or argv[1].startswith("--"):
        print(__doc__, file=sys.stderr)
        return 2
    rendered = [(size, render(size, state)) for size in sizes]
    with open(argv[1], "wb") as f:
        f.write(ico([(size, dib(rows)) for size, rows in rendered]))
    if len(argv) > 2:
        for size, rows in rendered:
            with open(f"{argv[2]}/icon-{state}-{size}.png", "wb") as f:
                f.write(png(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
