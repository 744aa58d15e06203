#pragma once
// The PDF page as plain values: the grid of seven tool tabs, the split of the work area between
// the tool's workspace and the process panel, the panel's parts (block title, timeline with its
// three steps, summary box, main button), the words and colours each takes per tool and state,
// the targets the page offers to hover, and what a tab click or the main button does. The
// Win32 painter (pdfpage_win.h) draws exactly these and stores the hot rectangles below on
// every paint. The workspaces of the images, Office, compress and convert tools are in
// paint/pdftools.h; the merge, edit and OCR tools reach the page through their slots.
// UI thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/hover_ids.h"
#include "paint/kit/colors.h"
#include "paint/editor.h"
#include "paint/kit/kit.h"

// --- Hot rectangles, written on every paint of the page ---
inline Rect pdfTabImagesRect, pdfTabOfficeRect, pdfTabMergeRect, pdfTabCompressRect, pdfTabConvertRect,
    pdfTabEditRect, pdfTabOCRRect;
// The process panel's main button; rewritten on every paint of a tool other than "ocr".
inline Rect pdfActionRect;

// --- The tools, in tab order ---
struct PDFToolTab {
  PDFTool tool;
  std::string_view title;
  std::string_view subtitle;
  Color accent;
  Color selectedFill;
  Color hoverFill;
  int hoverID;  // the OCR tab is a click region: hoverClickRegion
  Rect* rect;   // where its rectangle is stored
};
inline constexpr int pdfTabCount = 7;
const std::array<PDFToolTab, pdfTabCount>& pdfToolTabTable();
// The six tabs other than OCR, in tab order, as last painted (the hover and click tests).
std::array<Rect, pdfToolTabCount> pdfToolTabRects();

// The process panel's accent: the tool's own for office, merge, compress, convert and edit;
// RGB(13,148,136) for images and OCR.
Color pdfProcessAccentFor(PDFTool tool);
Color pdfProcessAccent();  // of pdfTool

// --- Geometry ---
// n = 3 columns under 950 pixels (4 when the grid must keep to two rows), 4 under 1540, else 7;
// tabs (w − 9n + 9)/n wide and 62 high at a pitch of b + 9 across and 71 down.
struct PDFTabGrid {
  int columns{0};
  int tabW{0};
  int rows{0};
  std::array<Rect, pdfTabCount> tabs{};
};
PDFTabGrid pdfTabGrid(int x, int y, int w, bool twoRows = false);
// Where a tab's icon (square) and words go. A tab under 220 pixels (four columns on a narrow
// page) takes a 32-pixel icon, so that its title keeps room for its words.
// A subtitle wider than its line (subtitleW, measured) gets two lines, the title moved up; else
// a title wider than its line (titleW) gets two lines above the subtitle's one.
struct PDFTabParts {
  Rect icon, title, subtitle;
  bool wrap{false};
  bool titleWrap{false};
};
PDFTabParts pdfTabParts(const Rect& tab, int subtitleW = 0, int titleW = 0);

// The least work area under the tabs: what the Office and convert tools need to show a row of
// their lists and the process panel its three steps. A page where three rows of tabs would leave
// less keeps them to two.
inline constexpr int pdfLeastWorkH = 480;
struct PDFPageLayout {
  PDFTabGrid grid;
  Rect work;       // under the tabs: the OCR tool's whole area
  Rect workspace;  // the other tools: left ...
  Rect panel;      // ... and the process panel right of it
};
PDFPageLayout pdfPageLayout(int x, int y, int w, int h, bool compact, bool tight);

// The timeline is max(250, h − m − f − 156) high, but never reaches into the summary box: in a
// panel too low for both it takes the room left above the box (none when there is none).
struct PDFProcessLayout {
  int inner{0}, innerW{0};
  Point title;  // the block title, innerW wide
  Rect timeline;
  Rect summary;      // the summary box
  Point toolIcon;    // 44 pixels
  Rect summaryLine;  // the tool's counts
  Rect status;       // pdfStatus, wrapped
  Rect button;       // pdfActionRect
  bool summaryWrap{false};
};
// A summary line wider than its line (summaryW, measured) takes two, the status moved down.
PDFProcessLayout pdfProcessLayout(int x, int y, int w, int h, bool compact, int summaryW = 0);
// The block title's lines: two where the tight layout (no subtitle) leaves the room under it
// and the title (titleW, measured) is wider than its line of `room` pixels; 24 pixels each.
int pdfProcessTitleLines(int titleW, int room, bool tight);

// Steps (h − 78)/3 high, 58 to 92 in a timeline of 250 pixels or more. A shorter timeline (a low
// panel) shrinks its steps to fit, down to a title line; steps under 26 pixels are not shown.
struct PDFTimelineLayout {
  Rect track;
  int barW{0};  // 0: no bar
  Rect percent;
  int stepH{0};
  bool showSteps{true};
  std::array<Rect, 3> steps{};
};
PDFTimelineLayout pdfTimelineLayout(int x, int y, int w, int h, int progress);

// --- What the panel shows ---
// The state the panel, the tab switch and the main button read, taken from the globals.
struct PDFPanelState {
  PDFTool tool{PDFTool::Images};
  bool busy{false};
  PDFMode imageMode{PDFMode::Combined}, officeMode{PDFMode::Combined};
  Compression level{Compression::Recommended};
  ConvertTarget target{ConvertTarget::JPG};
  size_t images{0}, officeFiles{0}, mergeFiles{0}, mergePages{0}, compressFiles{0}, convertFiles{0};
  bool imageCombined{false}, imageSeparate{false};    // results waiting
  bool officeCombined{false}, officeSeparate{false};
  bool merged{false};
  bool mergeOneWholeFile{false};  // the merge order needs no service
  size_t compressResults{0}, convertResults{0};
  std::string compressSummary;  // compressionSummary of the results, when there are some
  PDFEditorPanel editor;
};
PDFPanelState currentPDFPanelState();

struct PDFBlockTitle {
  std::string title;
  std::string subtitle;
};
// label is pdfFormatLabel of the convert target.
PDFBlockTitle pdfProcessTitle(PDFTool tool, std::string_view label);
std::array<std::string, 3> pdfStepLabels(PDFTool tool, std::string_view label);
std::string pdfSummaryLine(const PDFPanelState& s);
// The status line the panel shows: while nothing runs and nothing failed, a tool whose job could
// not finish in this build says so in its place (pdfToolReady), before the button is pressed;
// otherwise the status as it is.
struct PDFStatusLine {
  std::string text;
  StatusKind kind{StatusKind::Normal};
};
PDFStatusLine pdfPanelStatus(const PDFPanelState& s, const std::string& status, StatusKind kind);

// A step's state line: a text of more than 60 bytes is cut to its first 57 bytes (less the
// bytes of a letter the cut would split) and "...".
std::string stepStateText(std::string_view text);

// Step k (1..3) with the current step n; the active step (k = n while busy) shows the status.
struct PDFStepLook {
  Color fill{0}, border{0}, title{0};
  std::string state;
  bool stateLine{true};  // a step under 54 pixels (a shrunk timeline) has room for its title only
  int iconBox{46}, iconSize{40}, titleX{72};  // titleX: offset from the step's left edge
  int titleY{12};  // offset from the top; a title alone is centred
  int titleH{22}, stateY{36};
  bool titleWrap{false};
};
// A title wider (titleW, measured) than its line in a step stepW wide takes two lines, and the
// state line only where the step still has room for it under them.
PDFStepLook pdfStepLook(int k, int n, bool busy, Color accent, int stepH, std::string_view status, int titleW = 0,
                        int stepW = 0);
// The room of a step's title in a step w pixels wide.
int pdfStepTitleW(const PDFStepLook& l, int w);

// What the main button does: start the tool's job, or save what waits (only in the mode that
// made it, so the images tool saves exactly when the Office tool would).
enum class PDFAction {
  None,  // the OCR tool has no main button
  StartImages,
  SaveImageCombined,
  SaveImageSeparate,
  StartOffice,
  SaveOfficeCombined,
  SaveOfficeSeparate,
  StartMerge,
  SaveMerge,
  StartCompress,
  SaveCompress,
  StartConvert,
  SaveConvert,
  StartEdit,
  SaveEdit,
};
PDFAction pdfMainAction(const PDFPanelState& s);

struct PDFButtonLook {
  Color colour{0};  // fill
  Color border{0};
  Color text{colorWhite};
  bool enabled{true};  // a button whose job cannot finish in this build is drawn disabled
  std::string label;
  bool spinner{false};  // busy: the spinner and the label left of centre
  Point spinnerCentre;
  Rect labelRect;
};
// Whether the main button's click can do its work in this build: a start needs the tool's
// services (pdfToolReady for the current choice); saving and the rest always can.
bool pdfActionCanRun(const PDFPanelState& s);
// The label says "save" exactly when the click saves; a button that cannot run is disabled.
PDFButtonLook pdfButtonLook(const PDFPanelState& s, bool hover, const Rect& button);
void runPDFAction(PDFAction a);

// --- Tab clicks ---
struct PDFTabSwitch {
  std::string status;
  bool dropImageCombined{false}, dropOfficeResults{false}, dropMerge{false}, dropCompress{false},
      dropConvert{false}, dropEditor{false};
};
PDFTabSwitch pdfTabSwitch(PDFTool tool, const PDFPanelState& s);
// A click on one of the six tabs: the tool, progress and step 0, the drops and status above
// (kind normal), repaint.
void pdfTabClick(PDFTool tool);
// The status of `pdfTool` as its tab's click words it (kind normal), for a tool chosen without
// its tab: at start-up, by the default tool's chip, by the reset. Nothing while a job runs.
void showPDFToolStatus();
// The OCR tab's click region: nothing while a PDF or OCR job runs; else the tool alone.
void pdfOCRTabClick();

// --- Hover and clicks ---
// The current tool's targets in hover order, then the main button; none on the OCR tool.
std::vector<HoverTarget> pdfPageTargets();
// The click on the page's own elements after the tabs (the caller tests those and the busy
// rule): the current tool's elements, then the main button. True when one was hit.
bool pdfPageClickAt(int32_t x, int32_t y);
