#!/usr/bin/env python3
"""Dokvela's artwork as code: every icon, drawn on a 64-unit grid, and the two raster pictures.

`artwork.py icons DIR` writes DIR/<name>-<px>.svg for each icon and each image size;
`artwork.py pictures DIR` writes DIR/video_profile.svg and DIR/telegram_logo.svg.
Each icon size is drawn on its own: the stroke keeps a whole-pixel-like weight and the small
sizes leave out details that would only blur.
"""
import math
import os
import re
import sys

SIZES = (16, 32, 48, 56, 64)

# One palette for the whole set; the accents match the ones the painters use beside the icons.
INK = "#1E3A6E"      # outlines and dark glyphs
PAPER = "#FFFFFF"
TINT = "#DCE7FA"     # folds, tracks, secondary fills
BLUE = "#2563EB"
BLUE_DARK = "#1449A2"
TEAL = "#0D9488"
CYAN = "#0891B2"
ORANGE = "#EA580C"
VIOLET = "#7C3AED"
PINK = "#DB2777"
RED = "#DC2626"
GREEN = "#1E925B"
WORD = "#2867D4"
SLIDES = "#E15F32"
SLATE = "#637A90"
AMBER = "#F59E0B"
AMBER_LIGHT = "#FCD34D"
LINE = "#9DB2D3"     # text lines on paper

R = 6                # the corner radius of every body shape
FONT = "DejaVu Sans"


class Pen:
    """Drawing context of one icon at one pixel size."""

    def __init__(self, px):
        self.px = px
        # The outline is a whole number of pixels at every size, so that it can sit on the grid.
        self.stroke_px = {16: 1, 32: 2, 48: 2, 56: 3, 64: 3}[px]
        self.w = self.stroke_px * 64 / px
        self.detail = px >= 32
        self.label = px >= 48
        self.parts = []

    def add(self, s):
        self.parts.append(s)

    def svg(self):
        body = "\n".join(self.parts)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.px}" height="{self.px}" '
                f'viewBox="0 0 64 64">\n{body}\n</svg>\n')

    # Pixel snapping: a stroke of odd pixel width is centred on a pixel's middle, one of even
    # width (and a bare fill edge) on a pixel boundary; that keeps 16 and 32 px sharp.
    def snap(self, c, stroked=True):
        v = c * self.px / 64
        if stroked and self.stroke_px % 2 == 1:
            v = math.floor(v) + 0.5
        else:
            v = round(v)
        return round(v * 64 / self.px, 3)

    def snap_path(self, d, stroked):
        """Snaps a path's coordinates; an arc's radii, rotation and flags stay as written."""
        out, cmd, k = [], "", 0
        for tok in re.findall(r"[A-Za-z]|-?\d+(?:\.\d+)?", d):
            if tok.isalpha():
                cmd, k = tok, 0
                out.append(tok)
                continue
            keep = cmd in "Aa" and k % 7 < 5
            out.append(tok if keep else f"{self.snap(float(tok), stroked):g}")
            k += 1
        return " ".join(out)

    def stroke(self, colour=INK, width=None):
        w = self.w if width is None else width
        return (f'stroke="{colour}" stroke-width="{w:.2f}" stroke-linejoin="round" '
                f'stroke-linecap="round"')

    # Primitives ---------------------------------------------------------------------------
    def rect(self, x0, y0, x1, y1, fill=PAPER, r=R, outline=True, extra=""):
        st = self.stroke() if outline else 'stroke="none"'
        x0, y0, x1, y1 = (self.snap(c, outline) for c in (x0, y0, x1, y1))
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="{r}" '
                 f'fill="{fill}" {st} {extra}/>')

    def circle(self, cx, cy, r, fill=PAPER, outline=True, colour=INK, width=None):
        st = self.stroke(colour, width) if outline else 'stroke="none"'
        cx, cy = self.snap(cx, outline), self.snap(cy, outline)
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" {st}/>')

    def path(self, d, fill="none", colour=INK, width=None, outline=True, extra=""):
        st = self.stroke(colour, width) if outline else 'stroke="none"'
        d = self.snap_path(d, outline)
        self.add(f'<path d="{d}" fill="{fill}" {st} {extra}/>')

    def line(self, x0, y0, x1, y1, colour=INK, width=None):
        self.path(f"M{x0},{y0} L{x1},{y1}", colour=colour, width=width)

    def text(self, x, y, s, size, fill=INK, condensed=False):
        stretch = ' font-stretch="condensed"' if condensed else ""
        fam = f"{FONT} Condensed" if condensed else FONT
        self.add(f'<text x="{x}" y="{y}" font-family="{fam}" font-weight="bold"{stretch} '
                 f'font-size="{size}" fill="{fill}" text-anchor="middle">{s}</text>')

    # Shapes shared by many icons -----------------------------------------------------------
    def doc(self, x0, y0, x1, y1, fold=12, fill=PAPER):
        """A sheet with a folded top-right corner."""
        f = fold
        d = (f"M{x0 + R},{y0} H{x1 - f} L{x1},{y0 + f} V{y1 - R} Q{x1},{y1} {x1 - R},{y1} "
             f"H{x0 + R} Q{x0},{y1} {x0},{y1 - R} V{y0 + R} Q{x0},{y0} {x0 + R},{y0} Z")
        self.path(d, fill=fill)
        self.path(f"M{x1 - f},{y0} V{y0 + f - 3} Q{x1 - f},{y0 + f} {x1 - f + 3},{y0 + f} H{x1}",
                  fill=TINT)

    def text_lines(self, x0, x1, ys, colour=LINE, short_last=True):
        if not self.detail:
            return
        for i, y in enumerate(ys):
            end = x1 - 8 if short_last and i == len(ys) - 1 else x1
            self.line(x0, y, end, y, colour=colour)

    def band(self, x0, y0, x1, y1, colour, label):
        """The coloured type label across the lower part of a sheet."""
        self.rect(x0, y0, x1, y1, fill=colour, r=3)
        if self.label:
            self.text((x0 + x1) / 2, y1 - 4.2, label, 11.5, fill=PAPER, condensed=True)

    def file_doc(self, colour, label, content):
        """A file-type sheet: the sheet, its content glyph and its type band."""
        self.doc(14, 4, 54, 60, fold=14)
        content(self)
        self.band(6, 36, 42, 52, colour, label)

    def badge(self, cx, cy, r, fill):
        """A round accent badge with a white rim, for the small status glyphs."""
        self.circle(cx, cy, r, fill=fill, colour=PAPER, width=self.w)

    def check(self, cx, cy, s=1.0):
        self.path(f"M{cx - 6 * s},{cy} L{cx - 1.5 * s},{cy + 4.5 * s} L{cx + 6.5 * s},{cy - 4.5 * s}",
                  colour=PAPER, width=self.w * 1.2)

    def arrow(self, x0, y0, x1, y1, colour, head=6, width=None):
        """A straight arrow from (x0,y0) to (x1,y1) with an open head."""
        a = math.atan2(y1 - y0, x1 - x0)
        hx1 = x1 - head * math.cos(a - math.pi / 4)
        hy1 = y1 - head * math.sin(a - math.pi / 4)
        hx2 = x1 - head * math.cos(a + math.pi / 4)
        hy2 = y1 - head * math.sin(a + math.pi / 4)
        self.path(f"M{x0:.2f},{y0:.2f} L{x1:.2f},{y1:.2f} M{hx1:.2f},{hy1:.2f} L{x1:.2f},{y1:.2f} "
                  f"L{hx2:.2f},{hy2:.2f}", colour=colour, width=width)

    def photo(self, x0, y0, x1, y1):
        """A picture: frame, hills and a sun."""
        self.rect(x0, y0, x1, y1, fill=PAPER)
        w, h = x1 - x0, y1 - y0
        if self.detail:
            self.circle(x0 + w * 0.32, y0 + h * 0.32, max(2.5, w * 0.09), fill=AMBER, outline=False)
        inset = self.w / 2
        self.path(f"M{x0 + inset},{y1 - h * 0.18} L{x0 + w * 0.38},{y0 + h * 0.52} "
                  f"L{x0 + w * 0.58},{y0 + h * 0.72} L{x0 + w * 0.72},{y0 + h * 0.6} "
                  f"L{x1 - inset},{y1 - h * 0.2} V{y1 - R} Q{x1 - inset},{y1 - inset} {x1 - R},{y1 - inset} "
                  f"H{x0 + R} Q{x0 + inset},{y1 - inset} {x0 + inset},{y1 - R} Z",
                  fill=TEAL, outline=False)
        self.rect(x0, y0, x1, y1, fill="none")

    def gear(self, cx, cy, ro, ri, teeth=8, hole=None, fill=PAPER, hub=BLUE):
        pts = []
        step = 2 * math.pi / teeth
        for k in range(teeth):
            a = k * step - math.pi / 2
            for da, rr in ((-0.30, ri), (-0.17, ro), (0.17, ro), (0.30, ri)):
                pts.append((cx + rr * math.cos(a + da * step * 1.6), cy + rr * math.sin(a + da * step * 1.6)))
        d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts) + " Z"
        self.path(d, fill=fill)
        self.circle(cx, cy, hole or ri * 0.42, fill=hub)

    def mini_pdf(self, x0, y0, x1, y1):
        """A sheet with the red band, standing behind another object."""
        self.doc(x0, y0, x1, y1, fold=10)
        self.text_lines(x0 + 7, x1 - 7, [y0 + 11])
        bh = 12
        self.rect(x0 + 4, y1 - bh - 6, x1 - 4, y1 - 6, fill=RED, r=3)
        if self.label:
            self.text((x0 + x1) / 2, y1 - 8.6, "PDF", 9.5, fill=PAPER, condensed=True)


# The icons -------------------------------------------------------------------------------

def icon_dokvela(p):
    # The brand: a blue tile carrying a white "D" page with the two-way script arrows.
    p.add('<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
          f'<stop offset="0" stop-color="#3B82F6"/><stop offset="1" stop-color="{BLUE_DARK}"/>'
          '</linearGradient></defs>')
    p.rect(3, 3, 61, 61, fill="url(#g)", r=14, outline=False)
    p.path("M17,13 H31 A19,19 0 0 1 31,51 H17 Z", fill=PAPER, outline=False)
    if p.detail:
        p.arrow(23, 27, 40, 27, BLUE, head=5, width=p.w * 1.1)
        p.arrow(40, 37, 23, 37, AMBER, head=5, width=p.w * 1.1)
    else:
        p.rect(20, 24, 40, 28, fill=BLUE, r=0, outline=False)
        p.rect(20, 36, 40, 40, fill=AMBER, r=0, outline=False)


def content_lines(colour):
    def draw(p):
        p.text_lines(22, 44, [16, 23, 30], colour=colour)
    return draw


def content_grid(p):
    if not p.detail:
        return
    p.rect(22, 12, 46, 32, fill="none", r=2, extra=f'stroke-opacity="1" style="stroke:{GREEN}"')
    p.line(30, 12, 30, 32, colour=GREEN)
    p.line(22, 22, 46, 22, colour=GREEN)


def content_slide(p):
    if not p.detail:
        return
    p.rect(22, 12, 46, 32, fill="none", r=2, extra=f'style="stroke:{SLIDES}"')
    p.path("M28,27 V22 M34,27 V17 M40,27 V20", colour=SLIDES)


def icon_txt(p):
    p.file_doc(SLATE, "TXT", content_lines(LINE))


def icon_word(p):
    p.file_doc(WORD, "DOC", content_lines(WORD))


def icon_xlsx(p):
    p.file_doc(GREEN, "XLS", content_grid)


def icon_pptx(p):
    p.file_doc(SLIDES, "PPT", content_slide)


def icon_pdf(p):
    p.file_doc(RED, "PDF", content_lines(LINE))


def icon_translate(p):
    # Two speech bubbles: Latin on paper, Cyrillic on blue.
    p.path(f"M10,4 H32 Q38,4 38,10 V28 Q38,34 32,34 H18 L10,41 V34 Q4,34 4,28 V10 Q4,4 10,4 Z", fill=PAPER)
    p.path(f"M32,26 H54 Q60,26 60,32 V50 Q60,56 54,56 V63 L46,56 H32 Q26,56 26,50 V32 Q26,26 32,26 Z",
           fill=BLUE)
    if p.px >= 32:
        p.text(20.5, 26.5, "A", 19)
        p.text(43, 48.5, "Я", 19, fill=PAPER)


def direction(p, src, dst):
    p.rect(4, 4, 32, 32, fill=PAPER)
    p.rect(32, 32, 60, 60, fill=BLUE)
    if p.px >= 32:
        p.text(18, 26, src, 20)
        p.text(46, 54, dst, 20, fill=PAPER)
    # A bent arrow from the source tile to the target tile.
    p.path("M38,14 H44 Q52,14 52,22 V24", colour=BLUE, width=p.w * 1.15)
    p.path("M47,21 L52,26 L57,21", colour=BLUE, width=p.w * 1.15)


def icon_dir_lattocyr(p):
    direction(p, "A", "Я")


def icon_dir_cyrtolat(p):
    direction(p, "Я", "A")


def icon_menu_home(p):
    p.path("M14,30 V52 Q14,57 19,57 H45 Q50,57 50,52 V30 L32,14 Z", fill=PAPER)
    p.path("M26,57 V44 Q26,40 30,40 H34 Q38,40 38,44 V57 Z", fill=BLUE)
    p.path("M7,31 L32,9 L57,31", colour=BLUE, width=p.w * 1.7)


def icon_menu_settings(p):
    p.gear(32, 32, 27, 20, teeth=8, hole=8)


def icon_menu_video(p):
    p.rect(5, 8, 59, 46, fill=PAPER)
    p.rect(28, 46, 36, 53, fill=PAPER, r=0)
    p.rect(18, 52, 46, 58, fill=PAPER, r=3)
    p.circle(32, 27, 11 if p.detail else 12, fill=BLUE, outline=False)
    p.path("M28.5,21 L38.5,27 L28.5,33 Z", fill=PAPER, colour=PAPER, width=1.5)


def icon_menu_help(p):
    p.circle(32, 32, 27, fill=PAPER)
    p.path("M24,25 Q24,16 32,16 Q40,16 40,24 Q40,29 35,31.5 Q32,33 32,37 V38", colour=BLUE, width=p.w * 1.6)
    p.circle(32, 47, 3.6, fill=BLUE, outline=False)


def icon_menu_about(p):
    p.circle(32, 32, 27, fill=PAPER)
    p.circle(32, 19.5, 4, fill=BLUE, outline=False)
    p.rect(28, 27, 36, 47, fill=BLUE, r=3, outline=False)


def icon_file_type(p):
    # Three sheets fanned out, one per format family (two where three would blur).
    sheets = ((26, 4, SLIDES), (17, 13, GREEN), (8, 22, WORD)) if p.detail else ((23, 4, GREEN), (8, 22, WORD))
    for (x0, y0, colour) in sheets:
        p.doc(x0, y0, x0 + 30, y0 + 38, fold=9)
        p.rect(x0 + 5, y0 + 24, x0 + 25, y0 + 32, fill=colour, r=3, outline=False)
        if p.detail:
            p.line(x0 + 7, y0 + 12, x0 + 17, y0 + 12, colour=LINE)


def icon_file_select(p):
    p.path("M6,16 Q6,10 12,10 H23 Q26,10 28,12.5 L31,16 H52 Q58,16 58,22 V50 Q58,56 52,56 H12 Q6,56 6,50 Z",
           fill=AMBER)
    p.rect(14, 18, 50, 44, fill=PAPER, r=3)
    p.text_lines(20, 44, [25], colour=LINE, short_last=False)
    p.path("M6,30 Q6,27 9,27 H55 Q58,27 58,30 V50 Q58,56 52,56 H12 Q6,56 6,50 Z", fill=AMBER_LIGHT)
    p.badge(48, 46, 12, BLUE)
    p.path("M48,40 V52 M42,46 H54", colour=PAPER, width=p.w * 1.2)


def icon_process_loader(p):
    p.circle(32, 32, 23, fill=PAPER, colour=TINT, width=8)
    p.path("M32,9 A23,23 0 1 1 9,32", colour=BLUE, width=8)
    p.circle(32, 32, 27, fill="none", width=p.w * 0.0001, outline=False)
    if p.detail:
        for x in (24, 32, 40):
            p.circle(x, 32, 3, fill=INK, outline=False)


def icon_process_result(p):
    p.doc(10, 4, 46, 58, fold=12)
    p.text_lines(17, 38, [18, 25, 32], colour=LINE)
    p.badge(46, 46, 14, GREEN)
    p.check(46, 46, 1.0)


def icon_pdf_images(p):
    p.mini_pdf(28, 4, 60, 46)
    p.photo(4, 24, 37, 58)


def icon_pdf_office(p):
    p.mini_pdf(28, 4, 60, 46)
    p.doc(6, 20, 35, 60, fold=9)
    for i, colour in enumerate((WORD, GREEN, SLIDES)):
        y = 31 + i * 8.5
        p.rect(12, y, 29, y + 5, fill=colour, r=2, outline=False)


def icon_pdf_merge(p):
    # Two sheets side by side and the two arrows that bring them together.
    for x0 in (5, 35):
        p.doc(x0, 4, x0 + 24, 40, fold=8)
        p.text_lines(x0 + 6, x0 + 18, [17, 24], colour=LINE)
    p.arrow(6, 52, 26, 52, CYAN, head=6, width=p.w * 1.3)
    p.arrow(58, 52, 38, 52, CYAN, head=6, width=p.w * 1.3)


def icon_pdf_compress(p):
    p.doc(12, 4, 52, 60, fold=12)
    p.arrow(32, 10, 32, 25, ORANGE, head=6, width=p.w * 1.2)
    p.arrow(32, 54, 32, 39, ORANGE, head=6, width=p.w * 1.2)
    p.line(20, 32, 44, 32, colour=ORANGE if not p.detail else INK, width=p.w)


def icon_pdf_convert(p):
    p.mini_pdf(4, 4, 36, 46)
    p.doc(34, 18, 60, 60, fold=9)
    p.text_lines(40, 54, [32, 39, 46], colour=VIOLET)
    p.badge(22, 50, 11, VIOLET)
    p.path("M17,50 H27 M24,47 L27,50 L24,53", colour=PAPER, width=p.w * 0.9)


def icon_pdf_edit(p):
    p.doc(8, 4, 44, 58, fold=12)
    p.text_lines(15, 36, [18, 25, 32], colour=LINE)
    # A pencil lying at 45 degrees across the lower right corner.
    p.add('<g transform="rotate(45 44 40)">')
    p.rect(39, 18, 49, 50, fill=PINK, r=2)
    p.path("M39,50 L44,60 L49,50 Z", fill=PAPER)
    p.path("M39,24 H49", colour=INK)
    p.add("</g>")


def icon_images_to_pdf_section(p):
    p.add('<g transform="rotate(-10 36 28)">')
    p.rect(20, 8, 58, 40, fill=TINT)
    p.add("</g>")
    p.photo(6, 20, 46, 56)
    p.badge(50, 48, 11, RED)
    if p.detail:
        p.path("M45,48 H55 M51,44 L55,48 L51,52", colour=PAPER, width=p.w * 0.9)


def icon_image_select(p):
    p.photo(5, 8, 51, 50)
    p.badge(48, 46, 12, TEAL)
    p.path("M48,40 V52 M42,46 H54", colour=PAPER, width=p.w * 1.2)


def icon_pdf_process(p):
    p.doc(8, 4, 44, 58, fold=12)
    p.text_lines(15, 36, [16, 23], colour=LINE)
    p.rect(4, 30, 34, 44, fill=RED, r=3)
    if p.label:
        p.text(19, 40.6, "PDF", 10.5, fill=PAPER, condensed=True)
    p.gear(46, 46, 15, 11, teeth=8, hole=4.5)


def icon_pdf_step_upload(p):
    p.path("M18,48 Q7,48 7,38 Q7,28 17,27 Q19,14 32,14 Q44,14 47,25 Q57,26 57,37 Q57,48 46,48 Z",
           fill=PAPER)
    p.arrow(32, 56, 32, 30, BLUE, head=7, width=p.w * 1.3)


def icon_pdf_step_result(p):
    p.path("M8,36 H21 L25,43 H39 L43,36 H56 V50 Q56,56 50,56 H14 Q8,56 8,50 Z", fill=PAPER)
    p.arrow(32, 6, 32, 36, GREEN, head=9, width=p.w * 1.5)


ICONS = {
    "Dokvela": icon_dokvela,
    "txt": icon_txt,
    "xlsx": icon_xlsx,
    "translate": icon_translate,
    "pptx": icon_pptx,
    "word": icon_word,
    "pdf": icon_pdf,
    "menu_home": icon_menu_home,
    "menu_settings": icon_menu_settings,
    "menu_video": icon_menu_video,
    "menu_help": icon_menu_help,
    "menu_about": icon_menu_about,
    "dir_lattocyr": icon_dir_lattocyr,
    "dir_cyrtolat": icon_dir_cyrtolat,
    "file_type": icon_file_type,
    "file_select": icon_file_select,
    "process_loader": icon_process_loader,
    "process_result": icon_process_result,
    "pdf_images": icon_pdf_images,
    "pdf_office": icon_pdf_office,
    "pdf_merge": icon_pdf_merge,
    "pdf_compress": icon_pdf_compress,
    "pdf_convert": icon_pdf_convert,
    "pdf_edit": icon_pdf_edit,
    "images_to_pdf_section": icon_images_to_pdf_section,
    "image_select": icon_image_select,
    "pdf_process": icon_pdf_process,
    "pdf_step_upload": icon_pdf_step_upload,
    "pdf_step_result": icon_pdf_step_result,
}


# The raster pictures ---------------------------------------------------------------------

def video_profile():
    """The course author's picture: an illustrated, faceless bust on the brand's blue."""
    return """<svg xmlns="http://www.w3.org/2000/svg" width="640" height="640" viewBox="0 0 640 640">
<defs>
 <linearGradient id="bg" x1="0" y1="0" x2="0.6" y2="1">
  <stop offset="0" stop-color="#2F7BF0"/><stop offset="1" stop-color="#0C2C6C"/>
 </linearGradient>
 <radialGradient id="glow" cx="0.5" cy="0.42" r="0.5">
  <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.28"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
 </radialGradient>
 <linearGradient id="shirt" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#F4F8FF"/><stop offset="1" stop-color="#D4E2FA"/>
 </linearGradient>
 <linearGradient id="jacket" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#1E3A6E"/><stop offset="1" stop-color="#142A52"/>
 </linearGradient>
</defs>
<rect width="640" height="640" fill="url(#bg)"/>
<circle cx="520" cy="110" r="150" fill="#FFFFFF" fill-opacity="0.07"/>
<circle cx="90" cy="560" r="120" fill="#FFFFFF" fill-opacity="0.06"/>
<circle cx="320" cy="280" r="250" fill="url(#glow)"/>
<path d="M84,640 Q92,462 220,432 L420,432 Q548,462 556,640 Z" fill="url(#jacket)"/>
<path d="M256,432 L320,548 L384,432 Z" fill="url(#shirt)"/>
<rect x="288" y="370" width="64" height="82" rx="26" fill="#D9A47F"/>
<path d="M290,432 H350 L320,480 Z" fill="#E2B48F"/>
<path d="M256,432 L300,540 L276,444 Z M384,432 L340,540 L364,444 Z" fill="#2A4C8A"/>
<path d="M310,486 L330,486 L336,520 L320,560 L304,520 Z" fill="#2563EB"/>
<ellipse cx="320" cy="290" rx="96" ry="110" fill="#EDC19C"/>
<ellipse cx="224" cy="300" rx="16" ry="26" fill="#E2B48F"/>
<ellipse cx="416" cy="300" rx="16" ry="26" fill="#E2B48F"/>
<path d="M224,292 Q214,170 320,168 Q428,168 418,292 Q414,234 384,216 Q340,238 264,224 Q230,242 224,292 Z" fill="#2B2F3E"/>
<rect x="0" y="0" width="640" height="640" fill="none" stroke="#FFFFFF" stroke-opacity="0.12" stroke-width="8"/>
</svg>
"""


def telegram_logo():
    """The messaging mark: a folded paper plane in white on transparency."""
    return """<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
<path d="M8,46 L88,12 L42,58 Z" fill="#FFFFFF"/>
<path d="M88,12 L66,84 L42,58 Z" fill="#E4F2FB"/>
<path d="M42,58 L44,80 L54,70 Z" fill="#B9DDF2"/>
<path d="M42,58 L88,12" stroke="#9ACCEB" stroke-width="2.5" stroke-linecap="round"/>
</svg>
"""


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("icons", "pictures"):
        sys.exit("usage: artwork.py icons|pictures DIR")
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if sys.argv[1] == "icons":
        for name, draw in ICONS.items():
            for px in SIZES:
                p = Pen(px)
                draw(p)
                with open(os.path.join(out, f"{name}-{px}.svg"), "w", encoding="utf-8") as f:
                    f.write(p.svg())
    else:
        for name, svg in (("video_profile", video_profile()), ("telegram_logo", telegram_logo())):
            with open(os.path.join(out, f"{name}.svg"), "w", encoding="utf-8") as f:
                f.write(svg)


if __name__ == "__main__":
    main()
