#pragma once
// The general settings tab ("Umumiy") and the reset dialog, as plain values: the scroll wrapper
// over a page of at least 650 pixels, the two cards of the page (saving options, start with
// Windows and the reset card on the left; the default direction and the PDF tools' chip rows on
// the right), the looks of the chip and of the accent switch card, the reset dialog's layout,
// the hover targets and what a click on each does. Every choice writes `appSettings` and its
// runtime copy and saves settings.json at once.
//
// The rectangles below are those of the last paint, in client pixels, shifted by the scroll
// and cut to the part of the body that is visible: a card scrolled out of the body takes no
// hover and no click. The painter is paint/general_win.h. UI thread only.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/choices.h"
#include "core/base/error.h"
#include "core/shared/hover_ids.h"
#include "core/shared/integration_switches.h"
#include "paint/kit/colors.h"
#include "paint/kit/kit.h"
#include "paint/kit/kit_looks.h"

// --- State ---
inline int settingsScroll = 0;     // scroll offset of the general tab
inline int settingsScrollMax = 0;  // set by the general tab's painter
inline bool resetModalOpen = false;

// --- Switches whose change runs reg.exe: the Run entry here, the Explorer verbs on "Ko‘rinish" ---
// Owned by core/shared/integration_switches.h: while their runs go (startupChanging,
// explorerChanging), the switch shows workingSwitchText in place of its words.
inline constexpr std::string_view switchEnablingText = "Yoqilmoqda, biroz kuting…";
inline constexpr std::string_view switchDisablingText = "O‘chirilmoqda, biroz kuting…";
std::string_view workingSwitchText(bool enabling);

// --- Hot rectangles, written on every paint of the tab ---
inline Rect settingsAutoSaveRect, settingsOpenFolderRect, settingsRememberFolderRect, settingsStartupRect;
inline Rect settingsDirLatToCyrRect, settingsDirCyrToLatRect;
inline std::array<Rect, 6> settingsDefaultToolRects{};
inline std::array<Rect, 2> settingsImageModeRects{};
inline std::array<Rect, 2> settingsOfficeModeRects{};
inline std::array<Rect, 3> settingsCompressionRects{};
inline std::array<Rect, 4> settingsConvertTargetRects{};
inline Rect settingsResetRect;
inline Rect settingsTelegramSuffixRect;  // always zero: no card for AddTelegramSuffix
inline Rect resetConfirmRect, resetCancelRect;

// --- Chip rows ---
template <class E>
struct SettingsChoice {
  std::string_view label;
  E value;
  Color accent;
};
inline constexpr std::array<SettingsChoice<PDFTool>, 6> defaultToolChoices{{
    {"Rasm → PDF", PDFTool::Images, rgb(13, 148, 136)},
    {"Office → PDF", PDFTool::Office, rgb(37, 99, 235)},
    {"Birlashtirish", PDFTool::Merge, rgb(8, 145, 178)},
    {"Siqish", PDFTool::Compress, rgb(234, 88, 12)},
    {"PDF → Office", PDFTool::Convert, rgb(124, 58, 237)},
    {"Tahrirlash", PDFTool::Edit, rgb(219, 39, 119)},
}};
inline constexpr std::array<SettingsChoice<PDFMode>, 2> imageModeChoices{{
    {"Bitta PDF", PDFMode::Combined, rgb(13, 148, 136)},
    {"Alohida PDF", PDFMode::Separate, rgb(124, 58, 237)},
}};
inline constexpr std::array<SettingsChoice<PDFMode>, 2> officeModeChoices{{
    {"Bitta PDF", PDFMode::Combined, rgb(37, 99, 235)},
    {"Alohida PDF", PDFMode::Separate, rgb(124, 58, 237)},
}};
inline constexpr std::array<SettingsChoice<Compression>, 3> compressionChoices{{
    {"Yengil", Compression::Low, rgb(37, 99, 235)},
    {"Tavsiya", Compression::Recommended, rgb(234, 88, 12)},
    {"Maksimal", Compression::Extreme, rgb(220, 38, 38)},
}};
inline constexpr std::array<SettingsChoice<ConvertTarget>, 4> convertTargetChoices{{
    {"JPG", ConvertTarget::JPG, rgb(13, 148, 136)},
    {"Word", ConvertTarget::Word, rgb(37, 99, 235)},
    {"PowerPoint", ConvertTarget::PowerPoint, rgb(225, 95, 50)},
    {"Excel", ConvertTarget::Excel, rgb(30, 146, 91)},
}};

// --- Scroll wrapper ---
// A page that scrolls is shown above a strip of generalHintStripH that holds the wheel hint, so
// that the hint never lies over a card, with a thin scroll bar right of the body (in the main
// card's padding) that tells how far down the view is.
inline constexpr int generalHintStripH = 22;
struct GeneralScroll {
  int pageH{0};      // max(650, need, h)
  int scrollMax{0};  // pageH − view.H
  int scroll{0};     // the offset lowered to scrollMax
  Rect page;         // where the page is drawn: (x, y − scroll, w, pageH)
  Rect view;         // the part of the body that shows the page: the body, less the strip
  bool hint{false};  // the wheel hint is shown (the page scrolls)
  Rect hintRect;
  Rect track, thumb;  // the scroll bar; zero while the page fits
};
// need: the page's least height (GeneralLayout::need), so that the wheel reaches its bottom.
GeneralScroll generalScroll(int x, int y, int w, int h, int scroll, int need = 650);
inline constexpr std::string_view generalWheelHint = "Sichqoncha g‘ildiragi bilan aylantiring";

// --- The page ---
struct GeneralLayout {
  int pad{0};
  Rect left, right;  // the two cards
  Rect leftTitle, leftSubtitle;
  Rect autoSave, openFolder, remember;
  Rect windowsTitle, windowsSubtitle, startup;
  Rect resetCard;
  Point resetDisc;  // radius 15
  Rect resetBang, resetTitle, resetText, reset;
  Rect rightTitle, rightSubtitle;
  Rect dirLatToCyr, dirCyrToLat;
  Rect toolsTitle, toolsLine;
  std::array<Rect, 6> tools{};
  int labelW{0};
  std::array<Rect, 4> rowLabels{};  // images, Office, compression, conversion
  std::array<Rect, 2> imageModes{};
  std::array<Rect, 2> officeModes{};
  std::array<Rect, 3> levels{};
  std::array<Rect, 4> targets{};
  int need{0};  // the least page height that keeps the reset card under the start-up card
};
// The heights the texts take wrapped to their widths (generalTextWidths), as measured; 0 or a
// line's height keeps the place they have on one line. A switch card (auto-save, open folder,
// remember, start-up) grows for its title and subtitle, a section subtitle for its lines, and
// what is under them moves down.
struct GeneralTextHeights {
  std::array<int, 4> cardTitles{}, cardSubtitles{};
  int leftSubtitle{0}, windowsSubtitle{0}, rightSubtitle{0};
};
struct GeneralTextWidths {
  int card{0}, left{0}, right{0};
};
GeneralTextWidths generalTextWidths(int w, bool compact);
// resetTextHeight: the height the reset card's warning takes when wrapped to its width; when
// it needs more than the 38 pixels the card gives it (a narrow card wraps it to three lines),
// the card grows upwards by the difference, so the text never runs under the button.
// targetTextW: the four format chips' labels as measured; where an equal share would be too
// narrow for one of them, every chip gets its label's width and an equal part of the rest.
GeneralLayout generalLayout(int x, int y, int w, int h, bool compact, int resetTextHeight = 0,
                            const std::array<int, 4>& targetTextW = {}, const GeneralTextHeights& texts = {});
inline constexpr int settingsChipPad = 12;

// The part of r inside bounds; zero when they do not overlap.
Rect visiblePart(const Rect& r, const Rect& bounds);
// Stores the page's rectangles as the hot ones, each cut to the visible body.
void storeGeneralRects(const GeneralLayout& l, const Rect& visibleBody);

// --- Looks ---
// `drawSettingsChoice`: plain, hovered, or selected (hovered or not).
WidgetLook settingsChoiceLook(Color accent, bool selected, bool hovered);
// `drawSettingCardAccent`: on wins over hovered.
WidgetLook settingCardAccentLook(Color accent, bool hovered, bool on);

// --- Reset dialog ---
struct ResetModalLayout {
  Rect shadow, card;
  Point disc;  // radius 24
  Rect bang, title, text, strip, stripText;
  // Where the title and the warning go in two lines when a font too wide for one would cut
  // them short (the title beside the disc and above the text, the warning inside its strip).
  Rect titleTwoLines, stripTextTwoLines;
  Rect cancel, confirm;
};
ResetModalLayout resetModalLayout(int x, int y, int w, int h);

// --- Hover and clicks ---
// The tab's targets in hover and click order.
std::vector<HoverTarget> generalHoverTargets();
// The click on the target with hover id `id` (main window procedure); false for another id.
bool generalClick(int id);
// The reset dialog's buttons: confirm resets the general settings, both close it.
void confirmResetDialog();
void cancelResetDialog();

// Led by a drawn warning sign (paint/kit/signs_win.h): the test fonts have no "⚠".
inline constexpr std::string_view resetCardText =
    "Ushbu tugma «Umumiy» bo‘limidagi sozlamalarni dastlabki standart holatiga qaytaradi; oxirgi papka ham bekor "
    "qilinadi. Rang mavzusi, «Aqlli matn» sozlamalari va lug‘ati, global tugmalar, Explorer menyusi, yangilanish va "
    "tarix o‘zgarmaydi.";
// The width the reset card's warning wraps to on a page w wide.
int resetCardTextWidth(int w, bool compact);

