// Every page and every PDF tool painted under Wine in each look at the sizes people use,
// checked as a user sees it: the click targets apart and inside the window, every text inside
// its box at its font, texts and controls standing out from what lies under them, and a
// control's hover showing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/utf_win.h"
#include "core/hover.h"
#include "core/shared/assets_win.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/startup_win.h"
#include "paint/frame_win.h"
#include "paint/help.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme.h"
#include "paint/layout.h"
#include "paint/mergegrid.h"
#include "paint/pdfpage.h"
#include "paint/settings_page.h"
#include "pdf/inputs.h"
#include "editor/analysis.h"
#include "editor/model.h"
#include "paint/general.h"
#include "pdf/merge_model.h"
#include "pdf/previews.h"
#include "text/ocr.h"
#include "tests/contrast.h"
#include "tests/rect_checks.h"
#include "tests/screen_capture_win.h"
#include "text/filejob.h"
#include "text/page_state.h"

// Named, so that its names do not meet those of the other files of the unity build.
namespace screen_audit {
namespace {

// The frame as paintedWindow draws it, with what the kit drew.
struct Painted {
  int w, h;
  Picture pic;
  KitTrace trace;
  LayoutSnapshot layout;
  Color at(int x, int y) const {
    const size_t k = (size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))) * 4;
    return rgb(pic.rgba[k], pic.rgba[k + 1], pic.rgba[k + 2]);
  }
};

Painted paint(int w, int h, bool hideTexts, const Rect* only = nullptr) {
  Painted p{w, h, {}, {}, {}};
  clientWidth = w;
  clientHeight = h;
  p.trace.hideTexts = hideTexts;
  kitTrace = &p.trace;
  p.pic = paintedWindow(only);
  kitTrace = nullptr;
  p.layout = captureLayout();
  return p;
}

// Where a text's letters go in its box, measured in its font as DrawText lays it out.
struct Ink {
  Rect r;
  bool fits{true};
  std::string why;
};
Ink inkOf(HDC dc, const KitTrace::Text& t) {
  const std::wstring s = wideText(t.text);
  HGDIOBJ old = SelectObject(dc, t.font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  Ink ink;
  const Rect& b = t.box;
  if (t.format & DT_SINGLELINE) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &sz);
    const int w = std::min<int>(sz.cx, b.W), hh = tm.tmHeight;
    int x = b.X;
    if (t.format & DT_CENTER) x = b.X + (b.W - w) / 2;
    else if (t.format & DT_RIGHT) x = b.X + b.W - w;
    int y = b.Y;
    if (t.format & DT_VCENTER) y = b.Y + (b.H - hh) / 2;
    ink.r = {x, y, w, hh};
    if (sz.cx > b.W) ink = {ink.r, false, "wider than its box: " + std::to_string(sz.cx) + " > " + std::to_string(b.W)};
    else if (tm.tmAscent + tm.tmDescent - tm.tmInternalLeading > b.H)
      ink = {ink.r, false, "taller than its box: " + std::to_string(hh) + " > " + std::to_string(b.H)};
  } else {
    RECT r{0, 0, b.W, 0};
    DrawTextW(dc, s.c_str(), int(s.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int w = std::min<int>(r.right, b.W);
    const int x = (t.format & DT_CENTER) ? b.X + (b.W - w) / 2 : b.X;
    ink.r = {x, b.Y, w, std::min<int>(r.bottom, b.H)};
    if (r.right > b.W) ink = {ink.r, false, "a word wider than its box: " + std::to_string(r.right) + " > " +
                                                std::to_string(b.W)};
    else if (r.bottom > b.H + tm.tmInternalLeading)
      ink = {ink.r, false, "lines below its box: " + std::to_string(r.bottom) + " > " + std::to_string(b.H)};
  }
  SelectObject(dc, old);
  return ink;
}

Rect intersect(const Rect& a, const Rect& b) {
  const int x = std::max(a.X, b.X), y = std::max(a.Y, b.Y);
  const int r = std::min(a.X + a.W, b.X + b.W), d = std::min(a.Y + a.H, b.Y + b.H);
  return r > x && d > y ? Rect{x, y, r - x, d - y} : Rect{};
}

std::string str(const Rect& r) {
  return "{" + std::to_string(r.X) + "," + std::to_string(r.Y) + "," + std::to_string(r.W) + "," +
         std::to_string(r.H) + "}";
}

// The least contrast of the colour against the pixels of r (those that cover at least a tenth
// of it, so that the odd pixel of a neighbour's edge does not count).
double leastContrast(const Painted& p, const Rect& r, Color c) {
  std::map<Color, int> count;
  int n = 0;
  for (int y = r.Y; y < r.Y + r.H; ++y)
    for (int x = r.X; x < r.X + r.W; ++x) {
      ++count[p.at(x, y)];
      ++n;
    }
  double least = 21;
  for (const auto& [colour, k] : count)
    if (k * 10 >= n) least = std::min(least, contrastRatio(colour, c));
  return least;
}

// Every click target of the paint, with a name for the messages.
struct Target {
  Rect r;
  std::string name;
  int id{0};  // the page target's hover id; 0 for the others
  bool cut{false};
};
std::vector<Target> targetsOf(const LayoutSnapshot& s) {
  std::vector<Target> t;
  auto add = [&](const Rect& r, const std::string& name, int id = 0) {
    if (r.W > 0 && r.H > 0) t.push_back({r, name, id});
  };
  if (s.resetModalOpen) {
    add(s.resetConfirm, "reset confirm");
    add(s.resetCancel, "reset cancel");
    return t;
  }
  add(s.navText, "nav text");
  for (const auto& n : sidebarNavEntries(s)) add(n.r, "nav " + std::to_string(n.id));
  for (size_t i = 0; i < s.actions.size(); ++i) add(s.actions[i], "action " + std::to_string(i));
  if (s.page == Page::PDF)
    for (size_t i = 0; i < s.pdfToolTabs.size(); ++i) add(s.pdfToolTabs[i], "tool tab " + std::to_string(i));
  for (const auto& p : s.pageTargets) {
    Rect r = p.r;
    // Only the part of a help item in the viewport takes clicks; one cut by its edge has no edge
    // of its own there to see.
    if (s.page == Page::Help) r = intersect(r, s.helpViewport);
    if (r.W > 0 && r.H > 0) t.push_back({r, "target " + std::to_string(p.id), p.id, !(r == p.r)});
  }
  return t;
}

struct Screen {
  std::string name;
  std::function<void()> set;
  bool hover{false};  // one of each page's layouts, for the hover check
};

// A PDF whose page pictures could not be made, as the merge grid and the editor show it.
constexpr const char* brokenPDF = "C:\\Hujjatlar\\Buzilgan hujjat nusxasi.pdf";
void failPreviews() {
  PreviewEnv& env = previewEnv();
  const PreviewEnv saved = env;
  env.renderLocal = [](const std::string&, const std::string&, int) -> Status { return fail("PowerShell topilmadi"); };
  env.renderILove = [](const std::string&, int, const std::string&) -> Result<std::map<int, PreviewBitmap>> {
    return fail("Bu xizmat dasturning ushbu versiyasida sozlanmagan.");
  };
  renderPDFPreviews(brokenPDF, 2);
  env = saved;
}

std::vector<Screen> screens() {
  std::vector<Screen> v;
  auto page = [](Page p) {
    return [p] { currentPage = p; };
  };
  auto pdf = [](PDFTool tool, std::function<void()> more = {}) {
    return [tool, more] {
      currentPage = Page::PDF;
      pdfTool = tool;
      if (more) more();
    };
  };
  v.push_back({"home", page(Page::Home)});
  v.push_back({"home-file", [] {
                 currentPage = Page::Home;
                 selectedFile = "C:\\Hujjatlar\\Yillik hisobot 2025.docx";
               }});
  v.push_back({"home-file-long", [] {
                 currentPage = Page::Home;
                 selectedFile = "C:\\Users\\Foydalanuvchi\\Documents\\Hisobotlar\\2025-yil\\Choraklik "
                                "hisobotlar va rejalar\\Yillik moliyaviy hisobot va byudjet rejasi 2025.docx";
               }});
  for (const PDFTool tool : {PDFTool::Images, PDFTool::Office, PDFTool::Merge, PDFTool::Compress, PDFTool::Convert,
                             PDFTool::Edit, PDFTool::OCR})
    v.push_back({"pdf-" + std::string(codeOf(tool)), pdf(tool)});
  v.push_back({"pdf-images-separate", pdf(PDFTool::Images, [] { imagePDFMode = PDFMode::Separate; })});
  v.push_back({"pdf-office-separate", pdf(PDFTool::Office, [] { officePDFMode = PDFMode::Separate; })});
  for (const Compression c : {Compression::Low, Compression::Extreme})
    v.push_back({"pdf-compress-" + std::string(codeOf(c)), pdf(PDFTool::Compress, [c] { compressionLevel = c; })});
  for (const ConvertTarget t : {ConvertTarget::Word, ConvertTarget::PowerPoint, ConvertTarget::Excel})
    v.push_back({"pdf-convert-" + std::string(codeOf(t)), pdf(PDFTool::Convert, [t] { pdfConvertTarget = t; })});
  v.push_back({"pdf-merge-files", pdf(PDFTool::Merge, [] { mergeView = "files"; })});
  v.push_back({"pdf-merge-failed", pdf(PDFTool::Merge, [] {
                 mergeFiles = {{brokenPDF, "Buzilgan hujjat nusxasi.pdf", 1, 2}};
                 mergePages = {{1, brokenPDF, "Buzilgan hujjat nusxasi.pdf", 1},
                               {1, brokenPDF, "Buzilgan hujjat nusxasi.pdf", 2}};
               })});
  v.push_back({"pdf-edit-failed", pdf(PDFTool::Edit, [] {
                 editorPath = brokenPDF;
                 editorPage = 1;
                 editorPageCount = 2;
                 {
                   std::unique_lock lock(editorMu);
                   editorPageOutcomes[editorAnalysisKey(brokenPDF, 1)] = {
                       true, "PowerShell topilmadi - Windows PowerShell o‘rnatilmagan yoki ishga tushmadi",
                       "Brauzer topilmadi - Microsoft Edge yoki Google Chrome o‘rnatilmagan"};
                 }
                 // As the editor reports it once a page lacks its picture.
                 pdfStatus = editorMissingPictureText();
                 pdfStatusKind = StatusKind::Error;
               })});
  v.push_back({"pdf-ocr-files", pdf(PDFTool::OCR, [] {
                 ocrFiles = {"C:\\Hujjatlar\\Skaner 1.pdf", "C:\\Hujjatlar\\Skaner 2.pdf"};
                 ocrStatus = "Bu xizmat dasturning ushbu versiyasida sozlanmagan.";
                 ocrProgress = 5;
               })});
  for (const char* mode : {"translate", "spell", "grammar"})
    v.push_back({std::string("text-") + mode, [mode] {
                   currentPage = Page::Text;
                   textMode = mode;
                 }});
  for (int tab = 0; tab < 5; ++tab)
    v.push_back({"settings-" + std::to_string(tab), [tab] {
                   currentPage = Page::Settings;
                   settingsTab = tab;
                 }});
  v.push_back({"settings-0-end", [] {
                 currentPage = Page::Settings;
                 settingsScroll = 100000;  // the painter clamps it to the end
               }});
  v.push_back({"settings-reset", [] {
                 currentPage = Page::Settings;
                 resetModalOpen = true;
               }});
  v.push_back({"video", page(Page::Video)});
  v.push_back({"help", page(Page::Help)});
  v.push_back({"help-open", [] {
                 currentPage = Page::Help;
                 helpOpen = {};
                 helpOpen[0] = helpOpen[3] = true;
               }});
  v.push_back({"about", page(Page::About)});
  for (Screen& s : v)
    for (const char* h : {"home", "home-file", "pdf-images", "pdf-office", "pdf-merge", "pdf-compress", "pdf-convert",
                          "pdf-edit", "pdf-ocr", "pdf-merge-files", "pdf-ocr-files", "text-translate", "settings-0",
                          "settings-1", "settings-2", "settings-3", "settings-4", "video", "help", "about"})
      if (s.name == h) s.hover = true;
  return v;
}

// The state every screen starts from: nothing runs, a few files in each list.
void baseState() {
  pdfBusy = converting = ocrBusy = false;
  pdfStep = pdfProgress = 0;
  mousePos = {-1, -1};
  hoverID = 0;
  resetModalOpen = false;
  settingsTab = 0;
  settingsScroll = 0;
  helpOpen = {};
  helpScroll = 0;
  selectedFile.clear();
  imagePDFMode = officePDFMode = PDFMode::Combined;
  compressionLevel = Compression::Recommended;
  pdfConvertTarget = ConvertTarget::JPG;
  imageFiles = {"C:\\Rasmlar\\pasport.jpg", "C:\\Rasmlar\\diplom.png"};
  officeFiles = {"C:\\Hujjatlar\\Yillik hisobot.docx", "C:\\Hujjatlar\\Byudjet.xlsx"};
  compressFiles = convertFiles = {"C:\\Hujjatlar\\Shartnoma.pdf", "C:\\Hujjatlar\\Katalog.pdf"};
  mergeFiles = {{"C:\\Hujjatlar\\Shartnoma.pdf", "Shartnoma.pdf", 1, 2},
                {"C:\\Hujjatlar\\Katalog.pdf", "Katalog.pdf", 2, 1}};
  mergePages = {{1, "C:\\Hujjatlar\\Shartnoma.pdf", "Shartnoma.pdf", 1},
                {1, "C:\\Hujjatlar\\Shartnoma.pdf", "Shartnoma.pdf", 2},
                {2, "C:\\Hujjatlar\\Katalog.pdf", "Katalog.pdf", 1}};
  mergeView = "pages";
  mergeScroll = 0;
  mergeSelectedPage = mergeSelectedFile = -1;
  editorPath.clear();
  editorSelectedBlock = editorHoverBlock = -1;
  editorOps.clear();
  editorResult.clear();
  editorZoom = 1.0;
  editorPanX = editorPanY = 0;
  ocrFiles.clear();
  ocrText.clear();
  ocrStatus.clear();
  ocrProgress = 0;
  pdfStatus.clear();  // each screen's tool words it (show below), unless the screen does
  pdfStatusKind = StatusKind::Normal;
}

// The screen set up from the base state, its PDF status the one its tool's tab gives.
void show(const Screen& s) {
  baseState();
  s.set();
  if (pdfStatus.empty()) showPDFToolStatus();
}

struct Size {
  int w, h;
};
constexpr Size sizes[] = {{1034, 661}, {1366, 768}, {1920, 1080}};
constexpr const char* looks[] = {"Blue", "Light", "Dark"};

void setLook(const char* look) {
  themeChoice = look;
  darkTheme = std::string(look) == "Dark";
}

class Screens : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fontSidebar) {
      loadEmbeddedAssets();
      createFonts();
    }
    failPreviews();
  }
  void TearDown() override {
    baseState();
    imageFiles.clear();
    officeFiles.clear();
    compressFiles.clear();
    convertFiles.clear();
    mergeFiles.clear();
    mergePages.clear();
    currentPage = Page::Home;
    pdfTool = PDFTool::Images;
    pdfStatus = "Rasm fayllarini tanlang.";  // the program's first status
    textMode = "translate";
    setLook("Blue");
  }
};

// What one paint shows, as figures that can be set against the same paint in the blue look.
struct Figures {
  std::vector<std::string> faults;
  std::vector<std::string> texts;   // as drawn, to match the looks' entries
  std::vector<double> textContrast;  // 21 for a text not seen (hidden, empty, scrolled away)
  std::vector<Target> controls;
  std::vector<double> controlContrast;
  std::vector<bool> controlApart;  // stands out by its hue
};

// Whether something drawn after `order` covers r wholly (the reset dialog over the page).
bool covered(const KitTrace& trace, int order, const Rect& r) {
  for (const auto& s : trace.shapes)
    if (s.order > order && s.kind != KitTrace::ShapeKind::Circle && inside(s.r, r)) return true;
  return false;
}
bool covered(const KitTrace& trace, const KitTrace::Shape& s) { return covered(trace, s.order, s.r); }

// A text too long for its box may end in "…" where the window is small, and a file's name or
// path (the user's, of any length) at every size: on one line with an ellipsis, or wrapped
// with the last whole line ending in one (DT_EDITCONTROL draws no partly seen line).
bool shortened(const KitTrace::Text& t) {
  const bool ellipsis = t.format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  return ellipsis && ((t.format & DT_SINGLELINE) || (t.format & DT_EDITCONTROL));
}
bool userContent(const std::string& text) {
  for (const char* part : {"\\", ".pdf", ".docx", ".xlsx", ".jpg", ".png"})
    if (text.find(part) != std::string::npos) return true;
  return false;
}

Figures figuresOf(HDC dc, const Painted& shown, const Painted& under, bool roomy) {
  Figures f;
  const Rect window{0, 0, shown.w, shown.h};
  f.controls = targetsOf(shown.layout);
  const std::vector<Target>& ts = f.controls;
  // A button wholly inside a larger zone (the home file zone's clear button) is apart from it
  // when a click on the button reaches the button.
  auto nestedApart = [&](const Target& outer, const Target& in) {
    return inside(outer.r, in.r) && !(outer.r == in.r) && in.id != 0 &&
           hoverAt(shown.layout, in.r.X + in.r.W / 2, in.r.Y + in.r.H / 2) == in.id;
  };
  for (size_t i = 0; i < ts.size(); ++i) {
    if (!inside(window, ts[i].r)) f.faults.push_back("target " + ts[i].name + " " + str(ts[i].r) + " outside the window");
    for (size_t j = i + 1; j < ts.size(); ++j)
      // The same target twice (one rectangle on two routes, or a zone around its own button) is
      // one control.
      if (overlap(ts[i].r, ts[j].r) && !(ts[i].r == ts[j].r) &&
          !(ts[i].id != 0 && ts[i].id == ts[j].id && (inside(ts[i].r, ts[j].r) || inside(ts[j].r, ts[i].r))) &&
          !nestedApart(ts[i], ts[j]) && !nestedApart(ts[j], ts[i]))
        f.faults.push_back("targets " + ts[i].name + " " + str(ts[i].r) + " and " + ts[j].name + " " + str(ts[j].r) +
                           " overlap");
  }
  const auto& texts = under.trace.texts;
  std::vector<Rect> inks(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto& t = texts[i];
    f.texts.push_back(t.text);
    f.textContrast.push_back(21);
    if (t.text.find_first_not_of(" \n") == std::string::npos) continue;
    const Ink ink = inkOf(dc, t);
    const Rect seen = intersect(intersect(ink.r, t.box), t.clip);
    if (seen.W <= 0 || !inside(t.clip, t.box)) continue;  // scrolled out of its viewport, or partly
    if (covered(under.trace, t.order, seen)) continue;
    inks[i] = seen;
    const std::string q = "text \"" + t.text + "\" " + str(t.box);
    if (!ink.fits && !(shortened(t) && (!roomy || userContent(t.text)))) f.faults.push_back(q + ": " + ink.why);
    for (const auto& s : under.trace.shapes) {
      if (s.kind == KitTrace::ShapeKind::Circle && overlap(s.r, seen) && !inside(s.r, seen) && !covered(under.trace, s))
        f.faults.push_back(q + " runs into a circle at " + str(s.r));
      // A shape drawn later over part of the text (a badge on a card) hides its end.
      if (s.kind != KitTrace::ShapeKind::Circle && s.order > t.order && overlap(s.r, seen) && !inside(s.r, seen))
        f.faults.push_back(q + " runs under a shape at " + str(s.r));
    }
    // A text lies in a control or beside it, never partly over one.
    for (const Target& c : ts)
      if (overlap(c.r, seen) && !inside(c.r, seen))
        f.faults.push_back(q + " runs over " + c.name + " " + str(c.r));
    f.textContrast.back() = leastContrast(under, seen, t.colour);
  }
  for (size_t i = 0; i < inks.size(); ++i)
    for (size_t j = i + 1; j < inks.size(); ++j)
      if (overlap(inks[i], inks[j]))
        f.faults.push_back("texts \"" + texts[i].text + "\" and \"" + texts[j].text + "\" overlap");
  // A control: its edge (the target's outermost pixels) and its fill (four in) against what
  // lies just outside, at the middle of each side; the clearest side counts.
  for (const Target& t : ts) {
    const Rect& r = t.r;
    if (t.cut) {
      f.controlContrast.push_back(21);
      f.controlApart.push_back(true);
      continue;
    }
    const int cx = r.X + r.W / 2, cy = r.Y + r.H / 2;
    struct Probe {
      int ox, oy, ex, ey, fx, fy;
    };
    double best = 1;
    int apart = 0;
    for (const Probe& q : {Probe{cx, r.Y - 3, cx, r.Y, cx, r.Y + 4},
                           Probe{cx, r.Y + r.H + 2, cx, r.Y + r.H - 1, cx, r.Y + r.H - 5},
                           Probe{r.X - 3, cy, r.X, cy, r.X + 4, cy},
                           Probe{r.X + r.W + 2, cy, r.X + r.W - 1, cy, r.X + r.W - 5, cy}}) {
      const Color o = under.at(q.ox, q.oy);
      const Color e = under.at(q.ex, q.ey), i = under.at(q.fx, q.fy);
      best = std::max({best, contrastRatio(o, e), contrastRatio(o, i)});
      apart = std::max({apart, channelDistance(o, e), channelDistance(o, i)});
    }
    f.controlContrast.push_back(best);
    f.controlApart.push_back(apart >= hueApart);
  }
  return f;
}

std::string at(const Screen& s, Size z, const char* look) {
  return s.name + " " + std::to_string(z.w) + "x" + std::to_string(z.h) + " " + look;
}

TEST_F(Screens, EveryPageInEveryLookAtTheSizesPeopleUse) {
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Size z : sizes)
    for (const Screen& s : screens()) {
      Figures blue;
      for (const char* look : looks) {
        setLook(look);
        show(s);
        const Painted shown = paint(z.w, z.h, false);
        const Painted under = paint(z.w, z.h, true);
        const std::string where = at(s, z, look);
        const Figures f = figuresOf(dc, shown, under, z.w >= 1920);
        // DOKVELA_AUDIT_SHOTS=1 writes each screen to screenshots/ as well (about a gigabyte).
        if (std::getenv("DOKVELA_AUDIT_SHOTS")) writeScreenshot("audit-" + s.name + "-" + std::to_string(z.w) + "-" + look, shown.pic);
        if (std::string(look) == "Blue") blue = f;
        for (const auto& m : f.faults) ADD_FAILURE() << where << ": " << m;
        if (f.texts != blue.texts || f.controls.size() != blue.controls.size()) {
          ADD_FAILURE() << where << ": not the texts or controls of the blue look";
          continue;
        }
        for (size_t i = 0; i < f.texts.size(); ++i)
          EXPECT_GE(f.textContrast[i], leastText(blue.textContrast[i]))
              << where << ": text \"" << f.texts[i] << "\" (blue " << blue.textContrast[i] << ")";
        for (size_t i = 0; i < f.controls.size(); ++i) {
          if (f.controlApart[i]) continue;
          EXPECT_GE(f.controlContrast[i], leastControl(blue.controlContrast[i]))
              << where << ": control " << f.controls[i].name << " " << str(f.controls[i].r) << " (blue "
              << blue.controlContrast[i] << ")";
        }
      }
    }
  DeleteDC(dc);
}

// The home page names the accepted types and the size limit in the normal layout only.
TEST_F(Screens, HomeNamesTypesAndLimitInTheNormalLayout) {
  for (const Size z : sizes) {
    baseState();
    currentPage = Page::Home;
    const Painted p = paint(z.w, z.h, false);
    const auto& t = p.trace.texts;
    const bool named = std::any_of(t.begin(), t.end(), [](const KitTrace::Text& x) {
      return x.text.find("50 MB gacha") != std::string::npos;
    });
    EXPECT_EQ(named, !compactUI(z.w, z.h)) << z.w << "x" << z.h;
  }
}

// Whether the pixels of r differ between two paints.
bool changed(const Painted& a, const Painted& b, const Rect& r) {
  for (int y = r.Y; y < r.Y + r.H; ++y)
    for (int x = r.X; x < r.X + r.W; ++x)
      if (!(a.at(x, y) == b.at(x, y))) return true;
  return false;
}

// A control that shows the mouse over it in the blue look shows it in the others too.
TEST_F(Screens, HoverShowsInEveryLook) {
  const Size z{1366, 768};
  for (const Screen& s : screens()) {
    if (!s.hover) continue;
    std::vector<bool> blueShows;
    for (const char* look : looks) {
      setLook(look);
      show(s);
      const Painted still = paint(z.w, z.h, false);
      const std::vector<Target> ts = targetsOf(still.layout);
      size_t k = 0;
      const bool blue = std::string(look) == "Blue";
      for (const Target& t : ts) {
        if (t.cut) continue;
        // In the other looks only a control that shows the mouse in the blue one is painted hot.
        if (!blue && !(k < blueShows.size() && blueShows[k])) {
          ++k;
          continue;
        }
        const int x = t.r.X + t.r.W / 2, y = t.r.Y + t.r.H / 2;
        mousePos = {x, y};
        hoverID = hoverAt(still.layout, x, y);
        const Painted hot = paint(z.w, z.h, false, &t.r);  // only its pixels are compared
        mousePos = {-1, -1};
        hoverID = 0;
        const bool shows = changed(still, hot, t.r);
        if (blue) {
          blueShows.push_back(shows);
        } else if (!shows) {
          ADD_FAILURE() << at(s, z, look) << ": " << t.name << " " << str(t.r) << " does not show the mouse over it";
        }
        ++k;
      }
      if (!blue) {
        EXPECT_EQ(k, blueShows.size()) << at(s, z, look);
      }
    }
  }
}

}  // namespace
}  // namespace screen_audit
