"""A small software rasteriser and PNG writer for the project's generators
(standard library only).

Shapes are the contours of svgshapes, filled with the non-zero rule. Drawing is done
on a canvas of RGB bytes; Canvas.downsampled() averages blocks of pixels, which is how
the generators smooth edges (draw at twice the size, then halve).
"""

import struct
import zlib


def _flatten(contour, steps=10):
    pts = [contour.start]
    cur = contour.start
    for s in contour.segments:
        if s[0] == 'L':
            pts.append(s[1])
        else:
            c1, c2, p = s[1], s[2], s[3]
            for k in range(1, steps + 1):
                t = k / steps
                u = 1 - t
                pts.append((u * u * u * cur[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * p[0],
                            u * u * u * cur[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * p[1]))
        cur = s[-1]
    return pts


def _oriented(contour):
    area = contour.signed_area()
    if (area > 0) != (not contour.hole):
        return contour.reversed()
    return contour


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = bytearray(bytes(colour) * (width * height))

    def fill_rect(self, x0, y0, x1, y1, colour):
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(x1)), min(self.height, int(y1))
        if x1 <= x0:
            return
        run = bytes(colour) * (x1 - x0)
        for y in range(y0, y1):
            i = (y * self.width + x0) * 3
            self.pixels[i:i + len(run)] = run

    def vertical_gradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            self.fill_rect(0, y, self.width, y + 1, c)

    def fill_contours(self, contours, colour, scale=1.0, dx=0.0, dy=0.0):
        """Fills the contours (non-zero rule) after mapping p to p * scale + (dx, dy)."""
        edges = []
        for c in contours:
            pts = [(x * scale + dx, y * scale + dy) for x, y in _flatten(_oriented(c))]
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if y0 == y1:
                    continue
                winding = 1 if y1 > y0 else -1
                if y0 > y1:
                    x0, y0, x1, y1 = x1, y1, x0, y0
                edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), winding))
        if not edges:
            return
        ymin = max(0, int(min(e[0] for e in edges)))
        ymax = min(self.height, int(max(e[1] for e in edges)) + 1)
        for y in range(ymin, ymax):
            sy = y + 0.5
            xs = [(x0 + (sy - y0) * slope, w) for (y0, y1, x0, slope, w) in edges if y0 <= sy < y1]
            if not xs:
                continue
            xs.sort()
            winding = 0
            for i in range(len(xs) - 1):
                winding += xs[i][1]
                if winding != 0:
                    self.fill_rect(int(xs[i][0] + 0.5), y, int(xs[i + 1][0] + 0.5), y + 1, colour)

    def downsampled(self, factor=2):
        w, h = self.width // factor, self.height // factor
        out = Canvas(w, h)
        src, dst, sw = self.pixels, out.pixels, self.width
        n = factor * factor
        for y in range(h):
            rows = [(y * factor + k) * sw * 3 for k in range(factor)]
            for x in range(w):
                base = x * factor * 3
                for ch in range(3):
                    total = 0
                    for r in rows:
                        for k in range(factor):
                            total += src[r + base + k * 3 + ch]
                    dst[(y * w + x) * 3 + ch] = total // n
        return out

    def png(self):
        raw = bytearray()
        stride = self.width * 3
        for y in range(self.height):
            raw.append(0)
            raw += self.pixels[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0)  # 8-bit RGB
        return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + \
            chunk(b'IEND', b'')


# A 5 x 7 pixel font for titles: upper-case letters, digits, '&', '-' and blank.
FONT = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'C': ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'G': ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    'H': ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    'I': ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    'J': ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    'K': ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'Q': ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    'W': ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'Y': ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    'Z': ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    '6': ["01110", "10000", "10000", "11110", "10001", "10001", "01110"],
    '7': ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    '9': ["01110", "10001", "10001", "01111", "00001", "00001", "01110"],
    '&': ["01100", "10010", "10100", "01000", "10101", "10010", "01101"],
    '-': ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ' ': ["00000"] * 7,
}


def text_width(text, cell):
    return len(text) * 6 * cell - cell


def draw_text(canvas, text, x, y, cell, colour):
    for i, ch in enumerate(text.upper()):
        rows = FONT.get(ch, FONT[' '])
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == '1':
                    px = x + (i * 6 + c) * cell
                    py = y + r * cell
                    canvas.fill_rect(px, py, px + cell, py + cell, colour)
