#include "paint/video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/endpoints.h"
#include "core/shared/dialogs.h"
#include "core/wininteg.h"
#include "paint/layout.h"
#include "paint/links.h"
#include "tests/rect_checks.h"

namespace {

TEST(VideoGeometry, BannerTextColumnAndChips) {
  // Wide: tw = 1100 − 112 − 310 − 76 = 602; all four chips fit.
  VideoBanner b = videoBanner(200, 40, 1100, false, false);
  EXPECT_EQ(b.height, 196);
  EXPECT_EQ(b.photoTop, 40 + (196 - 112 - 2) / 2);
  EXPECT_EQ(b.textX, 200 + 165);
  EXPECT_EQ(b.textW, 602);
  ASSERT_EQ(b.chips.size(), 4u);
  EXPECT_EQ(b.chips[0], (Rect{365, 61 + 34 + 84, 95, 28}));
  EXPECT_EQ(b.chips[3].X, 365 + 95 + 10 + 82 + 10 + 82 + 10);
  // Narrow: the text column keeps 360 and the reserve becomes max(220, w − av − 436).
  VideoBanner n = videoBanner(0, 0, 800, true, false);
  EXPECT_EQ(n.textW, 360);
  EXPECT_EQ(n.reserve, std::max(220, 800 - 102 - 436));
  EXPECT_EQ(n.reserve, 262);
  // Chips are drawn while their left edge is at most x + w − max(rw, 210) − 29: 509 here, so
  // all four (155, 260, 352, 444); at 690 wide the limit is 441 and the fourth stays out.
  EXPECT_EQ(n.chips.size(), 4u);
  VideoBanner m = videoBanner(0, 0, 690, true, false);
  EXPECT_EQ(m.reserve, 220);
  ASSERT_EQ(m.chips.size(), 3u);
  EXPECT_EQ(m.chips[2].X, 352);
  VideoBanner t = videoBanner(0, 0, 600, true, true);
  EXPECT_EQ(t.height, 170);
  EXPECT_EQ(t.photo, 90);
  EXPECT_GE(t.chips.size(), 1u);  // the first chip always
}

TEST(VideoGeometry, CardsAndSocialBlock) {
  struct Case {
    int h;
    bool compact;
    int cardH, socialH;
  };
  for (const Case& c : {Case{500, true, 238, 56},      // short: cards 238, the block shrinks to 56
                        Case{700, false, 0, 0},        // in between: h − bh − 82 − 30
                        Case{1200, false, 338, 1200 - 196 - 338 - 30}}) {
    VideoLayout l = videoLayout(0, 0, 1000, c.h, c.compact, false);
    const int want = std::clamp(c.h - l.banner.height - (c.compact ? 72 : 82) - 30, 238, 338);
    EXPECT_EQ(l.cardH, want) << c.h;
    if (c.socialH) {
      EXPECT_EQ(l.social.H, c.socialH) << c.h;
    }
  }
  VideoLayout l = videoLayout(100, 20, 1000, 1200, false, false);
  EXPECT_EQ(l.cards[0], (Rect{100, 20 + 196 + 18, 324, 338}));
  EXPECT_EQ(l.cards[2].X, 100 + 2 * 338);
  EXPECT_EQ(l.youtube, (Rect{116, 20 + 196 + 338 + 30 + 8, 476, 46}));
  EXPECT_EQ(l.telegram, (Rect{100 + 476 + 32, l.youtube.Y, 476, 46}));
  EXPECT_EQ(videoPosterHeight(338), 162);
  EXPECT_EQ(videoPosterHeight(200), 108);
}

// A course card's title and description never overlap and are never cut by the footer's rule:
// for titles of one to three lines and descriptions of two to four, at the least window and
// at the common screens. Short texts leave the card as it was.
TEST(VideoGeometry, CardTextsBelowThePosterWithoutOverlap) {
  for (const auto& [cw, ch] : {std::pair{1034, 661}, std::pair{1040, 690}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
    const FrameGeometry g = frameGeometry(cw, ch);
    const VideoLayout v =
        videoLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(cw, ch));
    const Rect& r = v.cards[0];
    for (const int titleH : {22, 44, 66})
      for (const int textH : {32, 48, 64}) {
        const VideoCardLayout l = videoCardLayout(r, titleH, textH);
        const std::string at = std::to_string(cw) + " title " + std::to_string(titleH) + " text " + std::to_string(textH);
        EXPECT_GE(l.posterH, videoPosterLeast) << at;
        EXPECT_GE(l.title.Y, r.Y + 8 + l.posterH) << at;  // below the poster
        EXPECT_GE(l.title.H, titleH) << at;
        EXPECT_GE(l.text.H, textH) << at;
        EXPECT_FALSE(overlap(l.title, l.text)) << at;
        EXPECT_LE(l.text.Y + l.text.H, r.Y + r.H - 37) << at;  // above the footer's rule
        EXPECT_EQ(l.title.W, videoCardTextWidth(r.W)) << at;
      }
  }
  const Rect r{100, 20, 324, 338};
  const VideoCardLayout l = videoCardLayout(r, 44, 32);
  EXPECT_EQ(l.posterH, videoPosterHeight(338));
  EXPECT_EQ(l.title, (Rect{114, 20 + 162 + 18, 296, 48}));
  EXPECT_EQ(l.text, (Rect{114, 20 + 162 + 68, 296, 338 - 162 - 114}));
}

// The poster's word and subtitle fit where they are drawn at the sizes people use, clear of the
// decorative circle at the top right: beside the normal icon box where there is room, else a
// smaller box, the subtitle on two lines, and on the least window's narrow posters no circle.
TEST(VideoGeometry, PosterTextFitsItsMeasuredWidth) {
  const int wordW = 136, subW = 224;  // "MICROSOFT EXCEL", "0 DAN PROFESSIONAL DARAJAGACHA", as measured
  const VideoPosterText wide = videoPosterText(0, 0, 400, wordW, subW);
  EXPECT_EQ(wide.box, 66);
  EXPECT_FALSE(wide.wrap);
  EXPECT_TRUE(wide.circle);
  EXPECT_EQ(wide.word, (Rect{96, 20, 400 - 38 - 28 - 8 - 96, 24}));
  struct Case {
    int w, h;
    bool circle;
  };
  for (const Case c : {Case{1034, 661, false}, Case{1040, 690, false}, Case{1366, 768, true}, Case{1920, 1080, true}}) {
    const FrameGeometry g = frameGeometry(c.w, c.h);
    const VideoLayout v = videoLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, veryCompactUI(c.w, c.h));
    const int pw = v.cards[0].W - 16;
    const VideoPosterText t = videoPosterText(0, 0, pw, wordW, subW);
    const Rect poster{0, 0, pw, videoPosterLeast};
    EXPECT_EQ(t.circle, c.circle) << c.w;
    EXPECT_GE(t.word.W, wordW) << c.w;
    EXPECT_GE(t.wrap ? 2 * t.sub.W : t.sub.W, subW) << c.w;
    if (t.wrap) {
      EXPECT_GE(t.sub.H, 32) << c.w;  // two lines of the small font
    }
    EXPECT_GE(t.word.X, 18 + t.box) << c.w;      // right of the box
    EXPECT_TRUE(inside(poster, t.word)) << c.w;
    EXPECT_TRUE(inside(poster, t.sub)) << c.w;
    if (t.circle) {
      const Point o = videoPosterCircle(0, 0, pw);
      const Rect circle{o.X - videoPosterCircleR, o.Y - videoPosterCircleR, 2 * videoPosterCircleR,
                        2 * videoPosterCircleR};
      EXPECT_FALSE(overlap(t.word, circle)) << c.w;
      EXPECT_FALSE(overlap(t.sub, circle)) << c.w;
    }
    // Below the texts, above the play button.
    EXPECT_LE(t.sub.Y + t.sub.H, videoPosterLeast - 60) << c.w;
  }
}

TEST(VideoGeometry, PosterBands) {
  auto b = videoPosterBands(10, 100, rgb(12, 76, 170), rgb(8, 41, 102));
  ASSERT_EQ(b.size(), 20u);
  EXPECT_EQ(b[0], (GradientBand{10, 5, rgb(12, 76, 170)}));
  EXPECT_EQ(b[19], (GradientBand{105, 5, rgb(8, 41, 102)}));
  EXPECT_EQ(b[10].color, rgb(12 - 4 * 10 / 19, 76 - 35 * 10 / 19, 170 - 68 * 10 / 19));
  for (const auto& band : videoPosterBands(0, 10, 0, 0)) EXPECT_GE(band.h, 1);  // at least 1 px
  EXPECT_EQ(videoChipWidth("#boshqa"), 94);
}

TEST(VideoClicks, EveryLinkReportsItsFailure) {
  setEndpointOverrides({{"video.course_computer", ""},
                        {"video.course_word", ""},
                        {"video.course_excel", ""},
                        {"video.youtube_channel", ""},
                        {"video.telegram", ""}});
  linkHooks().open = openExternalURL;  // every address blank: fails before any process starts
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam({[&](const MessageBoxRequest& r) {
                           boxes.push_back(r);
                           return 1;
                         },
                         {},
                         {},
                         {}});
  VideoLayout l = videoLayout(0, 0, 1000, 900, false, false);
  videoCourseRects = l.cards;
  videoYouTubeRect = l.youtube;
  videoTelegramRect = l.telegram;
  for (const Rect& r : l.cards) EXPECT_TRUE(videoClickAt(r.X + 5, r.Y + 5));
  EXPECT_TRUE(videoClickAt(l.youtube.X + 5, l.youtube.Y + 5));
  EXPECT_TRUE(videoClickAt(l.telegram.X + 5, l.telegram.Y + 5));
  EXPECT_FALSE(videoClickAt(l.youtube.X - 5, l.youtube.Y + 5));
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "Havolani ochib bo‘lmadi.\n\n" + std::string(linkNotSetText));
  EXPECT_EQ(boxes[3].text, "YouTube kanalini ochib bo‘lmadi.\n\n" + std::string(linkNotSetText));
  EXPECT_EQ(boxes[4].text, "Telegram kanalini ochib bo‘lmadi.\n\n" + std::string(linkNotSetText));

  std::vector<std::string> opened;
  linkHooks().open = [&](std::string_view a) -> Status {
    opened.emplace_back(a);
    return {};
  };
  setEndpointOverrides({{"video.course_word", "https://youtube.example/list=word"}});
  EXPECT_TRUE(videoClickAt(l.cards[1].X + 5, l.cards[1].Y + 5));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://youtube.example/list=word");
  auto t = videoHoverTargets();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].id, 201);
  EXPECT_EQ(t[3].id, 204);
  EXPECT_EQ(t[4].id, 205);
  linkHooks() = {};
  setEndpointOverrides({});
}

}  // namespace
