#include "editor/textblock.h"

#include "core/base/json_decode.h"

void decodeRecordJSON(const nlohmann::json& v, pdfEditorTextBlock& b) {
  decodeField(v, "text", b.Text);
  decodeField(v, "x", b.X);
  decodeField(v, "y", b.Y);
  decodeField(v, "w", b.W);
  decodeField(v, "h", b.H);
  decodeField(v, "font", b.Font);
  decodeField(v, "fontId", b.FontID);
  decodeField(v, "fontSize", b.FontSize);
  decodeField(v, "bold", b.Bold);
  decodeField(v, "italic", b.Italic);
  decodeField(v, "color", b.Color);
}
