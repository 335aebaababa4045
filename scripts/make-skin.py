#!/usr/bin/env python3
"""Draws the program's skin into data/skin/ and its desktop icon into data/icons/.

Every picture is written as SVG (standard library only) and turned into a PNG
at twice its design size with rsvg-convert, the window background also at its
design size; the busy animation loading.gif is drawn pixel by pixel and
encoded here. The PNGs are committed, so the build
never runs this; run it again after changing a drawing:

    scripts/make-skin.py            (needs rsvg-convert from librsvg2-bin)
    scripts/make-skin.py icons      only the desktop icon
    scripts/make-skin.py tray       only the tray icons

The icon is written as its scalable SVG (installed as is) and as PNGs of the
usual hicolor sizes, each drawn from the SVG at that size.

State strips lie side by side, in the order the control layer reads them:
buttons normal, hover, pressed, disabled; check marks off, on; tab icons
normal, hover, selected; edits normal, focused; bars track, filled part.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "skin")
ICONS = os.path.join(ROOT, "data", "icons", "hicolor")
ICON_NAME = "qx-v9"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ZOOM = 2

WINDOW = "#14161b"
PANEL = "#1c1f26"
RAISED = "#262a33"
BORDER = "#323845"
ACCENT = "#00d1ff"
ACCENT_DEEP = "#0088ff"
TEXT = "#b8d3ef"
DIM = "#97a7bd"
# The edge of a control in its normal state: 3:1 against every panel it sits on.
OUTLINE = "#68748c"
MUTED = "#3a404c"
RED = "#ff4d4d"
FONT = "Open Sans"

# ---------------------------------------------------------------------------
# SVG helpers


def svg(width, height, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}"><defs>{defs}</defs>{body}</svg>'
    )


def linear(name, stops, x2=0, y2=1):
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops
    )
    return f'<linearGradient id="{name}" x1="0" y1="0" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def glow(name, radius):
    return (
        f'<filter id="{name}" x="-50%" y="-50%" width="200%" height="200%">'
        f'<feGaussianBlur stdDeviation="{radius}"/></filter>'
    )


def strip(frame_width, height, frames, draw, defs=""):
    """An image of `frames` states side by side; draw(i) gives frame i's body."""
    body = "".join(
        f'<g transform="translate({i * frame_width},0)">{draw(i)}</g>' for i in range(frames)
    )
    return svg(frame_width * frames, height, body, defs)


def render(name, document, zoom=ZOOM):
    path = os.path.join(OUT, *name.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(document)
        source = f.name
    try:
        subprocess.run(
            ["rsvg-convert", "-z", str(zoom), "-f", "png", "-o", path, source], check=True
        )
    finally:
        os.unlink(source)
    print("wrote", name)


# Button states: normal, hover, pressed, disabled.
STATE_FILL = [("#2a2f39", "#22262e"), ("#313744", "#272c35"), ("#0b3f52", "#0a3343"),
              ("#1f232a", "#1c1f25")]
STATE_EDGE = [OUTLINE, ACCENT, ACCENT, "#2a2f38"]
STATE_INK = [DIM, TEXT, ACCENT, MUTED]


def button_frame(i, w, h, r, gid):
    return (
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{r}" '
        f'fill="url(#{gid}{i})" stroke="{STATE_EDGE[i]}" stroke-width="1"/>'
    )


def button_defs(gid):
    return "".join(
        linear(f"{gid}{i}", [(0, top, 1), (1, bottom, 1)]) for i, (top, bottom) in enumerate(STATE_FILL)
    )


def icon_button(name, size, glyph, round_shape=True, danger=False):
    """A small four-state icon button: glyph(colour) draws on a size x size box."""

    def frame(i):
        back = ""
        if i in (1, 2):
            fill = (RED if danger else RAISED) if i == 1 else ("#b7373b" if danger else "#0b3f52")
            shape = (
                f'<circle cx="{size / 2}" cy="{size / 2}" r="{size / 2 - 1}" fill="{fill}"/>'
                if round_shape
                else f'<rect x="1" y="1" width="{size - 2}" height="{size - 2}" rx="4" fill="{fill}"/>'
            )
            back = shape
        ink = "#ffffff" if danger and i in (1, 2) else STATE_INK[i]
        return back + glyph(ink)

    render(name, strip(size, size, 4, frame))


# ---------------------------------------------------------------------------
# The drawings


def background():
    w, h = 1121, 780
    defs = (
        linear("base", [(0, PANEL, 1), (1, WINDOW, 1)])
        + '<radialGradient id="halo" cx="0.68" cy="0.55" r="0.5">'
        f'<stop offset="0" stop-color="{ACCENT}" stop-opacity="0.10"/>'
        f'<stop offset="1" stop-color="{ACCENT}" stop-opacity="0"/></radialGradient>'
        + linear("rule", [(0, ACCENT, 0), (0.5, ACCENT, 0.8), (1, ACCENT, 0)], x2=1, y2=0)
        + linear("head", [(0, "#101217", 1), (1, "#15181d", 1)])
        + '<pattern id="hex" width="28" height="48.5" patternUnits="userSpaceOnUse">'
        '<path d="M14 0 L28 8.08 L28 24.25 L14 32.33 L0 24.25 L0 8.08 Z M14 32.33 L14 48.5" '
        'fill="none" stroke="#ffffff" stroke-opacity="0.028" stroke-width="1"/></pattern>'
    )
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#base)"/>'
        f'<rect width="{w}" height="{h}" fill="url(#hex)"/>'
        f'<rect width="{w}" height="{h}" fill="url(#halo)"/>'
        f'<rect width="{w}" height="64" fill="url(#head)"/>'
        f'<rect y="63" width="{w}" height="1.5" fill="url(#rule)"/>'
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="none" '
        f'stroke="{BORDER}" stroke-width="1"/>'
    )
    document = svg(w, h, body, defs)
    render("background.png", document)
    # The window at its design size reads this one: a quarter of the pixels
    # to decode at start-up.
    render("background_1x.png", document, zoom=1)


def prompt():
    w, h = 430, 230
    defs = linear("p", [(0, "#232731", 1), (1, PANEL, 1)]) + linear(
        "line", [(0, ACCENT, 0), (0.5, ACCENT, 1), (1, ACCENT, 0)], x2=1, y2=0
    )
    body = (
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="10" fill="url(#p)" '
        f'stroke="{BORDER}"/>'
        f'<rect x="30" y="1" width="{w - 60}" height="2" fill="url(#line)"/>'
    )
    render("bk_prompt.png", svg(w, h, body, defs))


def panel(name, w, h, dashed=False):
    defs = linear("a", [(0, "#20242c", 0.92), (1, "#181b21", 0.92)])
    dash = ' stroke-dasharray="6 5"' if dashed else ""
    body = (
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="12" fill="url(#a)" '
        f'stroke="#2c313c"{dash}/>'
        f'<path d="M12 1.5 H{w - 12}" stroke="#ffffff" stroke-opacity="0.06"/>'
    )
    render(name, svg(w, h, body, defs))


def buttons():
    w, h = 120, 36
    render("img_button.png", strip(w, h, 4, lambda i: button_frame(i, w, h, 6, "b"), button_defs("b")))

    w, h = 180, 32

    def combo(i):
        c = STATE_INK[i] if i != 0 else ACCENT
        x = w - 14
        return (
            button_frame(i, w, h, 6, "c")
            + f'<path d="M{w - 28} 7 V{h - 7}" stroke="{STATE_EDGE[0]}"/>'
            + f'<path d="M{x - 4} 14 L{x} 18 L{x + 4} 14" fill="none" stroke="{c}" '
            'stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>'
        )

    render("img_combobox.png", strip(w, h, 4, combo, button_defs("c")))

    w, h = 120, 32

    def edit(i):
        edge = ACCENT if i else OUTLINE
        return (
            f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="5" fill="#101216" '
            f'stroke="{edge}"/>'
        )

    render("img_edit.png", strip(w, h, 2, edit))

    callout()

    w, h = 160, 28
    body = (
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="14" fill="#101216" '
        f'stroke="{BORDER}"/>'
        f'<circle cx="13" cy="14" r="3.5" fill="{ACCENT}"/>'
        f'<circle cx="13" cy="14" r="6" fill="{ACCENT}" fill-opacity="0.25"/>'
    )
    render("img_state.png", svg(w, h, body))


def callout():
    """The box of a callout on the keys page: a key cap, normal and selected."""
    w, h = 140, 46
    defs = (
        linear("k", [(0, "#2d323d", 1), (1, "#1f232a", 1)])
        + linear("ks", [(0, "#10394a", 1), (1, "#0c2733", 1)])
        + glow("kg", 2)
    )

    def frame(i):
        fill, edge = ("url(#ks)", ACCENT) if i else ("url(#k)", BORDER)
        halo = (
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="7" fill="none" '
            f'stroke="{ACCENT}" stroke-width="2" filter="url(#kg)" opacity="0.6"/>'
            if i
            else ""
        )
        return (
            halo
            + f'<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" rx="7" fill="{fill}" '
            f'stroke="{edge}"/>'
            + f'<path d="M9 2.5 H{w - 9}" stroke="#ffffff" stroke-opacity="0.07"/>'
            + f'<rect x="5" y="{h - 5}" width="{w - 10}" height="1.5" rx="0.75" fill="#000000" '
            'fill-opacity="0.35"/>'
        )

    render("img_key_bkg.png", strip(w, h, 2, frame, defs))


def dialog_frame():
    """The assignment dialog: a panel like the message box with a title band."""
    w, h, band = 400, 260, 42
    defs = (
        linear("p", [(0, "#232731", 1), (1, PANEL, 1)])
        + linear("t", [(0, "#181b21", 1), (1, "#1d2028", 1)])
        + linear("line", [(0, ACCENT, 0), (0.5, ACCENT, 1), (1, ACCENT, 0)], x2=1, y2=0)
        + f'<clipPath id="c"><rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="10"/></clipPath>'
    )
    body = (
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="10" fill="url(#p)"/>'
        f'<rect x="0" y="0" width="{w}" height="{band}" fill="url(#t)" clip-path="url(#c)"/>'
        f'<rect x="30" y="{band - 1}" width="{w - 60}" height="1.5" fill="url(#line)"/>'
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="10" fill="none" '
        f'stroke="{BORDER}"/>'
    )
    render("bk_dialog.png", svg(w, h, body, defs))


def marks():
    s = 18

    def check(i):
        if not i:
            return f'<rect x="1" y="1" width="{s - 2}" height="{s - 2}" rx="4" fill="#101216" stroke="{OUTLINE}" stroke-width="1.5"/>'
        return (
            f'<rect x="1" y="1" width="{s - 2}" height="{s - 2}" rx="4" fill="{ACCENT}"/>'
            '<path d="M5 9.5 L8 12.5 L13.5 6" fill="none" stroke="#0b0d10" stroke-width="2.2" '
            'stroke-linecap="round" stroke-linejoin="round"/>'
        )

    render("btn_checkbox.png", strip(s, s, 2, check))

    def radio(i):
        edge = ACCENT if i else OUTLINE
        dot = f'<circle cx="9" cy="9" r="4" fill="{ACCENT}"/>' if i else ""
        return f'<circle cx="9" cy="9" r="7.5" fill="#101216" stroke="{edge}" stroke-width="1.5"/>' + dot

    render("btn_radiobox.png", strip(s, s, 2, radio))

    w, h = 44, 22

    def switch(on):
        track = f'url(#t)' if on else "#2b303a"
        knob_x = w - 11 if on else 11
        knob = "#ffffff" if on else "#8791a0"
        defs = linear("t", [(0, ACCENT_DEEP, 1), (1, ACCENT, 1)], x2=1, y2=0)
        body = (
            f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{h / 2 - 0.5}" fill="{track}" '
            f'stroke="{ACCENT if on else OUTLINE}"/>'
            f'<circle cx="{knob_x}" cy="{h / 2}" r="7.5" fill="{knob}"/>'
        )
        return svg(w, h, body, defs)

    render("img_switch_btn_off.png", switch(False))
    render("img_switch_btn_on.png", switch(True))


def small_icons():
    icon_button("img_help.png", 18, lambda c: (
        f'<circle cx="9" cy="9" r="7.6" fill="none" stroke="{c}" stroke-width="1.4"/>'
        f'<path d="M6.6 7 A2.4 2.4 0 1 1 9.8 9.3 C9.2 9.6 9 10 9 10.8" fill="none" stroke="{c}" '
        'stroke-width="1.5" stroke-linecap="round"/>'
        f'<circle cx="9" cy="13.3" r="0.95" fill="{c}"/>'))
    icon_button("btn_more.png", 24, lambda c: "".join(
        f'<circle cx="{x}" cy="12" r="1.8" fill="{c}"/>' for x in (6, 12, 18)), round_shape=False)
    icon_button("btn_reset.png", 24, lambda c: (
        f'<path d="M17.5 9 A6.5 6.5 0 1 0 18.2 13.5" fill="none" stroke="{c}" stroke-width="1.8" '
        'stroke-linecap="round"/>'
        f'<path d="M18.6 4.8 L18.2 9.6 L13.5 8.9" fill="none" stroke="{c}" stroke-width="1.8" '
        'stroke-linecap="round" stroke-linejoin="round"/>'))
    icon_button("img_btn_addvalue.png", 16, lambda c: (
        f'<path d="M8 4 V12 M4 8 H12" stroke="{c}" stroke-width="1.8" stroke-linecap="round"/>'),
        round_shape=False)
    icon_button("img_btn_subtract.png", 16, lambda c: (
        f'<path d="M4 8 H12" stroke="{c}" stroke-width="1.8" stroke-linecap="round"/>'),
        round_shape=False)

    def chevron(points):
        return lambda c: (
            f'<rect x="1.5" y="1.5" width="25" height="25" rx="6" fill="none" stroke="{c}" '
            'stroke-opacity="0.45"/>'
            f'<path d="{points}" fill="none" stroke="{c}" stroke-width="2" '
            'stroke-linecap="round" stroke-linejoin="round"/>')

    icon_button("img_recorditem_up.png", 28, chevron("M9 16.5 L14 11.5 L19 16.5"), round_shape=False)
    icon_button("img_recorditem_down.png", 28, chevron("M9 11.5 L14 16.5 L19 11.5"), round_shape=False)

    # System buttons of the frame.
    icon_button("sysbtn_close.png", 28, lambda c: (
        f'<path d="M9.5 9.5 L18.5 18.5 M18.5 9.5 L9.5 18.5" stroke="{c}" stroke-width="1.8" '
        'stroke-linecap="round"/>'), danger=True)
    icon_button("sysbtn_min.png", 28, lambda c: (
        f'<path d="M9 14 H19" stroke="{c}" stroke-width="1.8" stroke-linecap="round"/>'))
    icon_button("sysbtn_maximize.png", 28, lambda c: (
        f'<rect x="9.5" y="9.5" width="9" height="9" rx="1.5" fill="none" stroke="{c}" '
        'stroke-width="1.6"/>'))
    icon_button("sysbtn_restore.png", 28, lambda c: (
        f'<rect x="8.5" y="11.5" width="8" height="8" rx="1.5" fill="none" stroke="{c}" '
        'stroke-width="1.6"/>'
        f'<path d="M11.5 8.5 H18 A1.5 1.5 0 0 1 19.5 10 V16.5" fill="none" stroke="{c}" '
        'stroke-width="1.6" stroke-linecap="round"/>'))


def bars():
    def bar(name, w, h):
        defs = linear("f", [(0, ACCENT_DEEP, 1), (1, ACCENT, 1)], x2=1, y2=0)

        def frame(i):
            fill = "url(#f)" if i else "#2a2f39"
            return f'<rect x="0" y="0" width="{w}" height="{h}" rx="{h / 2}" fill="{fill}"/>'

        render(name, strip(w, h, 2, frame, defs))

    bar("img_slider_bar.png", 240, 6)
    bar("img_dpi_bar.png", 240, 8)


def battery_and_record_icons():
    w, h = 30, 16
    render("icon/icon_battery_bkg.png", svg(w, h, (
        f'<rect x="1" y="2" width="24" height="12" rx="2.5" fill="none" stroke="{TEXT}" '
        'stroke-width="1.4"/>'
        f'<rect x="26" y="5.5" width="2.5" height="5" rx="1" fill="{TEXT}"/>')))
    defs = linear("v", [(0, ACCENT, 1), (1, ACCENT_DEEP, 1)])
    render("icon/icon_batteryvalue.png", svg(w, h, (
        '<rect x="3" y="4" width="20" height="8" rx="1.2" fill="url(#v)"/>'), defs))
    render("icon/icon_charge.png", svg(w, h, (
        '<path d="M14.8 1.5 L9.5 9 H13 L11.8 14.5 L17.5 6.8 H13.8 Z" fill="#ffffff" '
        f'stroke="{WINDOW}" stroke-width="1" stroke-linejoin="round"/>')))

    s = 16
    render("icon/icon_rec.png", svg(s, s, (
        f'<circle cx="8" cy="8" r="6.8" fill="none" stroke="{RED}" stroke-opacity="0.55" '
        'stroke-width="1.2"/>'
        f'<circle cx="8" cy="8" r="4" fill="{RED}"/>')))
    render("icon/icon_stop_rec.png", svg(s, s, (
        f'<circle cx="8" cy="8" r="6.8" fill="none" stroke="{RED}" stroke-opacity="0.55" '
        'stroke-width="1.2"/>'
        f'<rect x="5" y="5" width="6" height="6" rx="1.2" fill="{RED}"/>')))
    render("icon/icon_record.png", svg(s, s, (
        f'<rect x="1.5" y="3" width="13" height="10" rx="2" fill="none" stroke="{ACCENT}" '
        'stroke-width="1.2"/>'
        f'<path d="M4 6.5 H5 M7.5 6.5 H8.5 M11 6.5 H12 M5 10 H11" stroke="{ACCENT}" '
        'stroke-width="1.2" stroke-linecap="round"/>')))


def tab_icons():
    s = 28
    inks = ["#8b97a8", TEXT, ACCENT]

    def tab(name, glyph):
        def frame(i):
            c = inks[i]
            halo = ""
            if i == 2:
                halo = f'<g filter="url(#g)" opacity="0.6">{glyph(c)}</g>'
            return halo + glyph(c)

        render(f"icon/{name}", strip(s, s, 3, frame, glow("g", 1.6)))

    line = 'fill="none" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"'
    tab("tab_home.png", lambda c: (
        f'<path d="M5 13 L14 5.5 L23 13 M7.5 11 V22.5 H20.5 V11" stroke="{c}" {line}/>'
        f'<path d="M12 22.5 V16.5 H16 V22.5" stroke="{c}" {line}/>'))
    tab("tab_key.png", lambda c: (
        f'<path d="M14 4 C19 4 21.5 7.5 21.5 12 V17 C21.5 21.5 18.5 24.5 14 24.5 '
        f'C9.5 24.5 6.5 21.5 6.5 17 V12 C6.5 7.5 9 4 14 4 Z" stroke="{c}" {line}/>'
        f'<path d="M14 4 V11.5 M6.8 11.5 H21.2" stroke="{c}" {line}/>'
        f'<path d="M14 4 C9 4 6.5 7.5 6.5 11.5 H14 Z" fill="{c}" fill-opacity="0.55"/>'))
    tab("tab_dpi.png", lambda c: (
        f'<path d="M5 19 A9.5 9.5 0 1 1 23 19" stroke="{c}" {line}/>'
        f'<path d="M14 17.5 L19 10.5" stroke="{c}" {line}/>'
        f'<circle cx="14" cy="17.5" r="2" fill="{c}"/>'
        f'<path d="M7 14 H8.5 M19.5 14 H21 M14 7 V8.5" stroke="{c}" {line}/>'))
    tab("tab_macro.png", lambda c: (
        f'<rect x="4.5" y="5.5" width="19" height="17" rx="3" stroke="{c}" {line}/>'
        f'<path d="M9 11 L13 14 L9 17 Z" fill="{c}"/>'
        f'<path d="M15.5 12 H19.5 M15.5 16 H19.5" stroke="{c}" {line}/>'))

    def gear(c):
        teeth = []
        for k in range(8):
            a = math.radians(k * 45)
            x1, y1 = 14 + 7.5 * math.cos(a), 14 + 7.5 * math.sin(a)
            x2, y2 = 14 + 10.2 * math.cos(a), 14 + 10.2 * math.sin(a)
            teeth.append(f"M{x1:.2f} {y1:.2f} L{x2:.2f} {y2:.2f}")
        return (
            f'<circle cx="14" cy="14" r="7" stroke="{c}" {line}/>'
            f'<circle cx="14" cy="14" r="2.6" stroke="{c}" {line}/>'
            f'<path d="{" ".join(teeth)}" stroke="{c}" fill="none" stroke-width="3" '
            'stroke-linecap="round"/>'
        )

    tab("tab_set.png", gear)


def logo():
    s = 40
    defs = linear("l", [(0, ACCENT, 1), (1, ACCENT_DEEP, 1)]) + glow("g", 1.5)
    hexagon = " ".join(
        f"{20 + 17 * math.cos(math.radians(60 * k - 90)):.2f},"
        f"{20 + 17 * math.sin(math.radians(60 * k - 90)):.2f}"
        for k in range(6)
    )
    mark = (
        f'<polygon points="{hexagon}" fill="#101216" stroke="url(#l)" stroke-width="2.2" '
        'stroke-linejoin="round"/>'
        '<path d="M12 13 L20 28 L28 13 M16.5 13 L20 20.5 L23.5 13" fill="none" '
        'stroke="url(#l)" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>'
    )
    body = f'<g filter="url(#g)" opacity="0.55">{mark}</g>{mark}'
    render("logo/logo.png", svg(s, s, body, defs))


def mouse():
    w, h = 280, 400
    outline = (
        "M140 18 C200 18 234 60 239 130 C244 200 250 262 244 312 "
        "C236 372 196 392 140 392 C84 392 44 372 36 312 C30 262 36 200 41 130 C46 60 80 18 140 18 Z"
    )
    strip_path = (
        "M52 150 C48 210 44 262 50 306 C57 356 92 376 140 378 "
        "C188 376 223 356 230 306 C236 262 232 210 228 150"
    )
    defs = (
        linear("shell", [(0, "#323845", 1), (0.45, "#22262e", 1), (1, "#121418", 1)])
        + linear("btn", [(0, "#3a404c", 1), (1, "#262a33", 1)])
        + linear("rgb", [(0, "#7a5cff", 1), (0.5, ACCENT, 1), (1, ACCENT_DEEP, 1)])
        + linear("shine", [(0, "#ffffff", 0.16), (1, "#ffffff", 0)], x2=1, y2=0.6)
        + glow("soft", 6)
        + glow("led", 3)
        + '<radialGradient id="shadow" cx="0.5" cy="0.5" r="0.5">'
        '<stop offset="0" stop-color="#000000" stop-opacity="0.55"/>'
        '<stop offset="1" stop-color="#000000" stop-opacity="0"/></radialGradient>'
        f'<clipPath id="body"><path d="{outline}"/></clipPath>'
    )
    body = (
        '<ellipse cx="140" cy="372" rx="130" ry="26" fill="url(#shadow)"/>'
        # Side buttons stand out from the left flank.
        '<rect x="28" y="176" width="16" height="38" rx="6" fill="url(#btn)" stroke="#4a5261"/>'
        '<rect x="28" y="220" width="16" height="34" rx="6" fill="url(#btn)" stroke="#4a5261"/>'
        f'<path d="{outline}" fill="url(#shell)" stroke="#4a5261" stroke-width="1.5"/>'
        '<g clip-path="url(#body)">'
        # Main buttons, split down the middle.
        '<path d="M20 10 H260 V150 C200 170 80 170 20 150 Z" fill="url(#btn)" opacity="0.9"/>'
        '<path d="M40 150 C90 168 190 168 240 150" fill="none" stroke="#0e1014" stroke-width="3"/>'
        '<path d="M140 18 V160" stroke="#0e1014" stroke-width="3"/>'
        # Palm shine.
        f'<path d="{outline}" fill="url(#shine)"/>'
        "</g>"
        # Lighting strip round the palm, with its glow.
        f'<path d="{strip_path}" fill="none" stroke="url(#rgb)" stroke-width="7" '
        'filter="url(#soft)" opacity="0.9"/>'
        f'<path d="{strip_path}" fill="none" stroke="url(#rgb)" stroke-width="2.5" '
        'stroke-linecap="round"/>'
        # Wheel with ribs and its light.
        '<rect x="124" y="52" width="32" height="72" rx="14" fill="#0e1014"/>'
        f'<rect x="129" y="58" width="22" height="60" rx="11" fill="#2b303a" stroke="{ACCENT}" '
        'stroke-width="1.2"/>'
        + "".join(
            f'<path d="M132 {y} H148" stroke="#14161b" stroke-width="2"/>' for y in range(66, 114, 8)
        )
        + f'<rect x="129" y="58" width="22" height="60" rx="11" fill="none" stroke="{ACCENT}" '
        'stroke-width="3" filter="url(#led)" opacity="0.7"/>'
        # DPI button with its stage lights.
        '<rect x="130" y="134" width="20" height="14" rx="5" fill="#0e1014" stroke="#4a5261"/>'
        + "".join(
            f'<circle cx="{134 + 6 * k}" cy="160" r="1.8" fill="{ACCENT}" opacity="{0.35 + 0.3 * k}"/>'
            for k in range(3)
        )
        # Emblem on the palm.
        + '<g transform="translate(120 270)">'
        '<path d="M4 6 L20 34 L36 6 M12 6 L20 21 L28 6" fill="none" stroke="url(#rgb)" '
        'stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round" filter="url(#led)" '
        'opacity="0.8"/>'
        '<path d="M4 6 L20 34 L36 6 M12 6 L20 21 L28 6" fill="none" stroke="url(#rgb)" '
        'stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/></g>'
    )
    render("device/img_mouse.png", svg(w, h, body, defs))


# ---------------------------------------------------------------------------
# The desktop icon: the logo's hexagon and V on a graphite tile, drawn on a
# 256 grid. Small sizes drop the glow and thicken the strokes so the mark
# still reads at 16 pixels.


def app_icon(small=False):
    s = 256
    defs = (
        linear("tile", [(0, "#2c313b", 1), (1, "#121418", 1)])
        + linear("mark", [(0, ACCENT, 1), (1, ACCENT_DEEP, 1)])
        + linear("rim", [(0, "#ffffff", 0.16), (0.5, "#ffffff", 0), (1, "#ffffff", 0)])
        + glow("g", 6)
    )
    radius = 88
    hexagon = " ".join(
        f"{128 + radius * math.cos(math.radians(60 * k - 90)):.2f},"
        f"{128 + radius * math.sin(math.radians(60 * k - 90)):.2f}"
        for k in range(6)
    )
    hex_width, v_width = (16, 20) if small else (11, 13)
    v = "M94 94 L128 158 L162 94" if small else "M84 82 L128 164 L172 82 M108 82 L128 120 L148 82"
    mark = (
        f'<polygon points="{hexagon}" fill="#0d0f13" stroke="url(#mark)" stroke-width="{hex_width}" '
        'stroke-linejoin="round"/>'
        f'<path d="{v}" fill="none" stroke="url(#mark)" stroke-width="{v_width}" '
        'stroke-linecap="round" stroke-linejoin="round"/>'
    )
    glow_layer = "" if small else f'<g filter="url(#g)" opacity="0.6">{mark}</g>'
    body = (
        '<rect x="8" y="8" width="240" height="240" rx="52" fill="url(#tile)" '
        f'stroke="{BORDER}" stroke-width="4"/>'
        '<rect x="12" y="12" width="232" height="232" rx="48" fill="none" stroke="url(#rim)" '
        'stroke-width="3"/>'
        f"{glow_layer}{mark}"
    )
    return svg(s, s, body, defs)


def icons():
    scalable = os.path.join(ICONS, "scalable", "apps", f"{ICON_NAME}.svg")
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w") as f:
        f.write(app_icon() + "\n")
    print("wrote", os.path.relpath(scalable, ROOT))
    for size in ICON_SIZES:
        path = os.path.join(ICONS, f"{size}x{size}", "apps", f"{ICON_NAME}.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
            f.write(app_icon(small=size < 48))
            source = f.name
        try:
            subprocess.run(
                ["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", "-o", path, source],
                check=True,
            )
        finally:
            os.unlink(source)
        print("wrote", os.path.relpath(path, ROOT))


# Tray icon: the battery in five steps, with a charging mark, on the app
# icon's dark tile; grey while no mouse is reachable. Square, as trays crop.
TRAY_STEPS = 5


def tray_icon(step, charging=False, offline=False, unknown=False):
    s = 32
    ink = DIM if offline else TEXT
    defs = (
        linear("tile", [(0, "#2c313b", 1), (1, "#121418", 1)])
        + linear("fill", [(0, ACCENT, 1), (1, ACCENT_DEEP, 1)])
    )
    body = (
        f'<rect x="1" y="1" width="30" height="30" rx="7" fill="url(#tile)" stroke="{BORDER}" '
        'stroke-width="1"/>'
        f'<rect x="4" y="10" width="21" height="12" rx="2.5" fill="none" stroke="{ink}" '
        'stroke-width="1.6"/>'
        f'<rect x="26" y="13.5" width="2.5" height="5" rx="1" fill="{ink}"/>'
    )
    if offline:
        body += f'<path d="M7 25 L22 7" stroke="{DIM}" stroke-width="1.8" stroke-linecap="round"/>'
    elif unknown:
        body += (f'<text x="14.5" y="20" font-family="{FONT}" font-size="10" font-weight="bold" '
                 f'text-anchor="middle" fill="{TEXT}">?</text>')
    else:
        width = 2 + 15 * step / (TRAY_STEPS - 1)
        fill = RED if step == 0 else "url(#fill)"
        body += f'<rect x="6" y="12" width="{width:.1f}" height="8" rx="1.2" fill="{fill}"/>'
    if charging:
        body += (
            '<path d="M16.5 5.5 L10.5 17 H14.5 L13 26.5 L20 14.5 H15.8 Z" fill="#ffffff" '
            f'stroke="{WINDOW}" stroke-width="1.2" stroke-linejoin="round"/>'
        )
    return svg(s, s, body, defs)


def tray_icons():
    for step in range(TRAY_STEPS):
        render(f"tray/tray_battery_{step}.png", tray_icon(step))
        render(f"tray/tray_charging_{step}.png", tray_icon(step, charging=True))
    render("tray/tray_unknown.png", tray_icon(0, unknown=True))
    render("tray/tray_offline.png", tray_icon(0, offline=True))


# ---------------------------------------------------------------------------
# loading.gif: an arc with a fading tail, drawn pixel by pixel on the wait
# dialog's grey (the GIF's transparent colour), encoded with LZW.


def hex_rgb(value):
    value = value.lstrip("#")
    return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def lzw(indices, min_size=8):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = nbits = 0
    size = min_size + 1

    def put(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh():
        return {bytes([i]): i for i in range(clear)}, end + 1

    table, next_code = fresh()
    put(clear)
    prefix = bytes([indices[0]])
    for value in indices[1:]:
        grown = prefix + bytes([value])
        if grown in table:
            prefix = grown
            continue
        put(table[prefix])
        if next_code < 4096:
            if next_code == 1 << size:
                size += 1
            table[grown] = next_code
            next_code += 1
        else:
            put(clear)
            table, next_code = fresh()
            size = min_size + 1
        prefix = bytes([value])
    put(table[prefix])
    put(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def loading_gif(side=200, frames=24):
    matte, track, accent = hex_rgb("#333333"), hex_rgb("#474a52"), hex_rgb(ACCENT)
    # 4 steps of ring coverage (its soft edge) by 64 steps of light: 256 colours.
    edge, light = 4, 64
    palette = [mix(mix(matte, track, a / (edge - 1)), accent, b / (light - 1))
               for a in range(edge) for b in range(light)]
    radius, half = side * 0.36, side * 0.055
    centre = (side - 1) / 2
    geometry = []
    for y in range(side):
        for x in range(side):
            dx, dy = x - centre, y - centre
            coverage = max(0.0, min(1.0, half + 0.5 - abs(math.hypot(dx, dy) - radius)))
            geometry.append((coverage, math.degrees(math.atan2(dy, dx)) % 360))

    images = []
    for f in range(frames):
        head = 360 * f / frames
        pixels = bytearray()
        for coverage, angle in geometry:
            if coverage <= 0:
                pixels.append(0)
                continue
            behind = (head - angle) % 360
            glow_amount = max(0.0, 1 - behind / 270) ** 1.6
            a = round(coverage * (edge - 1))
            b = round(coverage * glow_amount * (light - 1))
            pixels.append(a * light + b)
        images.append(bytes(pixels))

    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", side, side, 0xF7, 0, 0)
    for rgb in palette:
        gif += bytes(rgb)
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for pixels in images:
        # Disposal 2 (clear to transparent), transparent index 0, 40 ms a frame.
        gif += b"\x21\xF9\x04\x09" + struct.pack("<H", 4) + b"\x00\x00"
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, side, side, 0)
        data = lzw(pixels)
        gif += b"\x08"
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            gif += bytes([len(chunk)]) + chunk
        gif += b"\x00"
    gif += b"\x3B"
    with open(os.path.join(OUT, "loading.gif"), "wb") as f:
        f.write(gif)
    print("wrote loading.gif")


def main():
    if sys.argv[1:] == ["icons"]:
        icons()
        return 0
    if sys.argv[1:] == ["tray"]:
        tray_icons()
        return 0
    os.makedirs(OUT, exist_ok=True)
    background()
    prompt()
    dialog_frame()
    panel("img_area2.png", 360, 240)
    panel("img_area3.png", 420, 260, dashed=True)
    panel("img_area_content.png", 360, 420)
    buttons()
    marks()
    small_icons()
    bars()
    battery_and_record_icons()
    tab_icons()
    logo()
    mouse()
    loading_gif()
    tray_icons()
    icons()
    return 0


if __name__ == "__main__":
    sys.exit(main())
