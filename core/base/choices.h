#pragma once
// The window's choices as types: the page, the PDF tool, the kind of a status line, the PDF
// tools' modes, level and target, and the direction of conversion. Their codes ("images",
// "separate", ...) are what the settings file, the command line, the work controller and the
// services read and write; a value becomes a code, or a code a value, only where it crosses one
// of those, so that a misspelt name is a compile error rather than a silent default branch.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class Page { Home, Text, PDF, Settings, Video, Help, About };
enum class PDFTool { Images, Office, Merge, Compress, Convert, Edit, OCR };
enum class StatusKind { Normal, Working, Success, Error, Info };
enum class PDFMode { Combined, Separate };  // the images and the Office tool
enum class Compression { Low, Recommended, Extreme };
enum class ConvertTarget { JPG, Word, PowerPoint, Excel };
enum class Direction { LatToCyr, CyrToLat };

// The codes of each choice, in the order of its values.
template <class E>
struct ChoiceCodes;
template <>
struct ChoiceCodes<Page> {
  static constexpr std::array<std::string_view, 7> codes{"home", "text", "pdf", "settings", "video", "help", "about"};
};
template <>
struct ChoiceCodes<PDFTool> {
  static constexpr std::array<std::string_view, 7> codes{"images",  "office", "merge", "compress",
                                                          "convert", "edit",   "ocr"};
};
template <>
struct ChoiceCodes<StatusKind> {
  static constexpr std::array<std::string_view, 5> codes{"normal", "working", "success", "error", "info"};
};
template <>
struct ChoiceCodes<PDFMode> {
  static constexpr std::array<std::string_view, 2> codes{"combined", "separate"};
};
template <>
struct ChoiceCodes<Compression> {
  static constexpr std::array<std::string_view, 3> codes{"low", "recommended", "extreme"};
};
template <>
struct ChoiceCodes<ConvertTarget> {
  static constexpr std::array<std::string_view, 4> codes{"jpg", "word", "powerpoint", "excel"};
};
template <>
struct ChoiceCodes<Direction> {
  static constexpr std::array<std::string_view, 2> codes{"lattocyr", "cyrtolat"};
};

template <class E>
constexpr std::string_view codeOf(E value) {
  return ChoiceCodes<E>::codes[static_cast<size_t>(value)];
}

// The value whose code is exactly `code` (case-sensitive); none for any other text.
template <class E>
constexpr std::optional<E> parseChoice(std::string_view code) {
  const auto& codes = ChoiceCodes<E>::codes;
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<E>(i);
  return std::nullopt;
}
