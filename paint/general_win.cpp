/*
 * Paints the general settings tab and its reset confirmation dialog with GDI. Each paint measures
 * the page's texts on the device context, feeds the heights to generalLayout, and stores the hot
 * rectangles through storeGeneralRects before drawing the left card (switches, start-up card,
 * reset card) and the right card (direction cards and chip rows). drawRestoredGeneral wraps this
 * in a scroll view: it measures the needed height, writes the shared settingsScroll and
 * settingsScrollMax, clips to the view and paints. The dialog also writes resetConfirmRect and
 * resetCancelRect on every paint, so clicks match what was last drawn. Highlights come from
 * appSettings, hoverID and startupChanging.
 */
#include "paint/general_win.h"

#include <array>
#include <string_view>

#include "core/shared/assets_win.h"
#include "core/base/utf_win.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "paint/general.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/signs_win.h"

namespace {
// Colours shared by every section title, subtitle and outer card border on the page.
constexpr Color titleColour = rgb(20, 56, 118);
constexpr Color subtitleColour = rgb(104, 126, 162);
constexpr Color cardBorderColour = rgb(220, 230, 244);

// The switch cards' words in card order (auto-save, open folder, remember, start-up), and the
// sections' subtitles.
constexpr std::array<std::string_view, 4> cardTitles{"Natijani avtomatik saqlash", "Saqlagandan so‘ng papkani ochish",
                                                     "Oxirgi papkani eslab qolish",
                                                     "Windows yoqilganda avtomatik ishga tushirish"};
// Indexed like cardTitles; measuredGeneralLayout measures both arrays with the same index, so a
// card's measured height matches the text it is later drawn with.
constexpr std::array<std::string_view, 4> cardSubtitles{
    "Jarayon tugagach natija avtomatik ravishda saqlanadi", "Tayyor fayl joylashgan papka Windows Explorer’da ochiladi",
    "Open/Save oynalari oxirgi ishlatilgan papkadan boshlanadi", "Dokvela Windows tizimiga kirilganda avtomatik ochiladi"};
// The section subtitles are named constants because measuredGeneralLayout measures the very
// strings the cards draw; editing one here keeps layout and painting in step.
constexpr std::string_view leftSubtitleText = "Natijalar, papkalar va fayl nomlari bilan ishlashni boshqaring.";
constexpr std::string_view windowsSubtitleText = "Dastur ishga tushishi va tizim bilan integratsiyasini boshqaring.";
constexpr std::string_view rightSubtitleText =
    "Dastur ochilganda oldindan tanlanadigan yo‘nalish va PDF rejimlarini belgilang.";

void title(HDC hdc, std::string_view text, const Rect& r) {
  drawText(hdc, text, r.X, r.Y, r.W, r.H, fontSection, titleColour, textLeft);
}
void subtitle(HDC hdc, std::string_view text, const Rect& r) {
  // Wraps only when the layout gave more than 18 pixels of height: a 34-pixel rectangle wraps,
  // while a 16-pixel one draws a single line cut with an ellipsis.
  drawText(hdc, text, r.X, r.Y, r.W, r.H, fontSmall, subtitleColour, r.H > 18 ? textWrap : textLeftEllipsis);
}

void drawSwitchCard(HDC hdc, const Rect& r, int id, bool on, std::string_view t, std::string_view s) {
  // The card shows as hovered when the global hoverID equals the id passed for it.
  drawSettingCard(hdc, r.X, r.Y, r.W, r.H, hoverID == id, on, t, s);
}

// rects and row share N through their types, so mismatched counts fail to compile. Chip i uses
// hover id firstID + i, so a row's hover ids must run consecutively: with firstID 40, the third
// chip answers to 42. A chip is selected when current equals its value.
template <class E, size_t N>
void drawChips(HDC hdc, const std::array<Rect, N>& rects, const std::array<SettingsChoice<E>, N>& row, int firstID,
               E current) {
  for (size_t i = 0; i < N; ++i) {
    const Rect& r = rects[i];
    drawSettingsChoice(hdc, r.X, r.Y, r.W, r.H, row[i].label, current == row[i].value, hoverID == firstID + int(i),
                       row[i].accent);
  }
}

void drawLeftCard(HDC hdc, const GeneralLayout& l) {
  const AppSettings& s = appSettings;
  drawRounded(hdc, l.left.X, l.left.Y, l.left.W, l.left.H, 20, colorWhite, cardBorderColour, 1);
  title(hdc, "Saqlash va fayllar", l.leftTitle);
  subtitle(hdc, leftSubtitleText, l.leftSubtitle);
  // The three switches read their on state straight from appSettings, so a toggle shows on the
  // next paint.
  drawSwitchCard(hdc, l.autoSave, hoverSettingsAutoSave, s.AutoSave, cardTitles[0], cardSubtitles[0]);
  drawSwitchCard(hdc, l.openFolder, hoverSettingsOpenFolderAfterSave, s.OpenFolderAfterSave, cardTitles[1],
                 cardSubtitles[1]);
  drawSwitchCard(hdc, l.remember, hoverSettingsRememberLastFolder, s.RememberLastFolder, cardTitles[2],
                 cardSubtitles[2]);
  title(hdc, "Windows bilan ishlash", l.windowsTitle);
  subtitle(hdc, windowsSubtitleText, l.windowsSubtitle);
  const Rect& st = l.startup;
  drawSettingCardAccent(hdc, st.X, st.Y, st.W, st.H, hoverID == hoverSettingsLaunchAtWindowsStartup,
                        s.LaunchAtWindowsStartup, cardTitles[3],
                        startupChanging ? workingSwitchText(*startupChanging) : cardSubtitles[3], rgb(13, 148, 136));

  const Rect& c = l.resetCard;
  // The reset card is drawn in orange tones, with a 15-radius disc at resetDisc and a centred "!"
  // over it.
  drawRounded(hdc, c.X, c.Y, c.W, c.H, 17, rgb(255, 249, 242), rgb(253, 186, 116), 1);
  drawCircle(hdc, l.resetDisc.X, l.resetDisc.Y, 15, rgb(249, 115, 22), rgb(249, 115, 22));
  const Rect& b = l.resetBang;
  drawText(hdc, "!", b.X, b.Y, b.W, b.H, fontLabel, colorWhite, textCentre);
  const Rect& t = l.resetTitle;
  drawText(hdc, "Standart sozlamalarni tiklash", t.X, t.Y, t.W, t.H, fontLabel, rgb(154, 52, 18), textLeftEllipsis);
  const Rect& x = l.resetText;
  // This rectangle's height was measured in measuredGeneralLayout at a width narrowed by
  // signedTextWidth, leaving room for the warning sign drawn before the text.
  drawSignedText(hdc, Sign::Warning, rgb(157, 76, 35), resetCardText, x.X, x.Y, x.W, x.H, fontSmall, rgb(157, 76, 35),
                 textWrap);
  const Rect& r = l.reset;
  drawProfessionalButton(hdc, r.X, r.Y, r.W, r.H, hoverID == hoverSettingsReset, rgb(234, 88, 12), rgb(194, 65, 12),
                         "Sozlamalarni tiklash");
}

void drawRightCard(HDC hdc, const GeneralLayout& l) {
  const AppSettings& s = appSettings;
  drawRounded(hdc, l.right.X, l.right.Y, l.right.W, l.right.H, 20, colorWhite, cardBorderColour, 1);
  title(hdc, "Standart ish rejimi", l.rightTitle);
  subtitle(hdc, rightSubtitleText, l.rightSubtitle);
  const Rect& a = l.dirLatToCyr;
  // Exactly one direction card is selected, the one equal to DefaultDirection.
  drawDirectionCard(hdc, a.X, a.Y, a.W, a.H, s.DefaultDirection == Direction::LatToCyr, iconDirLatToCyr,
                    "Standart: Lotinchadan Kirillchaga", "Bosh sahifa shu yo‘nalish bilan ochiladi",
                    hoverID == hoverSettingsDirLatToCyr);
  const Rect& b = l.dirCyrToLat;
  drawDirectionCard(hdc, b.X, b.Y, b.W, b.H, s.DefaultDirection == Direction::CyrToLat, iconDirCyrToLat,
                    "Standart: Kirillchadan Lotinchaga", "Bosh sahifa shu yo‘nalish bilan ochiladi",
                    hoverID == hoverSettingsDirCyrToLat);
  const Rect& tt = l.toolsTitle;
  drawText(hdc, "PDF vositalari uchun standartlar", tt.X, tt.Y, tt.W, tt.H, fontSection, titleColour, textLeft);
  const Rect& tl = l.toolsLine;
  drawText(hdc, "PDF bo‘limi ochilganda", tl.X, tl.Y, tl.W, tl.H, fontSmall, rgb(98, 119, 154), textLeft);
  drawChips(hdc, l.tools, defaultToolChoices, hoverSettingsDefaultPDFTool, s.DefaultPDFTool);
  // Row labels in the same order as l.rowLabels and the four chip rows drawn below: image modes,
  // office modes, compression levels, convert targets.
  const char* labels[4] = {"Rasmlar → PDF", "Office → PDF", "PDF siqish", "PDF → Office"};
  for (size_t i = 0; i < 4; ++i) {
    const Rect& r = l.rowLabels[i];
    drawText(hdc, labels[i], r.X, r.Y, r.W, r.H, fontBody, rgb(50, 77, 120), textLeft);
  }
  drawChips(hdc, l.imageModes, imageModeChoices, hoverSettingsImagePDFMode, s.ImagePDFMode);
  drawChips(hdc, l.officeModes, officeModeChoices, hoverSettingsOfficePDFMode, s.OfficePDFMode);
  drawChips(hdc, l.levels, compressionChoices, hoverSettingsCompressionLevel, s.CompressionLevel);
  drawChips(hdc, l.targets, convertTargetChoices, hoverSettingsPDFConvertTarget, s.PDFConvertTarget);
}

// The page's layout from its texts as measured.
GeneralLayout measuredGeneralLayout(HDC hdc, int x, int y, int w, int h) {
  const bool compact = kitLayout.compact;
  // Measures the reset text's wrapped height at the sign-reduced width that drawSignedText later
  // wraps it in.
  const int textH =
      wrappedTextHeight(hdc, resetCardText, signedTextWidth(hdc, fontSmall, resetCardTextWidth(w, compact)), fontSmall);
  std::array<int, 4> targetW{};
  // Single-line widths of the convert-target labels, passed so the layout can size those chips to
  // their words.
  for (size_t i = 0; i < 4; ++i) targetW[i] = textLineWidth(hdc, convertTargetChoices[i].label, fontBody);
  const GeneralTextWidths tw = generalTextWidths(w, compact);
  GeneralTextHeights texts;
  for (size_t i = 0; i < 4; ++i) {
    // Heights are measured with the fonts the cards draw them in (label for titles, small for
    // subtitles), at the card text width from generalTextWidths.
    texts.cardTitles[i] = wrappedTextHeight(hdc, cardTitles[i], tw.card, fontLabel);
    texts.cardSubtitles[i] = wrappedTextHeight(hdc, cardSubtitles[i], tw.card, fontSmall);
  }
  texts.leftSubtitle = wrappedTextHeight(hdc, leftSubtitleText, tw.left, fontSmall);
  texts.windowsSubtitle = wrappedTextHeight(hdc, windowsSubtitleText, tw.left, fontSmall);
  texts.rightSubtitle = wrappedTextHeight(hdc, rightSubtitleText, tw.right, fontSmall);
  return generalLayout(x, y, w, h, compact, textH, targetW, texts);
}

void drawGeneralPage(HDC hdc, int x, int y, int w, int h, const Rect& visible) {
  // The layout is computed and its rectangles stored before any drawing, so hit tests use exactly
  // this paint's geometry.
  const GeneralLayout l = measuredGeneralLayout(hdc, x, y, w, h);
  storeGeneralRects(l, visible);
  drawLeftCard(hdc, l);
  drawRightCard(hdc, l);
}
}  // namespace

void drawRestoredGeneral(HDC hdc, int x, int y, int w, int h) {
  // The needed height is measured with a fixed height of 650 rather than h. generalScroll gets the
  // current settingsScroll, and its returned scroll and maximum are written back so later wheel
  // input starts from them.
  const GeneralScroll s = generalScroll(x, y, w, h, settingsScroll, measuredGeneralLayout(hdc, x, y, w, 650).need);
  settingsScrollMax = s.scrollMax;
  settingsScroll = s.scroll;
  const Rect& v = s.view;
  // The clip narrows drawing to the view so the scrolled page is cut at its edges; RestoreDC lifts
  // it again so the hint and scroll bar draw unclipped.
  const int saved = SaveDC(hdc);
  IntersectClipRect(hdc, v.X, v.Y, v.X + v.W, v.Y + v.H);
  // The view is passed as the visible rectangle, so stored hot rectangles are cut to what is
  // actually on screen.
  drawGeneralPage(hdc, s.page.X, s.page.Y, s.page.W, s.page.H, v);
  RestoreDC(hdc, saved);
  // The wheel hint, track and thumb appear only when generalScroll sets hint.
  if (s.hint) {
    const Rect& r = s.hintRect;
    drawText(hdc, generalWheelHint, r.X, r.Y, r.W, r.H, fontSmall, rgb(85, 108, 144), textRight);
    // The help page's scroll bar colours.
    drawRounded(hdc, s.track.X, s.track.Y, s.track.W, s.track.H, 2, rgb(232, 238, 248), rgb(232, 238, 248), 1);
    drawRounded(hdc, s.thumb.X, s.thumb.Y, s.thumb.W, s.thumb.H, 2, rgb(131, 166, 218), rgb(131, 166, 218), 1);
  }
}

// Without scrolling, the whole rectangle counts as visible.
void drawLegacySettingsPage(HDC hdc, int x, int y, int w, int h) { drawGeneralPage(hdc, x, y, w, h, {x, y, w, h}); }

void drawSettingsChoice(HDC hdc, int x, int y, int w, int h, std::string_view label, bool selected, bool hovered,
                        Color accent) {
  // Fill, border and text colours come from settingsChoiceLook; the label is centred and cut with
  // an ellipsis when too wide.
  const WidgetLook look = settingsChoiceLook(accent, selected, hovered);
  drawRounded(hdc, x, y, w, h, 11, look.fill, look.border, 1);
  drawText(hdc, label, x, y, w, h, fontBody, look.text, textCentreEllipsis);
}

void drawSettingCardAccent(HDC hdc, int x, int y, int w, int h, bool hovered, bool on, std::string_view t,
                           std::string_view s, Color accent) {
  const WidgetLook look = settingCardAccentLook(accent, hovered, on);
  drawRounded(hdc, x, y, w, h, 16, look.fill, look.border, 1);
  const int tw = settingCardTextW(w);
  // Both texts are measured at settingCardTextW(w), and settingCardText places them and decides
  // whether they wrap.
  const SettingCardText p =
      settingCardText({x, y, w, h}, wrappedTextHeight(hdc, t, tw, fontLabel), wrappedTextHeight(hdc, s, tw, fontSmall));
  // When wrapping, DT_END_ELLIPSIS is added so text overflowing its rectangle still ends in an
  // ellipsis; otherwise each text is one line.
  const unsigned f = p.wrap ? textWrap | DT_END_ELLIPSIS : textLeftEllipsis;
  drawText(hdc, t, p.title.X, p.title.Y, p.title.W, p.title.H, fontLabel, look.text, f);
  drawText(hdc, s, p.subtitle.X, p.subtitle.Y, p.subtitle.W, p.subtitle.H, fontSmall, rgb(107, 128, 164), f);
  // The 46×24 toggle sits 72 pixels in from the right edge, centred vertically: for h 80 its top
  // is y + 28.
  drawToggleAccent(hdc, x + w - 72, y + (h - 24) / 2, 46, 24, on, accent);
}

void drawSettingsResetModal(HDC hdc, int x, int y, int w, int h) {
  // The backdrop fills the whole rectangle first, hiding the page beneath the dialog.
  fillRect(hdc, x, y, w, h, rgb(238, 243, 251));
  const ResetModalLayout m = resetModalLayout(x, y, w, h);
  // Stored before drawing so the click handler tests the buttons as laid out in this paint.
  resetConfirmRect = m.confirm;
  resetCancelRect = m.cancel;
  drawRounded(hdc, m.shadow.X, m.shadow.Y, m.shadow.W, m.shadow.H, 22, rgb(205, 216, 233), rgb(205, 216, 233), 1);
  drawRounded(hdc, m.card.X, m.card.Y, m.card.W, m.card.H, 22, colorWhite, rgb(220, 229, 242), 1);
  drawCircle(hdc, m.disc.X, m.disc.Y, 24, rgb(249, 115, 22), rgb(249, 115, 22));
  drawText(hdc, "!", m.bang.X, m.bang.Y, m.bang.W, m.bang.H, fontSection, colorWhite, textCentre);
  constexpr std::string_view question = "Standart sozlamalarga qaytarmoqchimisiz?";
  // The question is drawn on one line when its full width fits the title rectangle; otherwise it
  // wraps in the taller titleTwoLines rectangle.
  if (textLineWidth(hdc, question, fontSection) <= m.title.W) {
    drawText(hdc, question, m.title.X, m.title.Y, m.title.W, m.title.H, fontSection, rgb(33, 56, 96), textLeftEllipsis);
  } else {
    const Rect& t = m.titleTwoLines;
    drawText(hdc, question, t.X, t.Y, t.W, t.H, fontSection, rgb(33, 56, 96), textWrap);
  }
  drawText(hdc,
           "«Umumiy» bo‘limidagi sozlamalar dastlabki holatiga qaytadi. Windows bilan avtomatik ishga tushirish "
           "o‘chiriladi, oxirgi papka va PDF standartlari ham tiklanadi.",
           m.text.X, m.text.Y, m.text.W, m.text.H, fontBody, rgb(91, 111, 145), textWrap);
  drawRounded(hdc, m.strip.X, m.strip.Y, m.strip.W, m.strip.H, 12, rgb(255, 247, 237), rgb(253, 186, 116), 1);
  // Led by a drawn warning sign: the test fonts have no "⚠".
  constexpr std::string_view warning = "Bu amalni tasdiqlagandan keyin eski sozlamalar avtomatik qayta tiklanmaydi.";
  // The warning is compared against the strip width left after the sign; if it fits it stays one
  // line in stripText, otherwise it wraps in stripTextTwoLines.
  const bool warningFits = textLineWidth(hdc, warning, fontSmall) <= signedTextWidth(hdc, fontSmall, m.stripText.W);
  const Rect& w2 = warningFits ? m.stripText : m.stripTextTwoLines;
  drawSignedText(hdc, Sign::Warning, rgb(154, 74, 30), warning, w2.X, w2.Y, w2.W, w2.H, fontSmall, rgb(154, 74, 30),
                 warningFits ? textLeftEllipsis : textWrap);
  const Rect& c = m.cancel;
  drawFlatButton(hdc, c.X, c.Y, c.W, c.H, hoverID == hoverResetCancel, rgb(247, 250, 255), rgb(205, 220, 241),
                 rgb(45, 78, 130), "Bekor qilish");
  const Rect& k = m.confirm;
  drawProfessionalButton(hdc, k.X, k.Y, k.W, k.H, hoverID == hoverResetConfirm, rgb(234, 88, 12), rgb(194, 65, 12),
                         "Ha, tiklash");
}
