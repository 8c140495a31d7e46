#!/usr/bin/env python3
"""Draws the project's interface icons and track icons as plain filled-path SVGs.

Every icon is one <path> with a solid fill in a 100 x 100 view box; holes are
contours that run the other way round, so the icon is also a clean one-colour
silhouette when the program fills its outline in a colour of its own.

Output: foundation/resources/icons/<name>.svg (218 interface icons) and
foundation/resources/trackicons/<name>.svg (132 track icons), where <name> is the
resource name without its "_svg" suffix.
Usage: python3 tools/make_icons.py
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import iconmotifs as m                                   # noqa: E402
import trackmotifs as t                                  # noqa: E402
from resource_names import TRACK_ICONS, UI_ICONS         # noqa: E402
from svgshapes import svg                                # noqa: E402

# Icon colours by state. The program's surfaces run from 0x343548 (cards) to 0x5a5c7c (the top of
# the header's gradient): an idle icon keeps at least 3:1 against the lightest of them, and an
# active or held icon is lighter still, in the program's pink. Red is only for the icons named red.
IDLE = "#b4b8cf"
ACTIVE = "#ffbcc6"
HIGHLIGHT = "#ff6e81"
LIGHT = "#ebebeb"
WHITE = "#ffffff"
DARK = "#3b3c53"
RED = "#f55464"
TRACK = "#585c72"

# Icons that are surfaces or artwork rather than states: the lane buttons' tile, and the
# complexity slider's bar with its pink fill.
FIXED = {
    "squircle": DARK,
    "complexity_slider_background_off": TRACK,
    "complexity_slider_background_on": HIGHLIGHT,
    "combobutton": HIGHLIGHT,
}


def ui_colour(name):
    n = name.lower()
    if n in FIXED:
        return FIXED[n]
    if "white" in n:
        return WHITE
    if "dull" in n or "grey" in n:
        return IDLE
    if "dark" in n or "black" in n:
        return DARK
    if re.search(r"red$", n):
        return RED
    if "hover" in n:
        return WHITE
    if "bright" in n:
        return LIGHT
    if (n.endswith("down") and not n.startswith(("arrow", "pointer_down"))) or "clicked" in n:
        return ACTIVE
    if "inactive" in n or "insctive" in n or n.endswith("off"):
        return IDLE
    if n.endswith(("active", "on")):
        return ACTIVE
    return IDLE


def direction_of(n):
    for d in ("down", "left", "right", "up"):
        if d in n:
            return d
    return "right"


# Ordered rules: the first pattern found in the lower-case icon key picks the motif.
UI_RULES = [
    (r"^tq_infinity|^infinity", lambda n: m.infinity()),
    (r"^arrow(dark|dull|white)", lambda n: m.chevron(direction_of(n[9:]))),
    (r"^ostrovanelogo", lambda n: m.maker_logo()),
    (r"^tacteralogo", lambda n: m.tactera_logo()),
    (r"^bp_", lambda n: m.filter_curve("bp") if n.endswith("on") else m.filter_curve("bp")),
    (r"^hp_", lambda n: m.filter_curve("hp")),
    (r"^lp_", lambda n: m.filter_curve("lp")),
    (r"^backeditorellipse", lambda n: m.ellipse_background()),
    (r"^dragmidi", lambda n: m.midi_arrow()),
    (r"^folder", lambda n: m.folder()),
    (r"^onoff", lambda n: m.power()),
    (r"^playv2|^playactive|^playinactive", lambda n: m.play()),
    (r"^stopv2", lambda n: m.stop()),
    (r"^plug", lambda n: m.plug()),
    (r"^sample_edit", lambda n: m.sample_box()),
    (r"^active_", lambda n: m.active_light(n.endswith("on"))),
    (r"^all(on|off)", lambda n: m.all_squares()),
    (r"^arpeggio", lambda n: m.arpeggio()),
    (r"^array1", lambda n: m.array_grid(2)),
    (r"^array2", lambda n: m.array_grid(3)),
    (r"^arrowexport", lambda n: m.box_arrow("upright")),
    (r"^backspace", lambda n: m.backspace()),
    (r"^clear_", lambda n: m.in_circle(m.cross())),
    (r"^closekitpanel", lambda n: m.close_panel()),
    (r"^close", lambda n: m.cross(14, 70)),
    (r"^collapse", lambda n: m.collapse()),
    (r"^combobutton", lambda n: m.combo_triangle()),
    (r"^complexity_slider", lambda n: m.slider_background()),
    (r"^copy", lambda n: m.copy_rects()),
    (r"^customsteps", lambda n: m.bracket_steps()),
    (r"^dicedec", lambda n: m.dice(minus_sign=True)),
    (r"^diceinc", lambda n: m.dice(minus_sign=False)),
    (r"^dice", lambda n: m.dice(5)),
    (r"^downactive", lambda n: m.chevron("down")),
    (r"^download", lambda n: m.tray_arrow("down")),
    (r"^dragaudio", lambda n: m.drag_wave_arrow()),
    (r"^drag", lambda n: m.grip_dots()),
    (r"^edit", lambda n: m.pencil()),
    (r"^email", lambda n: m.envelope()),
    (r"^erase", lambda n: m.eraser()),
    (r"^export_diag", lambda n: m.box_arrow("upright")),
    (r"^export", lambda n: m.tray_arrow("up")),
    (r"^forum", lambda n: m.speech_bubbles()),
    (r"^generationmodeai", lambda n: m.chip()),
    (r"^generationmodeuser", lambda n: m.person()),
    (r"^importsamplearrow", lambda n: m.bracket_import()),
    (r"^info", lambda n: m.info()),
    (r"^keyboard", lambda n: m.piano_keys()),
    (r"^left", lambda n: m.chevron("left")),
    (r"^right", lambda n: m.chevron("right")),
    (r"^library_presets|^presets_library", lambda n: m.cards_stack()),
    (r"^library_samples|^samples_library", lambda n: m.wave_list()),
    (r"^listarrow", lambda n: m.list_arrow()),
    (r"^load", lambda n: m.tray_arrow("up")),
    (r"^locate", lambda n: m.crosshair()),
    (r"^lockinactive", lambda n: m.padlock(open_=True)),
    (r"^lock", lambda n: m.padlock()),
    (r"^love", lambda n: m.heart()),
    (r"^magnify", lambda n: m.magnifier()),
    (r"^manual", lambda n: m.book()),
    (r"^menu_", lambda n: m.menu_bars()),
    (r"^midiexport", lambda n: m.midi_arrow()),
    (r"^midilearn", lambda n: m.midi_din()),
    (r"^mix", lambda n: m.faders()),
    (r"^mode_performance", lambda n: m.keys_play()),
    (r"^mode_playback", lambda n: m.in_circle(m.play(30))),
    (r"^momentary", lambda n: m.momentary()),
    (r"^pack", lambda n: m.pack_box()),
    (r"^pattern", lambda n: m.pattern_grid(n.endswith("on"))),
    (r"^performance_cue", lambda n: m.headphones()),
    (r"^performance_snapshot", lambda n: m.camera()),
    (r"^performance_solo", lambda n: m.solo_s()),
    (r"^pitch_scale", lambda n: m.pitch_ladder()),
    (r"^plus", lambda n: m.plus()),
    (r"^pointerup", lambda n: m.pointer("up")),
    (r"^pointer_(down|left|right)", lambda n: m.pointer(direction_of(n[8:]))),
    (r"^preview_sound", lambda n: m.speaker(2)),
    (r"^preview", lambda n: m.preview_eye()),
    (r"^random", lambda n: m.random_arrows()),
    (r"^redo", lambda n: m.curved_arrow(True)),
    (r"^undo", lambda n: m.curved_arrow(False)),
    (r"^remix", lambda n: m.remix_arrows()),
    (r"^remove", lambda n: m.minus()),
    (r"^resetdice", lambda n: m.reset_dice()),
    (r"^resetlock", lambda n: m.reset_lock()),
    (r"^sampleplay", lambda n: m.in_circle(m.play(30))),
    (r"^samplepreset", lambda n: m.sample_box()),
    (r"^sampleup", lambda n: m.wave_with_arrow("up")),
    (r"^samplespanel", lambda n: m.wave_list()),
    (r"^sample", lambda n: m.waveform()),
    (r"^save", lambda n: m.floppy()),
    (r"^sequencers_performance", lambda n: m.sequencer_bars()),
    (r"^settings", lambda n: m.gear()),
    (r"^smartbutton", lambda n: m.bulb()),
    (r"^smartpreset", lambda n: m.star5()),
    (r"^sounds", lambda n: m.sounds_speaker(n.endswith("on"))),
    (r"^soundwave", lambda n: m.soundwave_icon(n.endswith("on"))),
    (r"^squircle", lambda n: m.superellipse_squircle()),
    (r"^stepperdec", lambda n: m.stepper(False)),
    (r"^stepperinc", lambda n: m.stepper(True)),
    (r"^steps", lambda n: m.steps_blocks()),
    (r"^store_badge", lambda n: m.badge()),
    (r"^store_link", lambda n: m.chain_link()),
    (r"^store", lambda n: m.store_front()),
    (r"^support", lambda n: m.lifebuoy()),
    (r"^swap", lambda n: m.swap_arrows()),
    (r"^tabon", lambda n: m.tab_on()),
    (r"^taboff", lambda n: m.tab_off()),
    (r"^toggleon", lambda n: m.toggle(True)),
    (r"^toggleoff", lambda n: m.toggle(False)),
    (r"^warning", lambda n: m.warning()),
    (r"^website", lambda n: m.globe()),
    (r"^youtube", lambda n: m.youtube()),
]


def ui_contours(key):
    n = key.lower()
    for pattern, motif in UI_RULES:
        if re.search(pattern, n):
            return motif(n)
    raise SystemExit("no motif for interface icon " + key)


def write(folder, name, text):
    with open(os.path.join(folder, name + ".svg"), "w", newline="\n") as f:
        f.write(text)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "foundation", "resources")
    icons = os.path.join(root, "icons")
    tracks = os.path.join(root, "trackicons")
    for folder in (icons, tracks):
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            if old.endswith(".svg"):
                os.remove(os.path.join(folder, old))

    for name in UI_ICONS:
        key = name[:-4]
        write(icons, key, svg(ui_contours(key), ui_colour(key)))

    for name in TRACK_ICONS:
        key = name[:-4]
        write(tracks, key, svg(t.track_contours(key), LIGHT))

    print("wrote %d interface icons and %d track icons" % (len(UI_ICONS), len(TRACK_ICONS)))


if __name__ == "__main__":
    main()
