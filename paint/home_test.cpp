#include "paint/home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/settings_test_env.h"
#include "core/base/utf.h"
#include "core/shared/window_state.h"
#include "paint/kit/kit_looks.h"
#include "paint/layout.h"
#include "core/base/work.h"
#include "tests/fake_window.h"
#include "text/filejob.h"
#include "tests/rect_checks.h"

namespace {

TEST(HomeLayout, Split) {
  struct Case {
    int w;
    bool compact;
    int left, panelX, panelW;
  };
  for (const Case& c : {Case{1000, false, 604, 620, 380}, Case{700, false, 304, 320, 380},
                        Case{1400, false, 896, 912, 488}, Case{900, true, 558, 568, 332}}) {
    HomeSplit s = homeSplit(0, 0, c.w, 600, c.compact);
    EXPECT_EQ(s.left.W, c.left) << c.w;
    EXPECT_EQ(s.panel.X, c.panelX) << c.w;
    EXPECT_EQ(s.panel.W, c.panelW) << c.w;
  }
}

TEST(HomeLayout, LeftBlock) {
  HomeLeftLayout n = homeLeftLayout(100, 50, 604, 700, false, true);
  EXPECT_EQ(n.dirLatToCyr, (Rect{120, 132, 275, 96}));
  EXPECT_EQ(n.dirCyrToLat, (Rect{409, 132, 275, 96}));
  EXPECT_EQ(n.tiles[0], (Rect{120, 314, 132, 96}));
  EXPECT_EQ(n.tiles[3], (Rect{120 + 3 * 144, 314, 132, 96}));
  EXPECT_EQ(n.zone, (Rect{120, 496, 564, 130}));
  EXPECT_EQ(n.choose, (Rect{398, 537, 150, 48}));
  EXPECT_EQ(n.clear, (Rect{558, 537, 108, 48}));
  EXPECT_EQ(n.selectedCard, (Rect{120, 636, 564, 56}));
  // Room below the zone: 65 pixels is not enough for the file card; without a file there is none.
  EXPECT_EQ(homeLeftLayout(0, 0, 604, 576 + 65, false, true).selectedCard, Rect{});
  EXPECT_EQ(homeLeftLayout(0, 0, 604, 576 + 66, false, true).selectedCard.H, 56);
  EXPECT_EQ(homeLeftLayout(0, 0, 604, 900, false, false).selectedCard, Rect{});

  HomeLeftLayout c = homeLeftLayout(0, 0, 500, 600, true, true);
  EXPECT_EQ(c.dirLatToCyr, (Rect{14, 68, 231, 76}));
  EXPECT_EQ(c.dirCyrToLat, (Rect{255, 68, 231, 76}));
  EXPECT_EQ(c.tiles[1], (Rect{14 + 120, 206, 112, 76}));
  EXPECT_EQ(c.zone, (Rect{14, 344, 472, 100}));
  EXPECT_EQ(c.choose, (Rect{234, 374, 132, 40}));
  EXPECT_EQ(c.clear, (Rect{376, 374, 92, 40}));
  EXPECT_EQ(c.selectedCard.Y, 454);
}

// The left block of the home page in a window of frame geometry g.
HomeLeftLayout homeLeftAt(const FrameGeometry& g) {
  const HomeSplit s = homeSplit(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact);
  return homeLeftLayout(s.left.X, s.left.Y, s.left.W, s.left.H, g.compact, false);
}

// The format tiles' titles are never cut: on a tile too narrow for the widest title beside the
// icon (the least window) they stack below it; where it fits (a common screen) they stay beside.
TEST(HomeLayout, FormatTileFitsItsWidestTitle) {
  const int powerPointW = 74;  // "PowerPoint" as measured in the tile title's font
  struct Case {
    int w, h;
    bool stacked;
  };
  for (const Case& c : {Case{1040, 690, true}, Case{1366, 768, false}, Case{1920, 1080, false}}) {
    const FrameGeometry g = frameGeometry(c.w, c.h);
    const HomeLeftLayout l = homeLeftAt(g);
    for (const Rect& tile : l.tiles) {
      const FormatTileLayout t = formatTileLayout(tile, g.compact, powerPointW);
      EXPECT_EQ(t.stacked, c.stacked) << c.w;
      EXPECT_GE(t.title.W, powerPointW) << c.w;
      EXPECT_GE(t.title.H, 19) << c.w;  // one line of the title font
      EXPECT_GE(t.subtitle.H, 17) << c.w;
      for (const Rect& r : {t.icon, t.title, t.subtitle}) EXPECT_TRUE(inside(tile, r)) << c.w;
      EXPECT_FALSE(overlap(t.icon, t.title)) << c.w;
      EXPECT_FALSE(overlap(t.icon, t.subtitle)) << c.w;
      EXPECT_FALSE(overlap(t.title, t.subtitle)) << c.w;
    }
  }
  // Beside the icon the tile keeps its former look.
  const FormatTileLayout wide = formatTileLayout({0, 0, 132, 96}, false, 60);
  EXPECT_EQ(wide.icon, (Rect{13, 31, 34, 34}));
  EXPECT_EQ(wide.title, (Rect{60, 16, 64, 22}));
  EXPECT_EQ(wide.subtitle, (Rect{60, 42, 64, 18}));
}

// The direction cards' titles ("Lotinchadan Kirillchaga") are not cut: where they do not fit
// beside the icon (the least window) they wrap onto two lines, each word on a line of its own
// clear of the icon and of the selection circle; on a common screen they stay on one line.
TEST(HomeLayout, DirectionCardFitsItsTitle) {
  const int titleW = 186, wordW = 100, lineH = 22;  // as measured in the card title's font
  struct Case {
    int w, h;
    bool wrap;
  };
  for (const Case& c : {Case{1040, 690, true}, Case{1034, 661, true}, Case{1920, 1080, false}}) {
    const FrameGeometry g = frameGeometry(c.w, c.h);
    const HomeLeftLayout l = homeLeftAt(g);
    for (const Rect& card : {l.dirLatToCyr, l.dirCyrToLat}) {
      const DirectionCardParts p = directionCardParts(card.X, card.Y, card.W, card.H, g.compact, titleW);
      EXPECT_EQ(p.wrap, c.wrap) << c.w;
      EXPECT_GE(p.title.W, c.wrap ? wordW : titleW) << c.w;
      if (c.wrap) {
        EXPECT_GE(p.title.H, 2 * lineH) << c.w;
      }
      EXPECT_TRUE(inside(card, p.title)) << c.w;
      EXPECT_TRUE(inside(card, p.icon)) << c.w;
      EXPECT_FALSE(overlap(p.icon, p.title)) << c.w;
      EXPECT_LE(p.title.X + p.title.W, card.X + card.W - 25) << c.w;  // the selection circle
    }
  }
}

// The drop zone keeps a column wide enough for its words ("Faylni bu yerga" on a line) left of
// its buttons: at the least window the buttons stack inside the zone, elsewhere they stay side
// by side. Either way the buttons lie inside the zone, apart.
TEST(HomeLayout, DropZoneWordsBesideItsButtons) {
  const int wordsW = 110;  // the widest of the first line's halves, as measured
  struct Case {
    int w, h;
    bool stacked;
  };
  for (const Case& c : {Case{1040, 690, true}, Case{1366, 768, false}, Case{1920, 1080, false}}) {
    const FrameGeometry g = frameGeometry(c.w, c.h);
    const HomeLeftLayout l = homeLeftAt(g);
    EXPECT_EQ(l.choose.X == l.clear.X, c.stacked) << c.w;
    EXPECT_GE(homeZoneTextWidth(l.zone, l.choose, g.compact), wordsW) << c.w;
    EXPECT_TRUE(inside(l.zone, l.choose)) << c.w;
    EXPECT_TRUE(inside(l.zone, l.clear)) << c.w;
    EXPECT_FALSE(overlap(l.choose, l.clear)) << c.w;
    const int textRight = l.zone.X + (g.compact ? 78 : 94) + homeZoneTextWidth(l.zone, l.choose, g.compact);
    EXPECT_LE(textRight, l.choose.X) << c.w;
  }
}

// The file card's name and path end left of its extension badge, at every card width.
TEST(HomeLayout, SelectedFileCardTextsEndBeforeTheBadge) {
  for (const int w : {300, 472, 564, 900}) {
    const Rect card{14, 454, w, 56};
    const SelectedFileCardParts p = selectedFileCardParts(card);
    EXPECT_EQ(p.badge, (Rect{14 + w - 112, 468, 90, 30})) << w;
    for (const Rect& t : {p.name, p.path}) {
      EXPECT_FALSE(overlap(t, p.badge)) << w;
      EXPECT_GE(t.W, 100) << w;
      EXPECT_TRUE(inside(card, t)) << w;
    }
  }
}

TEST(HomeLayout, PanelAndTimeline) {
  HomePanelLayout p = homePanelLayout(0, 0, 380, 500, false);
  EXPECT_EQ(p.timeline, (Rect{20, 82, 340, 230}));
  EXPECT_EQ(timelineLayout(20, 82, 340, 230, 0).stepH, 58);
  EXPECT_EQ(p.statusBox, (Rect{20, 324, 340, 82}));
  EXPECT_EQ(p.convert, (Rect{20, 418, 340, 54}));

  HomePanelLayout tall = homePanelLayout(0, 0, 380, 900, false);
  EXPECT_EQ(tall.timeline.H, 356);
  TimelineLayout t = timelineLayout(20, 82, 340, 356, 66);
  EXPECT_EQ(t.stepH, 92);
  EXPECT_EQ(t.track, (Rect{34, 98, 256, 12}));
  EXPECT_EQ(t.barW, 256 * 66 / 100);
  EXPECT_EQ(t.steps[1], (Rect{34, 82 + 92 + 52, 312, 92}));
  EXPECT_EQ(t.steps[2].Y, 82 + 2 * 92 + 62);
  EXPECT_EQ(timelineLayout(0, 0, 340, 356, 0).barW, 0);
  EXPECT_EQ(homePanelLayout(0, 0, 320, 700, true).timeline.H, 286);
}

TEST(HomeLooks, StepsDuringAndAfterAConversion) {
  const Color a = homeDirectionAccent(Direction::LatToCyr);
  EXPECT_EQ(a, rgb(13, 148, 136));
  EXPECT_EQ(homeDirectionAccent(Direction::CyrToLat), rgb(124, 58, 237));
  StepLook s1 = processStepLook(1, 2, true, a, 92), s2 = processStepLook(2, 2, true, a, 92),
           s3 = processStepLook(3, 2, true, a, 92);
  EXPECT_EQ(s1.state, "Kutilmoqda");
  EXPECT_EQ(s2.state, "Transliteratsiya");
  EXPECT_EQ(s3.state, "Kutilmoqda");
  EXPECT_EQ(s1.fill, blendColor(a, colorWhite, 0.93));
  EXPECT_EQ(s1.border, blendColor(a, colorWhite, 0.42));
  EXPECT_EQ(s2.border, a);
  EXPECT_EQ(s3.fill, colorWhite);
  EXPECT_EQ(s3.title, rgb(73, 94, 123));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(processStepLook(k, 3, false, a, 92).state, "Bajarildi");
  EXPECT_EQ(processStepLook(1, 1, true, a, 60).state, "Serverga yuborish");
  EXPECT_EQ(processStepLook(3, 3, true, a, 60).state, "Saqlashga tayyor");
  EXPECT_EQ(processStepLook(1, 0, false, a, 60).iconBox, 38);
  EXPECT_EQ(processStepLook(1, 0, false, a, 60).titleX, 64);
  EXPECT_EQ(processStepLook(1, 0, false, a, 76).titleX, 72);
}

TEST(HomeLooks, ButtonsTilesAndLines) {
  const Color a = homeDirectionAccent(Direction::CyrToLat);
  EXPECT_EQ(convertButtonLook(a, false, false, false).label, "Tarjima qilish");
  EXPECT_EQ(convertButtonLook(a, true, false, true).label, "Natijani saqlash");
  EXPECT_EQ(convertButtonLook(a, true, false, true).colour, darkenColor(a, 0.18));
  ConvertLook busy = convertButtonLook(a, true, true, false);
  EXPECT_EQ(busy.label, "Tarjima qilinmoqda...");
  EXPECT_EQ(busy.colour, blendColor(a, colorWhite, 0.22));
  EXPECT_TRUE(busy.spinner);
  EXPECT_EQ(clearButtonLook(false, true).colour, rgb(235, 180, 180));
  EXPECT_EQ(clearButtonLook(true, true).colour, rgb(188, 34, 34));
  EXPECT_EQ(formatTileLook(rgb(1, 2, 3), true, true).border, rgb(1, 2, 3));
  EXPECT_EQ(formatTileLook(rgb(1, 2, 3), false, false).border, rgb(218, 229, 243));

  auto lines = fileZoneLines("C:\\Hujjatlar\\HISOBOT.DOCX", "12 KB");
  EXPECT_EQ(lines[0], "HISOBOT.DOCX");
  EXPECT_EQ(lines[1], "DOCX  •  12 KB");
  EXPECT_EQ(lines[2], "C:\\Hujjatlar\\HISOBOT.DOCX");
  EXPECT_EQ(formatAccent(lowerExtension("HISOBOT.DOCX")), rgb(45, 101, 202));
  EXPECT_EQ(fileZoneLines("C:\\a.b\\README", "1 B")[1], "  •  1 B");
  EXPECT_EQ(badgeText("C:\\a.b\\README"), "");
  EXPECT_EQ(fileZoneLines("", "")[2], "DOCX, XLSX, PPTX, TXT  •  50 MB gacha");
}

class HomeClicks : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    homeLeftLayoutInto(homeLeftLayout(0, 0, 604, 700, false, true));
    homeConvertRect = {700, 500, 300, 54};
    selectedFile.clear();
    readyResult.clear();
    direction = Direction::LatToCyr;
    converting = pdfBusy = false;
    textStep = 3;
    textProgress = 100;
  }
  void TearDown() override {
    if (workState) finishWork();
    SettingsFolderTest::TearDown();
  }
  static void homeLeftLayoutInto(const HomeLeftLayout& l) {
    homeDirLatToCyrRect = l.dirLatToCyr;
    homeDirCyrToLatRect = l.dirCyrToLat;
    homeFormatTileRects = l.tiles;
    homeFileZoneRect = l.zone;
    homeChooseFileRect = l.choose;
    homeClearFileRect = l.clear;
  }
  static Point centre(const Rect& r) { return {r.X + r.W / 2, r.Y + r.H / 2}; }
  bool click(const Rect& r) { return homeClickAt(centre(r).X, centre(r).Y); }
  DialogSeam seam() {
    DialogSeam s;
    s.messageBox = [](const MessageBoxRequest&) { return 1; };
    s.fileDialog = [this](const FileDialogRequest& r) {
      filters.push_back(fromUTF16(r.filter.substr(0, r.filter.find(u'\0'))));
      return FileDialogReply{!answer.empty(), toUTF16(answer)};
    };
    return s;
  }
  TempDir files;
  std::string answer;
  std::vector<std::string> filters;
  FakeWindow window;  // the conversion waits in window.background
};

TEST_F(HomeClicks, HoverOrder) {
  auto ids = [](bool hasFile, Point p) {
    for (const auto& t : homeHoverTargets(hasFile))
      if (t.r.contains(p.X, p.Y)) return t.id;
    return 0;
  };
  EXPECT_EQ(ids(true, centre(homeClearFileRect)), hoverHomeClearFile);
  EXPECT_EQ(ids(false, centre(homeClearFileRect)), hoverHomeChooseFile) << "the grey clear button lights the zone";
  EXPECT_EQ(ids(false, centre(homeChooseFileRect)), hoverHomeChooseFile);
  EXPECT_EQ(ids(false, {homeFileZoneRect.X + 2, homeFileZoneRect.Y + 2}), hoverHomeChooseFile);
  EXPECT_EQ(ids(false, centre(homeDirCyrToLatRect)), hoverHomeDirCyrToLat);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ids(false, centre(homeFormatTileRects[size_t(k)])), 30 + k);
  EXPECT_EQ(ids(false, centre(homeConvertRect)), hoverHomeConvert);
  EXPECT_EQ(ids(false, {5, 5}), 0);
}

TEST_F(HomeClicks, ChooseClearDirectionAndConvert) {
  ScopedDialogSeam s(seam());
  EXPECT_TRUE(click(homeClearFileRect)) << "consumed without a file";
  EXPECT_TRUE(filters.empty());

  std::string doc = files.file("a.docx");
  ASSERT_TRUE(writeFile(doc, "x"));
  answer = doc;
  EXPECT_TRUE(click(homeFormatTileRects[1]));
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(selectedFile, doc);

  readyResult = "bytes";
  EXPECT_TRUE(click(homeDirCyrToLatRect));
  EXPECT_EQ(direction, Direction::CyrToLat);
  EXPECT_TRUE(readyResult.empty());
  EXPECT_EQ(homeStatus, "Yo‘nalish tanlandi: Kirillchadan Lotinchaga.");
  EXPECT_EQ(textStep, 0) << "validateAndSetFile reset the steps";
  textStep = 3;
  EXPECT_TRUE(click(homeDirLatToCyrRect));
  EXPECT_EQ(homeStatus, "Yo‘nalish tanlandi: Lotinchadan Kirillchaga.");
  EXPECT_EQ(textStep, 3) << "direction cards keep the steps";

  EXPECT_TRUE(click(homeConvertRect));
  EXPECT_EQ(window.background.size(), 1u);
  EXPECT_TRUE(converting);
  finishWork();
  converting = false;

  EXPECT_TRUE(click(homeClearFileRect));
  EXPECT_TRUE(selectedFile.empty());
  answer.clear();
  EXPECT_TRUE(click(homeChooseFileRect));
  EXPECT_EQ(filters.size(), 2u);
  EXPECT_TRUE(selectedFile.empty());
  EXPECT_FALSE(homeClickAt(2, 2));
}

// After an empty bosh.txt, a file over 50 MB is refused: bosh.txt stays chosen, and the status
// box names the refused file beside the refusal, never bosh.txt; the next status speaks of
// bosh.txt again. Without a chosen file the refusal is named as well.
TEST_F(HomeClicks, ARefusedFileIsNamedApartFromTheChosenOne) {
  ScopedDialogSeam s(seam());
  const std::string small = files.file("bosh.txt"), big = files.file("katta.txt");
  ASSERT_TRUE(writeFile(small, ""));
  ASSERT_TRUE(writeFile(big, ""));
  std::filesystem::resize_file(toPath(big), documentSizeLimit + 1);
  struct Step {
    std::function<void()> act;
    std::string selected, title, text;
  } steps[] = {
      {[&] { validateAndSetFile(small); }, small, "bosh.txt", "Fayl tayyor. Endi “Tarjima qilish” tugmasini bosing."},
      {[&] { validateAndSetFile(big); }, small, "katta.txt", "Fayl hajmi 50 MB dan katta."},
      {[&] { validateAndSetFile(files.file("rasm.png")); }, small, "rasm.png", "Bu fayl turi hozircha qo‘llab-quvvatlanmaydi."},
      {[&] { click(homeDirCyrToLatRect); }, small, "bosh.txt", "Yo‘nalish tanlandi: Kirillchadan Lotinchaga."},
      {[&] { clearSelectedFile(); }, "", "Hozircha fayl tanlanmagan", "Chap tomondan fayl tanlang va tarjima tugmasini bosing."},
      {[&] { validateAndSetFile(big); }, "", "katta.txt", "Fayl hajmi 50 MB dan katta."},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(selectedFile, steps[i].selected) << i;
    const HomeStatusWords w = homeStatusWords();
    EXPECT_EQ(w.title, steps[i].title) << i;
    EXPECT_EQ(w.text, steps[i].text) << i;
  }
}

}  // namespace
