#pragma once
// Signs that a UI font may lack ("⚠", "↶", "✎": a font without them draws boxes), drawn as GDI
// shapes in the text's colour, alone or leading a label or a wrapped text. UI thread only.
#include <windows.h>

#include <string_view>

#include "paint/kit/colors.h"

enum class Sign { Warning, Undo, Edit };

// The sign filling the square (x, y, size, size); the colour is themed as a text's.
void drawSign(HDC hdc, Sign sign, int x, int y, int size, Color colour);
// The size of the sign beside text in the font: the font's em height.
int signSize(HDC hdc, HFONT font);
// One line: the sign and the label centred together in the rectangle (signedLabelLayout).
void drawSignedLabel(HDC hdc, Sign sign, std::string_view label, int x, int y, int w, int h, HFONT font,
                     Color colour);
// `drawProfessionalButton` with its label led by the sign.
void drawProfessionalButton(HDC hdc, int x, int y, int w, int h, bool hover, Color colour, Color hoverColour, Sign sign,
                            std::string_view label);
// The width a text led by the sign wraps to in a box w wide (signedTextIndent).
int signedTextWidth(HDC hdc, HFONT font, int w);
// A text led by the sign: the sign beside its first line, the text drawn with the format in
// the room right of the sign.
void drawSignedText(HDC hdc, Sign sign, Color signColour, std::string_view text, int x, int y, int w, int h,
                    HFONT font, Color colour, unsigned format);
