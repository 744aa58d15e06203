#pragma once
// The workspaces of four PDF tools (images, Office, compress, convert) as plain values: one card
// design for all four with a block title, the tool's choice cards, a tinted drop panel with its
// icon, hints, count line and the "add" and "clear" buttons, and the list of chosen files under
// it; where each part goes, the words and colours it takes, the targets each tool offers, and
// what a click on them does. The Win32 painters (pdftools_win.h) draw exactly these and store
// the hot rectangles below on every paint of their tool. UI thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/shared/hover_ids.h"
#include "paint/kit/colors.h"
#include "paint/kit/kit.h"
#include "paint/kit/kit_looks.h"

// "Yengil", "Tavsiya etilgan" or "Maksimal".
std::string compressionLevelLabel(Compression level);

// --- Hot rectangles, written on every paint of their tool ---
// The two mode cards are shared by the images and the Office tool.
inline Rect pdfModeCombinedRect, pdfModeSeparateRect;
inline Rect imageAddRect, imageClearRect;
inline Rect officeAddRect, officeClearRect;
inline std::array<Rect, 3> compressLevelRects{};  // low, recommended, extreme
inline Rect compressAddRect, compressClearRect;
inline std::array<Rect, 4> convertTargetRects{};  // jpg, word, powerpoint, excel
inline Rect convertAddRect, convertClearRect;

enum class PDFWorkspaceKind { Images, Office, Compress, Convert };
// Office, compress and convert have theirs; any other tool is the images tool's.
PDFWorkspaceKind pdfWorkspaceKind(PDFTool tool);

// The fixed words and colours of a workspace.
struct PDFWorkspaceText {
  std::string_view title, subtitle;
  Color panelAccent;
  std::string_view addLabel;
  Color addColour, addHover;
};
const PDFWorkspaceText& pdfWorkspaceText(PDFWorkspaceKind k);

// One choice card: the value it chooses, its words and accent.
using PDFChoiceValue = std::variant<PDFMode, Compression, ConvertTarget>;
struct PDFChoice {
  PDFChoiceValue value;
  std::string_view title, subtitle;
  Color accent;
};
// Images and Office: the two modes; compress: three levels; convert: four targets.
const std::vector<PDFChoice>& pdfWorkspaceChoices(PDFWorkspaceKind k);
// The three tiles of the Office tool (not clickable): title, extension, accent.
struct OfficeTypeTile {
  std::string_view title, ext;
  Color accent;
};
const std::array<OfficeTypeTile, 3>& officeTypeTiles();

// --- Geometry ---
// What the painter measures in its fonts for a workspace narrower than its words need: zero
// where not measured (then nothing gives way).
struct PDFWorkspaceFit {
  int stackedLinesH{0};   // the panel's lines stacked at pdfStackedTextW
  int wideLinesH{0};      // the same at pdfWideTextW
  int choiceTitleW{0};    // the widest choice title on one line
  int choiceSubtitleH{0};  // the tallest choice subtitle wrapped at pdfChoiceSubtitleW
  int tileTitleW{0};      // Office: the widest type-tile title on one line
  int lineW{0};           // the widest of the panel's one-line texts
};
struct PDFWorkspaceLayout {
  int g{0}, i{0}, T{0};       // inner left edge, inner width, top of the block title
  std::vector<Rect> choices;  // in the order of pdfWorkspaceChoices
  std::array<Rect, 3> tiles{};  // Office only, while `tiles` shown
  Rect panel;                 // the drop panel (its top is B)
  Rect icon;                  // the panel icon, square; zero in the wide form
  int textX{0}, textW{0};     // the panel's text column
  Rect add, clear;
  Rect list;  // max(100, the room under the panel), but never past the card's bottom edge
  bool stacked{false};
  bool wide{false};
  bool showTiles{true};     // Office
  bool levelRows{false};    // compress: the levels one under another, each on one line
  bool titlesOnly{false};   // convert: the format cards without their subtitles
};
// Beside the buttons a text column under pdfLeastPanelTextW pixels would cut the panel's lines.
// Given their height stacked across the panel (fit.stackedLinesH), the buttons go side by side
// under them and the panel grows, as long as the list keeps 100 pixels. Where that would take
// the list's room, the words stay beside the buttons and take the icon's column instead (the
// wide form, fit.wideLinesH), the panel as high as they need, again while the list keeps 100.
// Where the choices' words do not fit their cards, the Office tool leaves out its type tiles
// (a title wider than its tile's room; their types are in the panel's words) and gives the mode
// cards the height their subtitles need; the compress levels go one under another, a line each;
// the convert format cards drop their subtitles (the panel's words say what the chosen one
// makes) and are lower.
inline constexpr int pdfLeastPanelTextW = 240;
PDFWorkspaceLayout pdfWorkspaceLayout(PDFWorkspaceKind k, int x, int y, int w, int h, bool compact,
                                      const PDFWorkspaceFit& fit = {});
// The text columns of the stacked and the wide form, from the first pass (no fit).
int pdfStackedTextW(const PDFWorkspaceLayout& l);
int pdfWideTextW(const PDFWorkspaceLayout& l, bool compact);
// The width a choice card's subtitle wraps to.
int pdfChoiceSubtitleW(PDFWorkspaceKind k, const Rect& card);

// --- The drop panel's lines ---
enum class PDFTextFont { Label, Body, Small };
struct PDFPanelLine {
  std::string text;
  int dy{0}, h{0};  // from the panel's top
  PDFTextFont font{PDFTextFont::Small};
  Color colour{0};
  unsigned format{0};
};
// What the lines read from.
struct PDFWorkspaceState {
  size_t files{0};
  PDFMode mode{PDFMode::Combined};                // images and Office
  Compression level{Compression::Recommended};     // compress
  ConvertTarget target{ConvertTarget::JPG};        // convert
  std::string compressSummary;  // compressionSummary of waiting results, empty when none
  StatusKind statusKind{StatusKind::Normal};  // pdfStatusKind
};
std::vector<PDFPanelLine> pdfPanelLines(PDFWorkspaceKind k, const PDFWorkspaceState& s);
// The lines one under another from the panel's top, each as high as measured (heights), wrapped;
// the second value is their height together.
std::pair<std::vector<PDFPanelLine>, int> stackPanelLines(std::vector<PDFPanelLine> lines,
                                                           const std::vector<int>& heights);

// A mode or level card's radio, title and subtitle: the subtitle under the title, as many whole
// lines as fit; one that needs more lines (subtitleH, measured) than fit where the title sits
// moves both up.
struct PDFModeCardParts {
  Point radio;
  Rect title, subtitle;
  bool subtitleWraps{true};
};
PDFModeCardParts pdfModeCardParts(const Rect& card, int subtitleH);
// A level on one line (levelRows): the radio, the title in titleW pixels, the subtitle after it.
PDFModeCardParts pdfModeRowParts(const Rect& row, int titleW);
// A format card's icon, title, subtitle (zero when titlesOnly) and radio.
struct PDFFormatCardParts {
  Rect icon, title, subtitle;
  Point radio;
};
PDFFormatCardParts pdfFormatCardParts(const Rect& card, bool titlesOnly);

// --- Looks ---
// A mode or level card (`drawPDFModeCardAccent`).
WidgetLook modeCardLook(Color accent, bool selected, bool hover);
// A format card (`drawPDFFormatChoice`).
WidgetLook formatChoiceLook(Color accent, bool selected, bool hover);
// An Office type tile: fill and border from its accent, title in the accent.
WidgetLook officeTypeTileLook(Color accent);
// The clear button (`drawClearActionButton`): red while enabled, pale when its list is empty.
WidgetLook clearActionButtonLook(bool hover, bool enabled);

// --- The lists ---
enum class PDFListKind { Images, Office, Compress, Simple };
struct PDFListText {
  std::string_view heading;  // the simple list takes its caller's
  std::string_view empty;
  std::string_view moreFormat;  // "+ yana %d ta ..."
};
const PDFListText& pdfListText(PDFListKind k);
struct PDFListLayout {
  Rect heading;
  Rect empty;
  int pitch{0};
  // The rows shown: min(n, max(1, (h − q)/pitch)), less those after the first whose text or
  // icon would reach into the left-out line when rows are left out; a list under 100 pixels (squeezed into a low
  // card) may show no row, only its heading and the left-out line.
  std::vector<int> rowY;
  Rect more;              // zero when no row was left out
  std::string moreText;
};
PDFListLayout pdfListLayout(PDFListKind k, int x, int y, int w, int h, size_t n, bool compact);

// --- Hover and clicks ---
// The tool's targets in hover order; a clear button only while its list is not empty.
std::vector<HoverTarget> pdfWorkspaceTargets(PDFTool tool);
// The click on the target with that hover id (from pdfWorkspaceTargets), as the tool's table
// says. False for an id that is not one of the four tools' own.
bool pdfWorkspaceClick(int id);
