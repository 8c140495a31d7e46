"""Motifs of the track icons: instruments, microphones, waves and game symbols.

track_contours(key) picks the motif from the words in the key and uses the number in
the key to vary proportions slightly, so that icons of the same kind still differ.
"""

import math
import re

import iconmotifs as m
from svgshapes import (arc_band, as_holes, bar, circle, ellipse, frame, mirror_x, poly, rect, regular,
                       ring, rotate, rrect, scale, sector, star, translate, wave)


def drum(h=34, w=36, top=30):
    """A side view of a drum: the top head as an ellipse, the shell below it."""
    body = poly([(50 - w, top), (50 + w, top), (50 + w, top + h), (50 - w, top + h)])
    bottom = ellipse(50, top + h, w, w * 0.28)
    head = ellipse(50, top, w, w * 0.28)
    lugs = []
    for i in range(5):
        x = 50 - w + 6 + i * (2 * w - 12) / 4
        lugs += rect(x - 2, top + 8, 4, h - 4, hole=True)
    return body + bottom + head + ellipse(50, top, w - 6, w * 0.28 - 4, hole=True) + circle(50, top, 1.5) + lugs


def bass_drum():
    return ring(50, 46, 38, 30) + circle(50, 46, 24) + circle(50, 46, 8, hole=True) + \
        bar(22, 76, 10, 94, 7) + bar(78, 76, 90, 94, 7)


def kick_pedal_drum():
    return bass_drum() + rrect(40, 86, 20, 8, 3)


def snare():
    return drum(22, 38, 40) + bar(20, 10, 52, 34, 6, round_caps=True) + bar(80, 10, 48, 34, 6, round_caps=True)


def cymbal(tilt=0):
    c = ellipse(50, 30, 42, 9) + circle(50, 24, 5) + rect(48, 30, 4, 56) + poly([(50, 80), (70, 94), (30, 94)])
    return rotate(c, tilt, 50, 30) if tilt else c


def hihat():
    return ellipse(50, 24, 40, 7) + ellipse(50, 36, 40, 7) + circle(50, 18, 4) + rect(48, 36, 4, 48) + \
        poly([(50, 78), (74, 94), (26, 94)])


def small_cymbal():
    return ellipse(50, 40, 30, 8) + circle(50, 34, 5) + rect(48, 40, 4, 44) + poly([(50, 80), (66, 94), (34, 94)])


def microphone(kind=0):
    head = rrect(34, 6, 32, 46, 16)
    grille = []
    for i in range(3):
        grille += rect(38, 16 + i * 9, 24, 3, hole=True)
    stand = arc_band(50, 40, 24, 6, 0, 180) + rect(47, 64, 6, 20) + rrect(30, 84, 40, 8, 4)
    if kind == 1:  # condenser: wider capsule
        head = rrect(30, 6, 40, 50, 12)
    return head + grille + stand


def amplifier():
    return rrect(10, 10, 80, 80, 8) + ring(50, 58, 24, 18) + circle(50, 58, 8) + \
        rect(18, 18, 64, 10, hole=True) + circle(26, 23, 3) + circle(38, 23, 3) + circle(50, 23, 3)


def woofer():
    return circle(50, 50, 44) + circle(50, 50, 36, hole=True) + ring(50, 50, 30, 22) + circle(50, 50, 12)


def cable(curl=1):
    return bar(14, 86, 40, 60, 8) + rotate(rrect(36, 22, 16, 40, 4), 45, 44, 42) + \
        rotate(rect(47, 4, 6, 20), 45, 44, 42) + wave(8, 40, 90, 3, 6, cycles=curl)


def guitar(neck_len=44, body=1.0, tilt=-35):
    g = circle(50, 72, 20 * body) + circle(50, 48, 15 * body) + circle(50, 72, 6, hole=True) + \
        rect(46, 48 - neck_len, 8, neck_len) + rrect(44, 48 - neck_len - 10, 12, 12, 3)
    return rotate(g, tilt, 50, 55)


def bass_guitar():
    return guitar(56, 0.85, -40)


def banjo():
    g = ring(50, 70, 22, 17) + circle(50, 70, 14) + rect(46, 10, 8, 40) + rrect(44, 4, 12, 10, 3)
    return rotate(g, -30, 50, 55)


def string_instrument(big=False):
    s = 1.1 if big else 1.0
    g = ellipse(50, 70, 22 * s, 16 * s) + ellipse(50, 46, 17 * s, 13 * s) + rect(47, 6, 6, 44) + \
        rrect(45, 2, 10, 10, 4) + rect(40, 86, 20, 4) + ellipse(42, 58, 3, 7, hole=True) + ellipse(58, 58, 3, 7, hole=True)
    return rotate(g, -20, 50, 55) if not big else g


def oud():
    return rotate(ellipse(50, 64, 26, 30) + circle(50, 58, 8, hole=True) + rect(46, 6, 8, 30) +
                  rotate(rect(46, 2, 8, 14), 60, 50, 8), -25, 50, 55)


def clef(treble=True):
    if treble:
        return arc_band(50, 58, 18, 8, 0, 300) + bar(58, 14, 44, 86, 8) + arc_band(52, 18, 10, 7, 180, 360) + \
            circle(42, 88, 6)
    return arc_band(38, 42, 22, 10, 180, 420) + circle(24, 42, 8) + circle(74, 32, 5) + circle(74, 54, 5)


def cabasa():
    return circle(50, 36, 28) + ring(50, 36, 20, 16) + rrect(44, 62, 12, 34, 5)


def cajon():
    return rrect(20, 8, 60, 84, 6) + circle(50, 34, 12, hole=True) + rect(28, 70, 44, 4, hole=True)


def cassette():
    return rrect(6, 20, 88, 60, 8) + ring(32, 44, 10, 5) + ring(68, 44, 10, 5) + \
        rect(24, 34, 52, 20, hole=True) + circle(32, 44, 10) + circle(68, 44, 10) + \
        circle(32, 44, 4, hole=True) + circle(68, 44, 4, hole=True) + poly([(26, 80), (32, 66), (68, 66), (74, 80)], hole=True)


def castanets():
    return ellipse(38, 54, 26, 30) + ellipse(38, 54, 16, 20, hole=True) + ellipse(38, 54, 10, 14) + \
        ellipse(70, 40, 20, 24) + circle(70, 40, 8, hole=True) + bar(52, 18, 70, 12, 5)


def character():
    return circle(50, 30, 20) + circle(43, 28, 4, hole=True) + circle(57, 28, 4, hole=True) + \
        poly([(20, 94), (26, 58), (74, 58), (80, 94)])


def clap():
    a = rotate(rrect(26, 26, 26, 56, 12), -18, 40, 54)
    b = rotate(rrect(48, 26, 26, 56, 12), 18, 60, 54)
    sparks = bar(50, 4, 50, 16, 5) + bar(28, 10, 34, 20, 5) + bar(72, 10, 66, 20, 5)
    return a + b + sparks


def conga():
    return poly([(28, 14), (72, 14), (64, 56), (70, 92), (30, 92), (36, 56)]) + ellipse(50, 14, 22, 6) + \
        rect(34, 30, 32, 4, hole=True)


def djembe():
    return ellipse(50, 16, 30, 8) + poly([(20, 16), (80, 16), (58, 56), (66, 92), (34, 92), (42, 56)]) + \
        poly([(30, 24), (70, 24), (50, 50)], hole=True)


def gamepad():
    return rrect(6, 28, 88, 44, 22) + rect(22, 46, 18, 6, hole=True) + rect(28, 40, 6, 18, hole=True) + \
        circle(66, 44, 5, hole=True) + circle(76, 54, 5, hole=True) + poly([(14, 64), (30, 64), (22, 86)]) + \
        poly([(70, 64), (86, 64), (78, 86)])


def bells():
    one = poly([(30, 24), (42, 24), (46, 58), (26, 58)]) + ellipse(36, 60, 14, 4) + circle(36, 66, 4)
    two = translate(one, 28, 10)
    return one + two + bar(36, 24, 64, 34, 5) + rect(48, 8, 4, 24)


def drums_kit():
    return translate(scale(drum(24, 30, 48), 0.8), -14, 8) + translate(scale(cymbal(), 0.6), 24, -14)


def sticks(spread=1.0):
    return bar(22, 88, 74 * spread, 10, 7, round_caps=True) + bar(78, 88, 100 - 74 * spread, 10, 7, round_caps=True)


def single_stick():
    return bar(18, 86, 80, 14, 9, round_caps=True) + circle(82, 12, 7)


def effects_box():
    return rrect(10, 20, 80, 60, 8) + circle(30, 40, 8, hole=True) + circle(50, 40, 8, hole=True) + \
        circle(70, 40, 8, hole=True) + rrect(20, 58, 60, 12, 4, hole=True)


def drum_pad():
    return rrect(6, 6, 88, 88, 10) + as_holes(scale(m.grid(3, gap=8), 0.8))


def finger_snap():
    return rotate(rrect(30, 40, 40, 50, 16), -15) + rotate(rrect(54, 12, 14, 40, 7), 20) + \
        star(24, 24, 16, 6, 6)


def ghost_note():
    return arc_band(50, 50, 40, 7, 120, 240) + arc_band(50, 50, 40, 7, -60, 60) + note(0.6)


def note(s=1.0):
    n = ellipse(42, 68, 14, 10) + rect(50, 16, 6, 54) + poly([(56, 16), (74, 28), (74, 38), (56, 28)])
    return scale(n, s) if s != 1.0 else n


def double_note():
    return ellipse(28, 72, 12, 9) + ellipse(70, 64, 12, 9) + rect(35, 20, 6, 52) + rect(77, 12, 6, 52) + \
        poly([(35, 20), (83, 12), (83, 24), (35, 32)])


def gong():
    return rect(8, 8, 84, 8) + rect(8, 8, 8, 86) + rect(84, 8, 8, 86) + ring(50, 52, 28, 22) + circle(50, 52, 16)


def guitar_pedal():
    return rrect(20, 8, 60, 84, 8) + circle(36, 24, 7, hole=True) + circle(64, 24, 7, hole=True) + \
        rrect(32, 52, 36, 30, 6, hole=True) + rrect(38, 58, 24, 18, 4)


def pedals():
    return translate(scale(guitar_pedal(), 0.62), -20, 0) + translate(scale(guitar_pedal(), 0.62), 20, 0)


def pick():
    return poly([(14, 20), (86, 20), (50, 92)]) + circle(50, 30, 36) + circle(50, 46, 8, hole=True)


def hammer():
    return rotate(rrect(20, 10, 60, 24, 6) + rect(44, 34, 12, 58), -30)


def headset():
    return m.headphones() + bar(18, 84, 42, 92, 5) + circle(46, 92, 5)


def interference():
    pts = []
    for i in range(13):
        pts.append((6 + i * 88 / 12, 50 + (-24 if i % 2 else 24) * (0.4 + 0.6 * math.sin(i / 12 * math.pi))))
    top = [(x, y - 5) for x, y in pts]
    bottom = [(x, y + 5) for x, y in pts]
    return poly(top + bottom[::-1])


def mbira():
    out = rrect(16, 30, 68, 62, 10) + circle(50, 72, 8, hole=True)
    for i in range(7):
        length = 30 + abs(3 - i) * -5 + 20
        out += rrect(22 + i * 8.3, 6, 5, length, 2)
    return out


def midi_keyboard():
    return rrect(6, 12, 88, 26, 6) + circle(20, 25, 5, hole=True) + circle(34, 25, 5, hole=True) + \
        rect(48, 20, 38, 10, hole=True) + translate(scale(m.piano_keys(), 0.88, 50, 50, 0.7), 0, 18)


def mushroom():
    return sector(50, 50, 42, 180, 360) + rrect(38, 48, 24, 42, 8) + circle(34, 34, 6, hole=True) + \
        circle(62, 28, 7, hole=True)


def production():
    return m.faders()


def soundwave_line():
    return wave(6, 94, 50, 30, 8, cycles=3)


def musical_bow():
    return arc_band(80, 50, 64, 7, 140, 220) + bar(31, 10, 31, 90, 3) + circle(31, 64, 8)


def noise_waves():
    out = []
    for i, amp in enumerate((10, 18, 10)):
        out += wave(8, 92, 26 + i * 24, amp * 0.6, 6, cycles=4, phase=i)
    return out


def percussion(kind=0):
    if kind == 0:
        return m.scale(drum(30, 34, 36), 0.9) + sticks(0.8)
    if kind == 1:
        return conga()
    if kind == 2:
        return drums_kit()
    return tambourine()


def piano():
    return m.piano_keys()


def platformer():
    return rect(6, 80, 88, 14) + rect(20, 50, 20, 12) + rect(56, 36, 28, 12) + rect(66, 62, 14, 18) + \
        circle(30, 38, 8) + rect(26, 46, 8, 4)


def frame_drum():
    out = ring(50, 50, 44, 36) + circle(50, 50, 30)
    for i in range(8):
        a = math.radians(45 * i)
        out += circle(50 + 40 * math.cos(a), 50 + 40 * math.sin(a), 3, hole=True)
    return out


def robot():
    return rrect(22, 20, 56, 44, 10) + circle(38, 40, 7, hole=True) + circle(62, 40, 7, hole=True) + \
        rect(40, 52, 20, 5, hole=True) + rect(47, 6, 6, 14) + circle(50, 6, 5) + rrect(30, 68, 40, 26, 6) + \
        rect(12, 34, 10, 16) + rect(78, 34, 10, 16)


def rock_hand():
    return rrect(28, 48, 44, 46, 12) + rrect(30, 8, 12, 46, 6) + rrect(58, 8, 12, 46, 6) + \
        rotate(rrect(12, 44, 12, 30, 6), -30, 18, 60)


def snap_fingers(variant=0):
    return finger_snap() if variant == 0 else mirror_x(finger_snap())


def speaker_waves(n=2):
    return m.speaker(n)


def soundwave_bars(seed=3, bars=9):
    return m.waveform(bars, seed=seed)


def space_invader(variant=0):
    pattern = [
        ["..X.....X..", "...X...X...", "..XXXXXXX..", ".XX.XXX.XX.", "XXXXXXXXXXX", "X.XXXXXXX.X", "X.X.....X.X", "...XX.XX..."],
        ["....XXX....", ".XXXXXXXXX.", "XXXXXXXXXXX", "XXX..X..XXX", "XXXXXXXXXXX", "..XX...XX..", ".XX.XXX.XX.", "XX.......XX"],
        ["...XXXXX...", "..XXXXXXX..", ".XX.XXX.XX.", ".XXXXXXXXX.", "...X...X...", "..X.XXX.X..", ".X.X...X.X.", "..........."],
        ["X...XXX...X", ".X.XXXXX.X.", "..XX.X.XX..", ".XXXXXXXXX.", "X.XXXXXXX.X", "X.X.....X.X", "...X...X...", "..........."],
    ][variant % 4]
    out = []
    cell = 88 / 11
    for r, row in enumerate(pattern):
        for c, ch in enumerate(row):
            if ch == "X":
                out += rect(6 + c * cell, 18 + r * cell, cell + 0.3, cell + 0.3)
    return out


def space_invaders():
    return translate(scale(space_invader(0), 0.5), -22, -16) + translate(scale(space_invader(1), 0.5), 22, 16)


def spark():
    return star(50, 50, 46, 12, 8)


def synthesizer():
    out = rrect(6, 22, 88, 56, 6) + rect(12, 28, 76, 16, hole=True)
    for i in range(5):
        out += circle(20 + i * 15, 36, 4)
    for i in range(1, 8):
        out += rect(6 + i * 11, 52, 2, 22, hole=True)
    return out


def tabla():
    return ellipse(30, 34, 20, 6) + poly([(10, 34), (50, 34), (44, 82), (16, 82)]) + \
        ellipse(72, 46, 18, 5) + poly([(54, 46), (90, 46), (84, 82), (60, 82)]) + circle(30, 34, 5, hole=True)


def tambourine():
    out = ring(50, 50, 42, 32)
    for i in range(6):
        a = math.radians(60 * i + 30)
        out += ellipse(50 + 37 * math.cos(a), 50 + 37 * math.sin(a), 7, 4, hole=True)
        out += circle(50 + 37 * math.cos(a), 50 + 37 * math.sin(a), 3)
    return out


def thunder():
    return poly([(58, 4), (22, 54), (46, 54), (36, 96), (78, 40), (54, 40), (66, 4)])


def timpani():
    return ellipse(50, 34, 40, 10) + poly([(10, 34), (90, 34), (74, 70), (26, 70)]) + \
        bar(30, 70, 20, 94, 6) + bar(70, 70, 80, 94, 6) + ellipse(50, 34, 32, 6, hole=True)


def triangle_instrument():
    outer = poly([(50, 10), (90, 84), (10, 84)])
    inner = poly([(50, 26), (78, 76), (22, 76)], hole=True)
    return outer + inner + bar(80, 30, 96, 90, 4, round_caps=True)


def tuning_fork():
    return rect(30, 8, 10, 50) + rect(60, 8, 10, 50) + arc_band(50, 56, 15, 10, 0, 180) + rect(45, 70, 10, 24)


def vinyl(grooves=2):
    out = circle(50, 50, 44)
    for i in range(grooves):
        out += arc_band(50, 50, 37 - i * 7, 2, 0, 360, steps=48, hole=True)
    return out + circle(50, 50, 14, hole=True) + circle(50, 50, 9) + circle(50, 50, 2.5, hole=True)


def voice_synth():
    return rrect(8, 10, 54, 44, 16) + circle(35, 32, 10, hole=True) + m.waveform(4, 64, 94, 62, 50) + \
        rect(30, 54, 10, 20) + rrect(16, 74, 38, 10, 4)


def wave_icon(variant=0):
    return wave(6, 94, 50, 22 + variant % 3 * 4, 12, cycles=1 + variant % 2)


def waveform(variant=0):
    return m.waveform(12, seed=variant % 7 + 2)


def waves():
    return wave(6, 94, 34, 10, 8, cycles=2) + wave(6, 94, 66, 10, 8, cycles=2, phase=1.5)


def xylophone():
    out = []
    for i in range(6):
        h = 76 - i * 9
        out += rrect(8 + i * 15, 50 - h / 2, 12, h, 4) + circle(14 + i * 15, 50 - h / 2 + 8, 2.2, hole=True)
    return out + bar(10, 92, 40, 70, 4, round_caps=True) + circle(40, 70, 5)


def tape():
    return cassette()


def clave():
    return sticks(0.7)


RULES = [
    ("akgd112microphone", lambda v: microphone(0)),
    ("condensermicrophone", lambda v: microphone(1)),
    ("voicesynthesizer", lambda v: voice_synth()),
    ("microphone", lambda v: microphone(0)),
    ("amplifier", lambda v: amplifier()),
    ("guitarcable", lambda v: cable(2)),
    ("speakercable", lambda v: cable(1)),
    ("banjo", lambda v: banjo()),
    ("bassclef", lambda v: clef(False)),
    ("trebleclef", lambda v: clef(True)),
    ("bassdrum", lambda v: bass_drum() if v % 2 else kick_pedal_drum()),
    ("kickdrum", lambda v: kick_pedal_drum()),
    ("doublebass", lambda v: string_instrument(True)),
    ("bass", lambda v: bass_guitar()),
    ("cabasa", lambda v: cabasa()),
    ("cajon", lambda v: cajon()),
    ("casette", lambda v: tape()),
    ("cassette", lambda v: tape()),
    ("castanets", lambda v: castanets() if v % 2 else mirror_x(castanets())),
    ("cello", lambda v: string_instrument(False)),
    ("character", lambda v: character()),
    ("clap", lambda v: clap()),
    ("conga", lambda v: conga()),
    ("controller", lambda v: gamepad()),
    ("smallcymbal", lambda v: small_cymbal()),
    ("hihatcymbal", lambda v: hihat()),
    ("hihat", lambda v: hihat()),
    ("cymbals", lambda v: cymbal(-8) + translate(scale(cymbal(8), 0.6), 24, 20)),
    ("cymbal", lambda v: cymbal()),
    ("djembe", lambda v: djembe()),
    ("doublebells", lambda v: bells()),
    ("drumsticks", lambda v: sticks(1.0 - (v % 3) * 0.08)),
    ("drumstick", lambda v: single_stick()),
    ("drums", lambda v: drums_kit()),
    ("electronicdrumpad", lambda v: drum_pad()),
    ("drum", lambda v: drum(30 + v % 4 * 3, 34 + v % 3 * 3, 30)),
    ("effects", lambda v: effects_box()),
    ("fingersnapping", lambda v: snap_fingers(0)),
    ("snapfingers", lambda v: snap_fingers(v % 2)),
    ("game", lambda v: gamepad()),
    ("ghostnote", lambda v: ghost_note()),
    ("gong", lambda v: gong()),
    ("guitarpedals", lambda v: pedals()),
    ("guitarpedal", lambda v: guitar_pedal()),
    ("guitarpick", lambda v: pick()),
    ("guitar", lambda v: guitar(44 - v % 3 * 4, 1.0, -35 + v % 3 * 10)),
    ("hammer", lambda v: hammer()),
    ("headphones", lambda v: m.headphones()),
    ("headset", lambda v: headset()),
    ("interference", lambda v: interference()),
    ("midikeyboard", lambda v: midi_keyboard()),
    ("keyboard", lambda v: piano()),
    ("mbira", lambda v: mbira()),
    ("midi", lambda v: m.midi_din()),
    ("mushroom", lambda v: mushroom()),
    ("musicnote", lambda v: note()),
    ("musicproduction", lambda v: production()),
    ("musicsoundwaveline", lambda v: soundwave_line()),
    ("musicalbow", lambda v: musical_bow()),
    ("musical", lambda v: double_note() if v % 2 else note()),
    ("music", lambda v: double_note() if v % 2 else note()),
    ("noisewaves", lambda v: noise_waves()),
    ("oud", lambda v: oud()),
    ("pedal", lambda v: guitar_pedal()),
    ("percussion", lambda v: percussion(v % 4)),
    ("piano", lambda v: piano()),
    ("platformer", lambda v: platformer()),
    ("rebana", lambda v: frame_drum()),
    ("robot", lambda v: robot()),
    ("rock", lambda v: rock_hand()),
    ("snare", lambda v: snare()),
    ("soundwaves", lambda v: noise_waves()),
    ("soundwave", lambda v: soundwave_bars(v % 5 + 2, 7 + v % 5)),
    ("sound", lambda v: speaker_waves(1 + v % 3)),
    ("spaceinvaders", lambda v: space_invaders()),
    ("spaceinvader", lambda v: space_invader(v)),
    ("spark", lambda v: spark()),
    ("synthesizer", lambda v: synthesizer()),
    ("tabla", lambda v: tabla()),
    ("tambourine", lambda v: tambourine() if v % 2 else rotate(tambourine(), 15)),
    ("thunder", lambda v: thunder() if v % 2 else mirror_x(thunder())),
    ("timpani", lambda v: timpani()),
    ("tringle", lambda v: triangle_instrument()),
    ("tuningfork", lambda v: tuning_fork()),
    ("vinyl", lambda v: vinyl(1 + v % 3)),
    ("waveform", lambda v: waveform(v)),
    ("waves", lambda v: waves()),
    ("wave", lambda v: wave_icon(v)),
    ("woofer", lambda v: woofer()),
    ("xylophone", lambda v: xylophone()),
]


def track_contours(key):
    words = key[len("noun"):] if key.startswith("noun") else key
    digits = re.findall(r"\d+", words)
    variant = int(digits[-1]) if digits else 0
    stem = re.sub(r"\d+$", "", words)
    for word, motif in RULES:
        if word in stem:
            return motif(variant // 7)
    raise SystemExit("no motif for track icon " + key)
