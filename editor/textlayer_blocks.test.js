// The block mapping of the text-layer page (assets/textlayer_blocks.js) on synthetic pdf.js
// text items: node --test editor/textlayer_blocks.test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { transformProduct, familyName, textBlock, textBlocks } = require(path.join(__dirname, "..", "assets", "textlayer_blocks.js"));

// The viewport pdf.js gives a 612 x 792 point page at the given scale.
function viewport(scale = 1, width = 612, height = 792) {
  return { transform: [scale, 0, 0, -scale, 0, height * scale], width: width * scale, height: height * scale, scale };
}

function item(fields) {
  return { str: "Matn", fontName: "g_d0_f1", transform: [24, 0, 0, 24, 72, 700], width: 300, ...fields };
}

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) < 1e-9, `${what}: ${actual} != ${expected}`);
}

test("the transform product is pdf.js's own", () => {
  const { Util } = require("pdfjs-dist/build/pdf.js");
  const cases = [
    [[1, 0, 0, -1, 0, 792], [24, 0, 0, 24, 72, 700]],
    [[2, 0, 0, -2, 0, 1584], [0, 12, -12, 0, 300, 400]],
    [[0.5, 0.25, -1, 3, 7, -9], [1.5, -2, 0.75, 4, 11, 13]],
  ];
  for (const [m1, m2] of cases) assert.deepEqual(transformProduct(m1, m2), Util.transform(m1, m2));
});

test("a line of text at a known place", () => {
  const b = textBlock(item({ str: "O‘zbekiston Respublikasi" }), { fontFamily: "serif", ascent: 0.9, descent: -0.2 }, viewport());
  // Baseline 700 points up is 92 down; the top is one ascent (0.9 × 24) above it.
  assert.equal(b.text, "O‘zbekiston Respublikasi");
  near(b.x, 72 / 612, "x");
  near(b.y, (92 - 24 * 0.9) / 792, "y");
  near(b.w, 300 / 612, "w");
  near(b.h, 24 / 792, "h");
  assert.equal(b.font, "Liberation Serif");
  assert.equal(b.fontId, "");
  assert.equal(b.fontSize, 24);
  assert.equal(b.bold, false);
  assert.equal(b.italic, false);
  assert.equal(b.color, "#000000");
});

test("the ascent comes from the style, else from its descent, else 0.8", () => {
  const cases = [
    [{ ascent: 0.75, descent: -0.3 }, 0.75],
    [{ descent: -0.25 }, 0.75],
    [{ ascent: "0.9", descent: -0.1 }, 0.9],
    [{ ascent: "0.9" }, 0.8],
    [{}, 0.8],
    [undefined, 0.8],
  ];
  for (const [style, asc] of cases) {
    const b = textBlock(item({}), style, viewport());
    near(b.y, (92 - 24 * asc) / 792, `y with ${JSON.stringify(style)}`);
  }
});

test("sizes follow the viewport's scale and have a floor of one unit", () => {
  const scaled = textBlock(item({}), {}, viewport(2));
  near(scaled.x, 144 / 1224, "x at scale 2");
  near(scaled.w, 600 / 1224, "w at scale 2");
  near(scaled.h, 48 / 1584, "h at scale 2");
  assert.equal(scaled.fontSize, 24, "the item's own size, not the scaled one");

  const tiny = textBlock(item({ transform: [0.2, 0, 0, 0.2, 72, 700], width: 0 }), {}, viewport());
  near(tiny.h, 1 / 792, "h");
  near(tiny.w, 1 / 612, "w");
  assert.equal(tiny.fontSize, 1);

  const negative = textBlock(item({ width: -50 }), {}, viewport());
  near(negative.w, 50 / 612, "a negative width counts by its size");

  // Turned a quarter: the height is the length of the second column, whatever the turn.
  const turned = textBlock(item({ transform: [0, 12, -12, 0, 300, 400] }), {}, viewport());
  near(turned.h, 12 / 792, "h of turned text");
  assert.equal(turned.fontSize, 12);
});

test("positions and sizes stay within the page", () => {
  const cases = [
    [item({ transform: [24, 0, 0, 24, -40, 700] }), "x", 0],
    [item({ transform: [24, 0, 0, 24, 700, 700] }), "x", 1],
    [item({ transform: [24, 0, 0, 24, 72, 800] }), "y", 0],
    [item({ transform: [24, 0, 0, 24, 72, -100] }), "y", 1],
    [item({ width: 5000 }), "w", 1],
    [item({ transform: [24, 0, 0, 2000, 72, 700] }), "h", 1],
  ];
  for (const [it, key, want] of cases) assert.equal(textBlock(it, {}, viewport())[key], want, `${key} of ${JSON.stringify(it.transform)}`);
});

test("font families map to the editor's families", () => {
  const cases = [
    ["'Arial'", "Arial"],
    ['"Times New Roman"', "Times New Roman"],
    ["sans-serif", "Liberation Serif"],
    ["serif", "Liberation Serif"],
    ["monospace", "monospace"],
    ["Liberation Sans", "Liberation Sans"],
    ["LIBERATION SERIF", "Liberation Serif"],
    ["Courier New", "Courier"],
    ["DejaVu Sans", "Liberation Sans"],
    ["  \"Noto Naskh\"  ", "Noto Naskh"],
    ["''", "Liberation Serif"],
  ];
  for (const [raw, want] of cases) assert.equal(familyName(raw), want, raw);
  assert.equal(textBlock(item({}), {}, viewport()).font, "", "no family in the style: no font");
  assert.equal(textBlock(item({}), { fontFamily: "'Arial'" }, viewport()).font, "Arial");
});

test("only font names of a number and R are font ids", () => {
  const cases = [["12R", "12R"], ["0R", "0R"], ["F1", ""], ["12R0", ""], ["R", ""], ["g_d0_f12R", ""], [undefined, ""]];
  for (const [fontName, want] of cases) assert.equal(textBlock(item({ fontName }), {}, viewport()).fontId, want, String(fontName));
});

test("bold and italic come from the family and the font name", () => {
  const cases = [
    ["serif", "g_d0_f1", false, false],
    ["serif", "Helvetica-BoldOblique", true, true],
    ["Arial Black", "F2", true, false],
    ["sans-serif", "ABCDEF+Roboto-SemiBold", true, false],
    ["serif", "Futura-DemiCondensed", true, false],
    ["Georgia Italic", "F3", false, true],
    ["serif", "TimesNewRomanPS-ITALICMT", false, true],
  ];
  for (const [fontFamily, fontName, bold, italic] of cases) {
    const b = textBlock(item({ fontName }), { fontFamily }, viewport());
    assert.deepEqual([b.bold, b.italic], [bold, italic], `${fontFamily} ${fontName}`);
  }
});

test("blank items are left out and the order is pdf.js's", () => {
  const content = {
    items: [
      item({ str: "Birinchi", fontName: "12R" }),
      item({ str: "   " }),
      item({ str: "" }),
      { type: "beginMarkedContent", id: "mc0" },
      item({ str: "\n\t" }),
      item({ str: " Ikkinchi ", fontName: "F9" }),
    ],
    styles: { "12R": { fontFamily: "sans-serif", ascent: 0.9 }, F9: { fontFamily: "monospace" } },
  };
  const blocks = textBlocks(content, viewport());
  assert.deepEqual(blocks.map((b) => [b.text, b.font, b.fontId]), [
    ["Birinchi", "Liberation Serif", "12R"],
    [" Ikkinchi ", "monospace", ""],
  ]);
  assert.deepEqual(textBlocks({ items: [item({ str: " " })], styles: {} }, viewport()), []);
});
