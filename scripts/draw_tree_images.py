#!/usr/bin/env python3
"""Draws the console's tree images (16 x 16 PNG) into src/toolbox/widgets/images.

The images are plain shapes given as signed distance functions, painted with 4 x 4 samples a pixel.
Every shape has a dark outline around a mid-tone fill, so that it reads on a light and on a dark
background. Run it after changing a drawing and commit the PNG files with the script:

    python3 scripts/draw_tree_images.py
"""

import math
import os
import struct
import zlib

SIZE = 16
SAMPLES = 4


def colour(text, alpha=255):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


# ---- Distance functions (negative inside) ------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(x0, y0, x1, y1, r=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d


def stroke(points, width):
    half = width / 2

    def d(x, y):
        best = 1e9
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
        return best - half
    return d


def polygon(points):
    def d(x, y):
        best = 1e9
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


# ---- Painting -----------------------------------------------------------------------------------

class Picture:
    def __init__(self):
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * SIZE for _ in range(SIZE)]

    def paint(self, shape, rgba):
        """Paints the shape's inside with the colour, weighted by the covered samples."""
        for py in range(SIZE):
            for px in range(SIZE):
                covered = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES) <= 0:
                            covered += 1
                if covered:
                    self.blend(px, py, rgba, covered / (SAMPLES * SAMPLES))

    def blend(self, px, py, rgba, coverage):
        r, g, b, a = self.pixels[py][px]
        sa = rgba[3] / 255 * coverage
        oa = sa + a * (1 - sa)
        if oa <= 0:
            return
        mix = [(rgba[i] / 255 * sa + c * a * (1 - sa)) / oa for i, c in enumerate((r, g, b))]
        self.pixels[py][px] = (mix[0], mix[1], mix[2], oa)

    def outlined(self, shape, fill, line, width=1.0):
        """The shape in the line colour, its inside inset by the width in the fill colour."""
        self.paint(shape, colour(line))
        self.paint(lambda x, y: shape(x, y) + width, colour(fill))

    def png(self):
        raw = b''
        for row in self.pixels:
            raw += b'\x00' + bytes(int(round(c * 255)) for p in row for c in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9))
                + chunk(b'IEND', b''))


INK = '#1c232b'          # outline of every shape
WHITE = '#ffffff'


# ---- Device tree ----------------------------------------------------------------------------------

def frequency_point(p):
    p.outlined(box(1, 2, 15, 14, 2.5), '#2f6fc0', INK)
    wave = [(3.5 + i * 0.25, 8 - 2.6 * math.sin((i * 0.25) / 9 * 2 * math.pi)) for i in range(37)]
    p.paint(stroke(wave, 1.6), colour(WHITE))


def device(p, body, lamp, lamp_line=INK):
    p.outlined(box(0.5, 4, 15.5, 12.5, 1.5), body, INK)
    p.paint(stroke([(3, 8.2), (8.5, 8.2)], 1.2), colour('#e8ecf0'))
    p.outlined(circle(12, 8.25, 2.4), lamp, lamp_line)


def device_online(p):
    device(p, '#5b6b7c', '#3fd153')


def device_offline(p):
    # Grey body and a red square lamp: unlike the online image in colour and in shape.
    p.outlined(box(0.5, 4, 15.5, 12.5, 1.5), '#9aa3ad', INK)
    p.paint(stroke([(3, 8.2), (8.5, 8.2)], 1.2), colour('#e8ecf0'))
    p.outlined(box(9.6, 5.85, 14.4, 10.65, 0.6), '#e0443a', INK)


def device_status(lamp):
    # An online device with a warning triangle over its lamp.
    def draw(p):
        p.outlined(box(0.5, 3, 15.5, 11.5, 1.5), '#5b6b7c', INK)
        p.paint(stroke([(3, 7.2), (7.5, 7.2)], 1.2), colour('#e8ecf0'))
        p.outlined(polygon([(7.2, 15.6), (15.8, 15.6), (11.5, 6.8)]), lamp, INK)
        p.paint(stroke([(11.5, 10.2), (11.5, 12.4)], 1.1), colour(INK))
        p.paint(circle(11.5, 14.1, 0.6), colour(INK))
    return draw


# ---- Program trees ----------------------------------------------------------------------------------

def program(p):
    p.outlined(box(1, 2, 15, 12, 1.5), '#3d6fb6', INK)
    p.paint(box(3, 4, 13, 10, 0.5), colour('#a9cdf2'))
    p.outlined(box(5, 12, 11, 15, 0.5), '#3d6fb6', INK)


def folder(p):
    p.outlined(union(box(1, 3, 8, 7, 1), box(1, 5, 15, 14, 1.2)), '#d9a23a', INK)
    p.paint(stroke([(2.5, 7.5), (13.5, 7.5)], 0.9), colour('#f6d68e'))


def channel(p):
    folder(p)


def channel_carrying(p):
    folder(p)
    p.outlined(circle(11.5, 11, 3.3), '#3fd153', INK)


def routed(p):
    p.outlined(circle(8, 8, 7), '#2f9e44', INK)
    p.paint(stroke([(4.4, 8.2), (7, 10.8), (11.8, 5.2)], 2.0), colour(WHITE))


def not_routed(p):
    p.outlined(circle(8, 8, 7), '#c9ced4', '#3c444d')
    p.paint(stroke([(4.5, 8), (11.5, 8)], 2.0), colour('#3c444d'))


def speaker(p):
    p.outlined(polygon([(1, 5.5), (4.5, 5.5), (8.5, 2), (8.5, 14), (4.5, 10.5), (1, 10.5)]), '#8d9bab', INK)


def sound_on(p):
    speaker(p)
    for r in (3.2, 5.6):
        arc = [(8.8 + r * math.cos(a / 10), 8 + r * math.sin(a / 10)) for a in range(-8, 9)]
        p.paint(stroke(arc, 2.4), colour(INK))
        p.paint(stroke(arc, 1.2), colour('#3fd153'))


def sound_off(p):
    speaker(p)
    for line in ([(10, 5.5), (15, 10.5)], [(15, 5.5), (10, 10.5)]):
        p.paint(stroke(line, 2.6), colour(INK))
    for line in ([(10, 5.5), (15, 10.5)], [(15, 5.5), (10, 10.5)]):
        p.paint(stroke(line, 1.4), colour('#e0443a'))


def ca_entry(p):
    key = union(circle(5, 8, 4), box(7, 6.6, 15, 9.4, 0.3), box(11, 9, 12.6, 12.5), box(13.4, 9, 15, 11.5))
    p.outlined(key, '#e0b32d', INK)
    p.paint(circle(4.6, 8, 1.5), colour(INK))


IMAGES = {
    'frequency_point': frequency_point,
    'device_online': device_online,
    'device_offline': device_offline,
    'device_status_1': device_status('#f2d22e'),
    'device_status_2': device_status('#f08a24'),
    'device_status_3': device_status('#a35ee0'),
    'program': program,
    'channel': channel,
    'channel_carrying': channel_carrying,
    'routed': routed,
    'not_routed': not_routed,
    'sound_on': sound_on,
    'sound_off': sound_off,
    'ca_entry': ca_entry,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder_out = os.path.join(here, '..', 'src', 'toolbox', 'widgets', 'images')
    os.makedirs(folder_out, exist_ok=True)
    for name, draw in IMAGES.items():
        picture = Picture()
        draw(picture)
        with open(os.path.join(folder_out, name + '.png'), 'wb') as out:
            out.write(picture.png())


if __name__ == '__main__':
    main()
