#pragma once
// One edit of a PDF page, as the editor records it and the apply job sends it on. Position and
// size are in PDF points, measured from the page's top-left corner.
#include <string>

struct pdfEditorOperation {
  std::string Kind;          // "replace" (the only kind the editor creates) or "add"
  int Page{0};               // 1-based
  std::string Text;          // the new text; empty deletes the block's text
  std::string OriginalText;  // the block's text as found
  std::string Font;          // font family of the new text
  std::string FontID;        // the block's FontID
  double FontSize{0};        // points, 6..96, two decimals
  std::string Color;         // "#RRGGBB"
  bool Bold{false};
  bool Italic{false};
  bool Underline{false};     // always false
  bool Strike{false};        // always false
  std::string Align;         // always "left"
  int SourceBlock{0};        // index of the block in its page's block list
  double X{0};
  double Y{0};
  double Width{0};
  double Height{0};

  bool operator==(const pdfEditorOperation&) const = default;
};
