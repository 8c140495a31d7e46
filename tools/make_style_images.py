#!/usr/bin/env python3
"""Draws the 67 style pictures of the style picker: 300 x 300 PNG, 8-bit RGB.

Each picture has a two-tone background in a colour of its own, a motif that fits the
style (waves for ambient styles, level bars for club styles, a guitar for rock and
folk styles, a record for hip hop and its relatives, and so on) and the style's name
in block letters along the bottom.

Output: foundation/resources/styles/<key>.png, where <key> is the resource name
without "_png". Usage: python3 tools/make_style_images.py
"""

import colorsys
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import iconmotifs as m                                     # noqa: E402
import trackmotifs as t                                    # noqa: E402
from raster import Canvas, draw_text, text_width           # noqa: E402
from resource_names import STYLE_IMAGES, STYLE_TITLES      # noqa: E402
from svgshapes import translate, wave                      # noqa: E402

SIZE = 300
OVERSAMPLE = 2

MOTIFS = {
    "waves": ["Ambient", "Chill Out", "Downtempo", "New Age", "Drone", "Tropical", "Dub"],
    "bars": ["EDM", "Dance", "Electro", "Electronica", "House", "Techno", "Trance", "Progressive",
             "Psytrance", "Future", "Garage", "Minimal"],
    "zigzag": ["Breakbeat", "Breaks", "Broken Beat", "Jungle", "Drum & Bass", "Dubstep", "Neuro",
               "Hardcore", "Grime", "Glitch", "IDM", "Bass"],
    "guitar": ["Rock", "Metal", "Punk", "Indie", "Country", "Americana", "Bluegrass", "Folk", "Blues",
               "Flamenco"],
    "note": ["Jazz", "Soul", "Gospel", "Funk", "R&B", "Pop", "Classical", "Soundtrack", "Bossa Nova",
             "Latin"],
    "drum": ["Afro", "Tribal", "World", "Caribbean", "Reggae", "Ska", "Balkan Music"],
    "invader": ["Bit Music"],
    "vinyl": ["Hip Hop", "Trip Hop", "Lo-Fi", "Disco", "Urban", "Trap"],
    "gear": ["Industrial", "Experimental"],
}


def motif_for(title):
    for motif, titles in MOTIFS.items():
        if title in titles:
            return motif
    raise SystemExit("no motif for style " + title)


def contours_for(motif, index):
    if motif == "waves":
        return wave(6, 94, 38, 12, 8, cycles=2, phase=index) + wave(6, 94, 62, 9, 6, cycles=3, phase=index * 2)
    if motif == "bars":
        return m.waveform(9, seed=index % 5 + 2)
    if motif == "zigzag":
        return t.interference()
    if motif == "guitar":
        return t.guitar(44, 1.0, -35 + (index % 3) * 15)
    if motif == "note":
        return t.double_note() if index % 2 else t.note()
    if motif == "drum":
        return t.djembe() if index % 3 == 0 else (t.conga() if index % 3 == 1 else t.frame_drum())
    if motif == "invader":
        return t.space_invader(index)
    if motif == "vinyl":
        return t.vinyl(3)
    return m.gear()


def rgb(h, s, v):
    return tuple(int(c * 255) for c in colorsys.hsv_to_rgb(h % 1.0, s, v))


def picture(index, title):
    hue = (index * 0.381966) % 1.0    # golden-ratio steps keep neighbours apart
    big = SIZE * OVERSAMPLE
    canvas = Canvas(big, big)
    canvas.vertical_gradient(rgb(hue, 0.55, 0.55), rgb(hue + 0.08, 0.75, 0.22))

    motif = contours_for(motif_for(title), index)
    # The motif sits in the upper part, a soft shadow first, then the shape.
    scale = big * 0.62 / 100.0
    dx = big * 0.19
    dy = big * 0.08
    canvas.fill_contours(motif, rgb(hue + 0.08, 0.8, 0.16), scale, dx + big * 0.015, dy + big * 0.015)
    canvas.fill_contours(motif, rgb(hue + 0.5, 0.25, 0.97), scale, dx, dy)

    image = canvas.downsampled(OVERSAMPLE)

    # Title band.
    image.fill_rect(0, 228, SIZE, SIZE, rgb(hue + 0.08, 0.6, 0.12))
    text = title.upper()
    cell = 5
    while text_width(text, cell) > SIZE - 24 and cell > 2:
        cell -= 1
    x = (SIZE - text_width(text, cell)) // 2
    y = 228 + (72 - 7 * cell) // 2
    draw_text(image, text, x, y, cell, (245, 245, 250))
    return image.png()


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "foundation", "resources", "styles")
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".png"):
            os.remove(os.path.join(out, old))
    total = 0
    for index, (name, title) in enumerate(zip(STYLE_IMAGES, STYLE_TITLES)):
        data = picture(index, title)
        total += len(data)
        with open(os.path.join(out, name[:-4] + ".png"), "wb") as f:
            f.write(data)
    print("wrote %d style images, %d bytes" % (len(STYLE_IMAGES), total))


if __name__ == "__main__":
    main()
