// The editor's text blocks from pdf.js text items: position and size as fractions of the page
// (origin at the top-left corner, each kept within 0..1), the font family, the PDF font
// resource id and the bold and italic flags. extract.html carries this script; node's test
// runner loads it as a module.
(function (root) {
  "use strict";

  // pdf.js's transform product: m1 applied after m2 (both [a, b, c, d, e, f]).
  function transformProduct(m1, m2) {
    return [
      m1[0] * m2[0] + m1[2] * m2[1],
      m1[1] * m2[0] + m1[3] * m2[1],
      m1[0] * m2[2] + m1[2] * m2[3],
      m1[1] * m2[2] + m1[3] * m2[3],
      m1[0] * m2[4] + m1[2] * m2[5] + m1[4],
      m1[1] * m2[4] + m1[3] * m2[5] + m1[5],
    ];
  }

  function within01(v) {
    return Math.min(1, Math.max(0, v));
  }

  // The family the editor writes with, from a CSS family name. "serif" is tested before
  // "sans", so "sans-serif" maps to the serif family.
  const families = [
    ["times", "Times New Roman"],
    ["liberation serif", "Liberation Serif"],
    ["liberation sans", "Liberation Sans"],
    ["arial", "Arial"],
    ["courier", "Courier"],
    ["serif", "Liberation Serif"],
    ["sans", "Liberation Sans"],
  ];
  function familyName(raw) {
    const cleaned = String(raw).replace(/["']/g, "").trim();
    const lower = cleaned.toLowerCase();
    for (const [part, family] of families) {
      if (lower.includes(part)) return family;
    }
    return cleaned || "Liberation Serif";
  }

  // One block from one text item whose string is not blank.
  function textBlock(item, style, viewport) {
    const st = style || {};
    const tx = transformProduct(viewport.transform, item.transform);
    const fontH = Math.max(1, Math.hypot(tx[2], tx[3]));
    const rawSize = Math.max(1, Math.hypot(item.transform[2], item.transform[3]));
    let asc = 0.8;
    if (Number.isFinite(st.ascent)) asc = st.ascent;
    else if (Number.isFinite(st.descent)) asc = 1 + st.descent;
    const top = tx[5] - fontH * asc;
    const width = Math.max(1, Math.abs(item.width * viewport.scale));
    const fontName = typeof item.fontName === "string" ? item.fontName : "";
    const family = typeof st.fontFamily === "string" ? st.fontFamily : "";
    const sig = family + " " + fontName;
    return {
      text: item.str,
      x: within01(tx[4] / viewport.width),
      y: within01(top / viewport.height),
      w: within01(width / viewport.width),
      h: within01(fontH / viewport.height),
      font: family ? familyName(family) : "",
      fontId: /^[0-9]+R$/.test(fontName) ? fontName : "",
      fontSize: rawSize,
      bold: /bold|black|demi|semibold/i.test(sig),
      italic: /italic|oblique/i.test(sig),
      color: "#000000",
    };
  }

  // The blocks of a page's text content ({items, styles}) in pdf.js's order.
  function textBlocks(content, viewport) {
    const styles = content.styles || {};
    const blocks = [];
    for (const item of content.items || []) {
      if (typeof item.str !== "string" || item.str.trim() === "") continue;
      blocks.push(textBlock(item, styles[item.fontName], viewport));
    }
    return blocks;
  }

  const api = { transformProduct, familyName, textBlock, textBlocks };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.dokvelaTextLayer = api;
})(typeof globalThis !== "undefined" ? globalThis : this);
