#pragma once
// One run of text found on a PDF page: from the page's text layer (pdf.js) or by OCR. The page
// analysis delivers blocks as JSON under the keys in the comments; position and size are
// fractions of the page, origin at the top-left corner.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct pdfEditorTextBlock {
  std::string Text;    // "text": the run's text as found
  double X{0};         // "x": left edge, 0..1 of the page width
  double Y{0};         // "y": top edge, 0..1 of the page height
  double W{0};         // "w": width, fraction of the page width
  double H{0};         // "h": height, fraction of the page height
  std::string Font;    // "font": font family
  std::string FontID;  // "fontId": the PDF font resource name when it is digits and "R", else ""
  double FontSize{0};  // "fontSize": in PDF units, 0 when unknown
  bool Bold{false};    // "bold"
  bool Italic{false};  // "italic"
  std::string Color;   // "color": "#RRGGBB"

  bool operator==(const pdfEditorTextBlock&) const = default;
};

// Decodes one block object over the block's current values (core/base/json_decode.h rules:
// keys without regard to case, missing or mistyped keys leave the field as it is).
void decodeRecordJSON(const nlohmann::json& v, pdfEditorTextBlock& b);

// The blocks as the editor may trust them, for blocks that come from outside (the text layer's
// report, ocr.json): a block with a position, size or font size that is not finite is left out;
// the others are cut to the page, X and Y within 0..1 and W and H within what the page has left
// from there (a negative size becomes 0).
void fitTextBlocksToPage(std::vector<pdfEditorTextBlock>& blocks);
