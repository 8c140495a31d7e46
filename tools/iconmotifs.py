"""Motifs of the project's icons: each function returns the contours of one picture
in the 100 x 100 drawing space (see svgshapes)."""

import math

from svgshapes import (arc_band, as_holes, bar, circle, ellipse, frame, mirror_x, poly, rect, regular,
                       ring, rotate, rrect, scale, sector, star, superellipse, translate, wave)


# --- arrows and pointers -----------------------------------------------------

def triangle(direction="right", size=30, cx=50, cy=50, hole=False):
    s = size
    pts = [(cx + s, cy), (cx - s * 0.6, cy - s), (cx - s * 0.6, cy + s)]
    shape = poly(pts, hole)
    return rotate(shape, {"right": 0, "down": 90, "left": 180, "up": 270}[direction], cx, cy)


def chevron(direction="right", t=12, size=24):
    shape = bar(50 - size / 2, 50 - size, 50 + size / 2, 50, t, round_caps=True) + \
        bar(50 + size / 2, 50, 50 - size / 2, 50 + size, t, round_caps=True)
    return rotate(shape, {"right": 0, "down": 90, "left": 180, "up": 270}[direction])


def arrow(direction="right", length=70, t=14, head=20):
    x0, x1 = 50 - length / 2, 50 + length / 2
    shape = rect(x0, 50 - t / 2, length - head, t) + poly([(x1, 50), (x1 - head * 1.4, 50 - head * 1.2),
                                                           (x1 - head * 1.4, 50 + head * 1.2)])
    return rotate(shape, {"right": 0, "down": 90, "left": 180, "up": 270, "upright": -45}[direction])


def curved_arrow(clockwise=True):
    shape = arc_band(50, 55, 26, 11, 200, 360) + poly([(62, 55), (90, 55), (76, 75)])
    shape = translate(shape, 0, -5)
    return shape if clockwise else mirror_x(shape)


def circular_arrows():
    a = arc_band(50, 50, 30, 10, 200, 340) + poly([(72, 41), (92, 41), (82, 58)])
    b = rotate(a, 180)
    return a + b


# --- symbols -----------------------------------------------------------------

def plus(t=16, size=64):
    return rect(50 - size / 2, 50 - t / 2, size, t) + rect(50 - t / 2, 50 - size / 2, t, (size - t) / 2) + \
        rect(50 - t / 2, 50 + t / 2, t, (size - t) / 2)


def minus(t=16, size=64):
    return rect(50 - size / 2, 50 - t / 2, size, t)


def cross(t=14, size=60):
    return rotate(plus(t, size), 45)


def in_circle(inner, r=44):
    return circle(50, 50, r) + as_holes(scale(inner, 0.62))


def in_square(inner):
    return rrect(6, 6, 88, 88, 18) + as_holes(scale(inner, 0.62))


def power():
    return arc_band(50, 54, 28, 12, -55, 235) + rrect(44, 10, 12, 44, 6)


def play(size=36):
    return poly([(50 + size * 0.9, 50), (50 - size * 0.6, 50 - size), (50 - size * 0.6, 50 + size)])


def stop():
    return rrect(18, 18, 64, 64, 8)


def infinity(t=13):
    out = []
    for side in (-1, 1):
        out += arc_band(50 + side * 20, 50, 17, t, 0, 360, steps=40)
    return out


def dice(pips=5, minus_sign=None):
    out = rrect(8, 8, 84, 84, 20)
    spots = {1: [(50, 50)], 2: [(30, 30), (70, 70)], 3: [(28, 28), (50, 50), (72, 72)],
             4: [(30, 30), (70, 30), (30, 70), (70, 70)],
             5: [(28, 28), (72, 28), (50, 50), (28, 72), (72, 72)],
             6: [(30, 26), (70, 26), (30, 50), (70, 50), (30, 74), (70, 74)]}[pips]
    if minus_sign is None:
        for (x, y) in spots:
            out += circle(x, y, 8, hole=True)
    elif minus_sign:
        out += as_holes(minus(12, 48))
    else:
        out += as_holes(plus(12, 48))
    return out


def padlock(open_=False):
    body = rrect(20, 44, 60, 46, 8) + circle(50, 62, 7, hole=True) + rect(47, 62, 6, 14, hole=True)
    shackle = arc_band(50, 40, 20, 10, 180, 360) + rect(25, 40, 10, 6) + (rect(65, 40, 10, 6) if not open_ else [])
    if open_:
        shackle = translate(arc_band(50, 40, 20, 10, 180, 360), 0, -8) + rect(25, 32, 10, 14)
    return body + shackle


def heart():
    pts = []
    for i in range(64):
        t = 2 * math.pi * i / 64
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((50 + x * 2.6, 46 - y * 2.6))
    return poly(pts)


def magnifier():
    return ring(42, 42, 28, 18) + bar(60, 60, 86, 86, 14, round_caps=True)


def folder():
    return poly([(8, 22), (38, 22), (46, 30), (92, 30), (92, 82), (8, 82)])


def gear(teeth=8):
    out = star(50, 50, 44, 34, teeth, rot=0)
    out = regular(50, 50, 34, teeth * 4, rot=0)
    for i in range(teeth):
        out += rotate(rrect(43, 4, 14, 20, 3), 360 * i / teeth)
    return out + circle(50, 50, 13, hole=True)


def info():
    return circle(50, 50, 44) + circle(50, 28, 7, hole=True) + rrect(44, 40, 12, 36, 3, hole=True)


def warning():
    return poly([(50, 6), (95, 88), (5, 88)]) + rrect(45, 34, 10, 30, 4, hole=True) + circle(50, 74, 6, hole=True)


def envelope():
    return rect(8, 22, 84, 56) + poly([(14, 28), (86, 28), (50, 56)], hole=True)


def speech_bubbles():
    a = rrect(6, 12, 58, 40, 10) + poly([(16, 50), (28, 50), (14, 64)])
    b = rrect(40, 42, 54, 36, 10) + poly([(80, 76), (70, 76), (86, 90)])
    return a + b


def globe():
    out = circle(50, 50, 44)
    out += ellipse(50, 50, 14, 38, hole=True)
    out = circle(50, 50, 44) + ellipse(50, 50, 36, 36, hole=True)
    out += ellipse(50, 50, 8, 36)  # meridian
    out += rect(14, 46, 72, 8)     # equator
    return out


def book():
    return poly([(8, 18), (46, 24), (46, 86), (8, 80)]) + poly([(54, 24), (92, 18), (92, 80), (54, 86)])


def lifebuoy():
    out = ring(50, 50, 44, 22)
    for a in (45, 135, 225, 315):
        out += rotate(rect(46, 6, 8, 16, hole=True), a)
    return out


def youtube():
    return rrect(6, 20, 88, 60, 18) + poly([(42, 36), (64, 50), (42, 64)], hole=True)


def box():
    return poly([(50, 8), (90, 28), (50, 48), (10, 28)]) + poly([(10, 34), (47, 53), (47, 92), (10, 72)]) + \
        poly([(53, 53), (90, 34), (90, 72), (53, 92)])


def waveform(bars=9, x0=8, x1=92, cy=50, max_h=80, seed=3):
    out = []
    w = (x1 - x0) / bars
    for i in range(bars):
        h = max_h * (0.25 + 0.75 * abs(math.sin((i + 1) * seed * 0.7)))
        out += rrect(x0 + i * w + w * 0.18, cy - h / 2, w * 0.64, h, w * 0.3)
    return out


def sine_wave():
    return wave(6, 94, 50, 26, 10, cycles=2)


def speaker(waves=0):
    out = poly([(8, 38), (26, 38), (48, 16), (48, 84), (26, 62), (8, 62)])
    for i in range(waves):
        out += arc_band(48, 50, 18 + 14 * i, 7, -45, 45)
    return out


def pencil():
    return rotate(poly([(40, 8), (60, 8), (60, 76), (50, 94), (40, 76)]) + rect(40, 14, 20, 4, hole=True), 45)


def eraser():
    return rotate(rrect(24, 28, 52, 44, 6) + rect(24, 28, 18, 44, hole=True) + rect(24, 28, 16, 44), -30) + rect(10, 86, 80, 6)


def copy_rects():
    return frame(8, 8, 58, 58, 9, 8) + rrect(34, 34, 58, 58, 8)


def swap_arrows():
    a = translate(arrow("right", 70, 10, 14), 0, -18)
    b = translate(arrow("left", 70, 10, 14), 0, 18)
    return a + b


def grip_dots():
    out = []
    for x in (36, 64):
        for y in (24, 50, 76):
            out += circle(x, y, 9)
    return out


def faders():
    out = []
    for i, y in enumerate((30, 62, 44)):
        x = 22 + i * 28
        out += rect(x - 3, 10, 6, 80) + rrect(x - 11, y, 22, 14, 3)
    return out


def piano_keys():
    out = rrect(6, 16, 88, 68, 6)
    w = 88 / 6
    for i in (1, 2, 4, 5):
        out += rect(6 + i * w - 5, 16, 10, 38, hole=True)
    for i in range(1, 6):
        top = 24 if i == 3 else 58
        out += rect(6 + i * w - 1.2, top, 2.4, 84 - top - 4, hole=True)
    return out


def grid(n=3, filled=None, gap=6):
    out = []
    size = (88 - gap * (n - 1)) / n
    for r in range(n):
        for c in range(n):
            x, y = 6 + c * (size + gap), 6 + r * (size + gap)
            if filled is None or (r * n + c) in filled:
                out += rrect(x, y, size, size, 4)
            else:
                out += frame(x, y, size, size, 4, 4)
    return out


def floppy():
    return rrect(10, 10, 80, 80, 8) + rect(26, 10, 40, 26, hole=True) + rect(52, 14, 10, 18) + \
        rrect(24, 52, 52, 32, 3, hole=True)


def tray_arrow(direction="down"):
    tray = rect(10, 70, 80, 10) + rect(10, 50, 10, 20) + rect(80, 50, 10, 20)
    a = translate(scale(arrow(direction, 56, 14, 16), 0.9), 0, -12)
    return tray + a


def box_arrow(direction="upright"):
    b = poly([(10, 26), (40, 26), (40, 36), (20, 36), (20, 80), (64, 80), (64, 60), (74, 60), (74, 90), (10, 90)])
    return b + translate(scale(arrow(direction, 64, 12, 14), 0.8), 14, -14)


def crosshair():
    return ring(50, 50, 34, 24) + rect(46, 4, 8, 24) + rect(46, 72, 8, 24) + rect(4, 46, 24, 8) + \
        rect(72, 46, 24, 8) + circle(50, 50, 8)


def menu_bars():
    return rrect(10, 18, 80, 12, 6) + rrect(10, 44, 80, 12, 6) + rrect(10, 70, 80, 12, 6)


def toggle(on=True):
    return rrect(4, 26, 92, 48, 24) + circle(72 if on else 28, 50, 18, hole=True)


def tab_shape():
    return poly([(4, 90), (16, 14), (84, 14), (96, 90)])


def midi_din():
    out = ring(50, 50, 44, 34) + circle(50, 50, 30)
    for a in (-180, -135, -90, -45, 0):
        r = math.radians(a)
        out += circle(50 + 18 * math.cos(r), 54 + 18 * math.sin(r), 5, hole=True)
    return out


def plug():
    return rrect(24, 34, 52, 34, 10) + rect(34, 10, 9, 26) + rect(57, 10, 9, 26) + rect(45, 66, 10, 28)


def headphones():
    return arc_band(50, 54, 34, 9, 180, 360) + rrect(10, 52, 20, 36, 7) + rrect(70, 52, 20, 36, 7)


def camera():
    return rrect(6, 28, 88, 58, 10) + rect(34, 18, 32, 12) + circle(50, 57, 20, hole=True) + \
        circle(50, 57, 13) + circle(76, 40, 4, hole=True)


def solo_s():
    out = circle(50, 50, 44)
    s = arc_band(50, 38, 12, 9, 90, 360) + arc_band(50, 62, 12, 9, -90, 180)
    return out + as_holes(s)


def bulb():
    return circle(50, 40, 30) + rect(38, 62, 24, 18) + rrect(40, 82, 20, 10, 4) + \
        arc_band(50, 40, 16, 5, 200, 340, hole=True)


def star5():
    return star(50, 52, 46, 19, 5)


def shopping_bag():
    return poly([(14, 34), (86, 34), (80, 92), (20, 92)]) + arc_band(50, 34, 18, 7, 180, 360)


def badge():
    return star(50, 50, 46, 38, 14) + circle(50, 50, 22, hole=True)


def chain_link():
    a = rotate(frame(8, 36, 48, 28, 8, 14), -45)
    b = rotate(frame(44, 36, 48, 28, 8, 14), -45)
    return a + b


def superellipse_squircle():
    return superellipse(50, 50, 48, 4.0)


def ellipse_background():
    return ellipse(50, 50, 48, 30)


def slider_background():
    """The complexity slider's band: the slider stretches it over its whole image rectangle and
    clips it at the thumb, so it fills the drawing space edge to edge."""
    return rect(0, 0, 100, 100)


def bracket_steps():
    out = []
    for i in range(4):
        out += rrect(6 + i * 23, 44, 19, 40, 4)
    return out + rect(6, 16, 88, 8) + rect(6, 16, 8, 22) + rect(86, 16, 8, 22)


def stairs():
    out = []
    for i in range(5):
        h = 16 + i * 16
        out += rrect(6 + i * 18, 90 - h, 14, h, 3)
    return out


def steps_blocks():
    out = []
    for i in range(4):
        out += rrect(6 + i * 23, 30, 19, 40, 4) if i != 2 else frame(6 + i * 23, 30, 19, 40, 5, 4)
    return out


def filter_curve(kind):
    """The response curve of a low-, band- or high-pass filter, as a filled band."""
    pts = []
    for i in range(41):
        x = 6 + 88 * i / 40
        t = i / 40
        if kind == "lp":
            y = 34 if t < 0.45 else 34 + (t - 0.45) ** 1.6 * 140
            if 0.35 < t < 0.5:
                y -= 8 * math.sin((t - 0.35) / 0.15 * math.pi)
        elif kind == "hp":
            tt = 1 - t
            y = 34 if tt < 0.45 else 34 + (tt - 0.45) ** 1.6 * 140
            if 0.35 < tt < 0.5:
                y -= 8 * math.sin((tt - 0.35) / 0.15 * math.pi)
        else:
            y = 34 + 150 * (t - 0.5) ** 2
        pts.append((x, min(y, 88)))
    top = [(x, y - 5) for x, y in pts]
    bottom = [(x, y + 5) for x, y in pts]
    return poly(top + bottom[::-1])


def person():
    return circle(50, 28, 18) + poly([(16, 92), (20, 62), (34, 50), (66, 50), (80, 62), (84, 92)])


def chip():
    out = rrect(24, 24, 52, 52, 6) + rrect(34, 34, 32, 32, 3, hole=True)
    for i in range(4):
        p = 30 + i * 13
        out += rect(p - 2, 8, 5, 14) + rect(p - 2, 78, 5, 14) + rect(8, p - 2, 14, 5) + rect(78, p - 2, 14, 5)
    return out


def cards_stack():
    return rrect(20, 8, 60, 12, 4) + rrect(14, 24, 72, 12, 4) + rrect(8, 40, 84, 52, 8)


def list_lines():
    out = []
    for i in range(4):
        out += circle(14, 20 + i * 20, 6) + rrect(26, 15 + i * 20, 66, 10, 5)
    return out


def backspace():
    return poly([(30, 18), (94, 18), (94, 82), (30, 82), (4, 50)]) + as_holes(translate(scale(cross(10, 40), 0.8), 12, 0))


def tactera_logo():
    """The product logo: a ring broken by a bold T, with four step dots."""
    out = arc_band(50, 50, 38, 10, -60, 240)
    out += rect(26, 22, 48, 12) + rect(44, 22, 12, 54)
    for i in range(4):
        out += circle(22 + i * 56 / 3, 92, 4)
    return out


def maker_logo():
    """The maker's logo: an island-like rounded O with a wave across it."""
    return ring(50, 46, 40, 26) + wave(8, 92, 84, 4, 7, cycles=3)


def reset_dice():
    return arc_band(50, 50, 38, 10, -40, 250) + poly([(80, 14), (88, 40), (62, 34)]) + scale(dice(5), 0.42)


def reset_lock():
    return arc_band(50, 50, 40, 9, -40, 250) + poly([(82, 12), (90, 40), (62, 34)]) + scale(padlock(), 0.5)


def momentary():
    return ring(50, 50, 44, 34) + circle(50, 50, 24)


def dot_ring(filled=True):
    return ring(50, 50, 44, 34) + (circle(50, 50, 22) if filled else [])


def all_squares():
    return grid(2, gap=10)


def pattern_grid(on=True):
    return grid(4, filled={0, 2, 5, 7, 8, 11, 13, 14} if on else {0, 5, 10, 15})


def keys_play():
    return piano_keys_small() + translate(scale(play(20), 1.0), 22, -22)


def piano_keys_small():
    out = []
    for i in range(4):
        out += rrect(8 + i * 16, 44, 14, 48, 3)
    return out


def drag_wave_arrow():
    return waveform(6, 6, 60, 38, 56) + translate(scale(arrow("down", 60, 12, 14), 0.7), 26, 18)


def midi_arrow():
    return scale(midi_din(), 0.72, 38, 38) + translate(scale(arrow("upright", 60, 12, 14), 0.6), 26, 26)


def sequencer_bars():
    out = []
    for i in range(3):
        out += rrect(8, 12 + i * 28, 56, 18, 4)
    return out + translate(play(18), 32, 0)


def sample_box():
    return frame(6, 6, 88, 88, 8, 12) + scale(waveform(5), 0.7)


def wave_with_arrow(direction):
    return scale(waveform(5), 0.7, 50, 62) + translate(scale(arrow(direction, 50, 10, 12), 0.8), 0, -34)


def wave_list():
    out = []
    for i in range(3):
        cy = 20 + i * 30
        out += rrect(6, cy - 6, 12, 12, 3) + waveform(10, 26, 94, cy, 22, seed=i + 2)
    return out


def bracket_import():
    return rect(12, 60, 76, 10) + rect(12, 40, 10, 30) + rect(78, 40, 10, 30) + \
        translate(scale(arrow("down", 56, 12, 14), 0.8), 0, -16)


def pack_box():
    return box()


def collapse(active=True):
    return chevron("up", 12, 20) + rect(14, 78, 72, 10)


def combo_triangle():
    return triangle("down", 26, 50, 46)


def list_arrow():
    return triangle("right", 26)


def pitch_ladder():
    out = []
    for i in range(5):
        out += rrect(10 + i * 16, 76 - i * 14, 18, 10, 4)
    return out + rect(8, 90, 84, 4)


def random_arrows():
    a = bar(10, 74, 64, 26, 10) + poly([(60, 14), (88, 20), (70, 42)])
    b = bar(10, 26, 34, 48, 10) + bar(50, 60, 64, 74, 10) + poly([(60, 86), (88, 80), (70, 58)])
    return a + b


def remix_arrows():
    return circular_arrows()


def preview_eye():
    return ellipse(50, 50, 46, 26) + circle(50, 50, 16, hole=True) + circle(50, 50, 8)


def store_front():
    return shopping_bag()


def tab_on():
    return tab_shape()


def tab_off():
    return tab_shape() + poly([(16, 84), (24, 22), (76, 22), (84, 84)], hole=True)


def pointer(direction):
    return triangle(direction, 22)


def stepper(increase):
    return plus(14, 52) if increase else minus(14, 52)


def active_light(on=True):
    return circle(50, 50, 40) if on else ring(50, 50, 40, 30)


def close_panel():
    return frame(8, 8, 84, 84, 9, 14) + scale(cross(12, 60), 0.7)


def generation_pattern(on=True):
    return grid(3, filled={0, 4, 8, 2, 6} if on else {4})


def sounds_speaker(on=True):
    return speaker(2 if on else 0) + ([] if on else bar(60, 36, 88, 64, 8) + bar(60, 64, 88, 36, 8))


def soundwave_icon(on=True):
    return sine_wave() if on else wave(6, 94, 50, 14, 8, cycles=2)


def arpeggio():
    return stairs()


def array_grid(n):
    return grid(n)
