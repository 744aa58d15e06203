#pragma once
// Test helper: replacement edits of the PDF editor's kind, for the apply job and its client.
#include <string>

#include "editor/operation.h"

// Where a test PDF's text lines stand on page 1: line n reads "<linePrefix> n", in fontSize
// points, at (72, top + n * step), width × height.
struct EditPage {
  std::string linePrefix;
  double fontSize, top, step, width, height;
};

// Replaces line block's text by text (empty deletes it): black, left-aligned Liberation Serif.
inline pdfEditorOperation replaceEdit(const EditPage& page, int block, const std::string& text) {
  pdfEditorOperation op;
  op.Kind = "replace";
  op.Page = 1;
  op.Text = text;
  op.OriginalText = page.linePrefix + " " + std::to_string(block);
  op.Font = "Liberation Serif";
  op.FontSize = page.fontSize;
  op.Color = "#000000";
  op.Align = "left";
  op.SourceBlock = block;
  op.X = 72;
  op.Y = page.top + page.step * block;
  op.Width = page.width;
  op.Height = page.height;
  return op;
}
