#pragma once
// The home page (document workspace) as plain values: where every block, card, tile, button and
// step goes in the normal and the compact layout, which colours and words each takes in each
// state, which hover id lies under a point and what a click does. The Win32 painter
// (home_win.h) draws exactly these and stores the hot rectangles below on every paint.
// UI thread only.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/hover_ids.h"
#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

// --- Hot rectangles, written on every paint of the page ---
inline Rect homeDirLatToCyrRect;
inline Rect homeDirCyrToLatRect;
inline std::array<Rect, 4> homeFormatTileRects{};
inline Rect homeFileZoneRect;
inline Rect homeChooseFileRect;
inline Rect homeClearFileRect;
inline Rect homeConvertRect;

// RGB(124,58,237) from Cyrillic to Latin, else RGB(13,148,136).
Color homeDirectionAccent(Direction direction);

// --- Geometry ---
struct HomeSplit {
  Rect left, panel;
};
HomeSplit homeSplit(int x, int y, int w, int h, bool compact);

struct HomeLeftLayout {
  Rect card;
  int inner{0}, innerW{0};
  Point dirTitle, typeTitle, fileTitle;  // block titles, each innerW wide
  Rect dirLatToCyr, dirCyrToLat;
  std::array<Rect, 4> tiles{};
  Rect zone, choose, clear;
  Rect selectedCard;  // zero when not shown
};
// The least width of the drop zone's words left of its buttons; in the compact layout a
// narrower block stacks the two buttons.
inline constexpr int homeZoneTextLeast = 100;
HomeLeftLayout homeLeftLayout(int x, int y, int w, int h, bool compact, bool hasFile);
// The width of the drop zone's words (they start 78, normal 94, right of the zone).
int homeZoneTextWidth(const Rect& zone, const Rect& choose, bool compact);

// The selected file card's parts: the base name and the path end left of the extension badge.
struct SelectedFileCardParts {
  Rect icon, name, path, badge;
};
SelectedFileCardParts selectedFileCardParts(const Rect& card);

// Where a format tile's icon, title and subtitle go. Beside the icon while the widest title
// (titleW, as measured) fits there; else stacked and centred, the icon above the two texts.
struct FormatTileLayout {
  Rect icon;  // square
  Rect title, subtitle;
  bool stacked{false};
};
FormatTileLayout formatTileLayout(const Rect& tile, bool compact, int titleW);

struct HomePanelLayout {
  Rect card;
  int inner{0}, innerW{0};
  Point title;
  Rect timeline;
  Rect statusBox, statusTitle, statusText;
  Rect convert;
};
HomePanelLayout homePanelLayout(int x, int y, int w, int h, bool compact);

struct TimelineLayout {
  Rect track;
  int barW{0};  // 0: no bar
  Rect percent;
  int stepH{0};
  std::array<Rect, 3> steps{};
};
TimelineLayout timelineLayout(int x, int y, int w, int h, int progress);

// The status box's title and text: the chosen file's name and the status line, or the name of
// a file just refused with the refusal; without either, the invitation to choose one.
struct HomeStatusWords {
  std::string title, text;
};
HomeStatusWords homeStatusWords();

// --- Looks ---
struct TileLook {
  Color fill, border, title;
};
TileLook formatTileLook(Color accent, bool selected, bool hover);

struct FormatTile {
  const char* title;
  const char* subtitle;
  Color accent;
  const char* ext;   // ".txt", ...
  const char* kind;  // the open dialog's filter: "txt", ...
};
const std::array<FormatTile, 4>& homeFormatTiles();

// A process step k (1..3) with the current step n.
struct StepLook {
  Color fill, border, title;
  std::string state;  // "Serverga yuborish", ..., "Bajarildi" or "Kutilmoqda"
  int iconBox{46}, iconSize{40}, titleX{72};  // titleX: offset from the step's left edge
};
StepLook processStepLook(int k, int n, bool converting, Color accent, int stepH);

struct ButtonLook {
  Color colour;
  Color label;
};
// The drop zone's fill and border.
ButtonLook fileZoneLook(bool hot);
ButtonLook chooseButtonLook(Color accent, bool hot);
ButtonLook clearButtonLook(bool hasFile, bool hover);

struct ConvertLook {
  Color colour;
  std::string label;
  bool spinner{false};
};
ConvertLook convertButtonLook(Color accent, bool hover, bool converting, bool hasResult);

// The three lines of the drop zone: with a file its base name, "EXT  •  <meta>" and its path.
std::array<std::string, 3> fileZoneLines(std::string_view path, std::string_view meta);
// The extension in capitals without its dot ("" without one).
std::string badgeText(std::string_view path);

// --- Hover and clicks ---
// The page's targets in hover order (the clear button only while a file is selected).
std::vector<HoverTarget> homeHoverTargets(bool hasFile);
// Runs the click at (x, y) in the page's click order; true when it hit a target. The caller
// calls it on "home" only and only while no conversion runs.
bool homeClickAt(int32_t x, int32_t y);
