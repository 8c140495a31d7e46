"""Small geometry kit for the project's icon generator.

Shapes are closed contours made of lines and cubic Bezier segments, in a 100 x 100
drawing space (y grows downwards). An icon is a list of contours; each contour is
either solid or a hole. When written out, solids run one way round and holes the
other, so a single path with the default non-zero fill rule shows the holes, and
the silhouette stays correct when the path is merged with others.
"""

import math

K = 0.5522847498  # cubic approximation of a quarter circle


class Contour:
    def __init__(self, start, segments, hole=False):
        self.start = start          # (x, y)
        self.segments = segments    # ('L', p) or ('C', c1, c2, p)
        self.hole = hole

    def points(self):
        pts = [self.start]
        for s in self.segments:
            pts.extend(s[1:])
        return pts

    def map(self, f):
        segs = [(s[0],) + tuple(f(p) for p in s[1:]) for s in self.segments]
        return Contour(f(self.start), segs, self.hole)

    def reversed(self):
        nodes = [self.start] + [s[-1] for s in self.segments]
        segs = []
        for i in range(len(self.segments) - 1, -1, -1):
            s = self.segments[i]
            end = nodes[i]
            if s[0] == 'L':
                segs.append(('L', end))
            else:
                segs.append(('C', s[2], s[1], end))
        return Contour(nodes[-1], segs, self.hole)

    def signed_area(self):
        # Sample the curve to get its orientation.
        pts = []
        cur = self.start
        for s in self.segments:
            if s[0] == 'L':
                pts.append(s[1])
            else:
                c1, c2, p = s[1], s[2], s[3]
                for k in range(1, 9):
                    t = k / 8.0
                    u = 1 - t
                    pts.append((u * u * u * cur[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * p[0],
                                u * u * u * cur[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * p[1]))
            cur = s[-1]
        pts = [self.start] + pts
        a = 0.0
        for i in range(len(pts)):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % len(pts)]
            a += x0 * y1 - x1 * y0
        return a / 2.0


def _fmt(v):
    v = round(v, 2)
    if v == int(v):
        return str(int(v))
    return ('%.2f' % v).rstrip('0').rstrip('.')


def path_data(contours):
    out = []
    for c in contours:
        want_positive = not c.hole
        area = c.signed_area()
        if abs(area) < 1e-6:
            continue
        if (area > 0) != want_positive:
            c = c.reversed()
        out.append('M' + _fmt(c.start[0]) + ' ' + _fmt(c.start[1]))
        for s in c.segments:
            if s[0] == 'L':
                out.append('L' + _fmt(s[1][0]) + ' ' + _fmt(s[1][1]))
            else:
                out.append('C' + ' '.join(_fmt(p[0]) + ' ' + _fmt(p[1]) for p in s[1:]))
        out.append('Z')
    return ''.join(out)


def svg(contours, colour):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">\n'
            '<path fill="%s" d="%s"/>\n</svg>\n') % (colour, path_data(contours))


# ---------------------------------------------------------------------------
# Primitives; every function returns a list of contours.

def poly(points, hole=False):
    pts = [tuple(map(float, p)) for p in points]
    return [Contour(pts[0], [('L', p) for p in pts[1:]], hole)]


def ellipse(cx, cy, rx, ry, hole=False):
    segs = []
    quads = [((cx + rx, cy), (cx, cy + ry)), ((cx, cy + ry), (cx - rx, cy)),
             ((cx - rx, cy), (cx, cy - ry)), ((cx, cy - ry), (cx + rx, cy))]
    for (p0, p1) in quads:
        if p0[1] == cy:   # from a side point to a top/bottom point
            c1 = (p0[0], p0[1] + (p1[1] - p0[1]) * K)
            c2 = (p1[0] + (p0[0] - p1[0]) * K, p1[1])
        else:
            c1 = (p0[0] + (p1[0] - p0[0]) * K, p0[1])
            c2 = (p1[0], p1[1] + (p0[1] - p1[1]) * K)
        segs.append(('C', c1, c2, p1))
    return [Contour((cx + rx, cy), segs, hole)]


def circle(cx, cy, r, hole=False):
    return ellipse(cx, cy, r, r, hole)


def ring(cx, cy, r_out, r_in):
    return circle(cx, cy, r_out) + circle(cx, cy, r_in, hole=True)


def rect(x, y, w, h, hole=False):
    return poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], hole)


def rrect(x, y, w, h, r, hole=False):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    if r == 0:
        return rect(x, y, w, h, hole)
    k = r * (1 - K)
    segs = [('L', (x + w - r, y)), ('C', (x + w - k, y), (x + w, y + k), (x + w, y + r)),
            ('L', (x + w, y + h - r)), ('C', (x + w, y + h - k), (x + w - k, y + h), (x + w - r, y + h)),
            ('L', (x + r, y + h)), ('C', (x + k, y + h), (x, y + h - k), (x, y + h - r)),
            ('L', (x, y + r)), ('C', (x, y + k), (x + k, y), (x + r, y))]
    return [Contour((x + r, y), segs, hole)]


def frame(x, y, w, h, t, r=0):
    return rrect(x, y, w, h, r) + rrect(x + t, y + t, w - 2 * t, h - 2 * t, max(0, r - t), hole=True)


def bar(x0, y0, x1, y1, t, hole=False, round_caps=False):
    """A thick straight line from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / n * t / 2, dx / n * t / 2
    out = poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], hole)
    if round_caps:
        out += circle(x0, y0, t / 2, hole) + circle(x1, y1, t / 2, hole)
    return out


def arc_band(cx, cy, r, t, a0, a1, steps=None, hole=False):
    """An arc of thickness t around radius r, angles in degrees (0 = right, clockwise on screen)."""
    if steps is None:
        steps = max(6, int(abs(a1 - a0) / 8))
    outer, inner = [], []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        outer.append((cx + (r + t / 2) * math.cos(a), cy + (r + t / 2) * math.sin(a)))
        inner.append((cx + (r - t / 2) * math.cos(a), cy + (r - t / 2) * math.sin(a)))
    return poly(outer + inner[::-1], hole)


def sector(cx, cy, r, a0, a1, hole=False):
    steps = max(6, int(abs(a1 - a0) / 8))
    pts = [(cx, cy)]
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, hole)


def regular(cx, cy, r, n, rot=-90, hole=False):
    return poly([(cx + r * math.cos(math.radians(rot + 360 * i / n)),
                  cy + r * math.sin(math.radians(rot + 360 * i / n))) for i in range(n)], hole)


def star(cx, cy, r_out, r_in, n, rot=-90, hole=False):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, hole)


def wave(x0, x1, cy, amp, t, cycles=2, steps=48, phase=0.0, hole=False):
    top, bottom = [], []
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = cy + amp * math.sin(phase + 2 * math.pi * cycles * i / steps)
        top.append((x, y - t / 2))
        bottom.append((x, y + t / 2))
    return poly(top + bottom[::-1], hole)


def superellipse(cx, cy, r, n=4.0, steps=72, hole=False):
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        c, s = math.cos(a), math.sin(a)
        x = math.copysign(abs(c) ** (2 / n), c) * r
        y = math.copysign(abs(s) ** (2 / n), s) * r
        pts.append((cx + x, cy + y))
    return poly(pts, hole)


# ---------------------------------------------------------------------------
# Transforms on lists of contours.

def transform(contours, f):
    return [c.map(f) for c in contours]


def translate(contours, dx, dy):
    return transform(contours, lambda p: (p[0] + dx, p[1] + dy))


def scale(contours, s, cx=50.0, cy=50.0, sy=None):
    sy = s if sy is None else sy
    return transform(contours, lambda p: (cx + (p[0] - cx) * s, cy + (p[1] - cy) * sy))


def rotate(contours, degrees, cx=50.0, cy=50.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return transform(contours, lambda p: (cx + (p[0] - cx) * c - (p[1] - cy) * s,
                                          cy + (p[0] - cx) * s + (p[1] - cy) * c))


def mirror_x(contours, cx=50.0):
    return transform(contours, lambda p: (2 * cx - p[0], p[1]))


def as_holes(contours):
    return [Contour(c.start, c.segments, not c.hole) for c in contours]
