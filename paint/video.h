#pragma once
// The video courses page as plain values: the three courses, the banner's metrics, the text
// column, the chips that fit, the course cards, the social block and their clicks. The painter
// (video_win.h) draws these and stores the hot rectangles on every paint. UI thread only.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/geometry.h"
#include "core/shared/hover_ids.h"
#include "paint/kit/colors.h"
#include "paint/kit/kit.h"

struct VideoCourse {
  const char* title;
  const char* text;
  const char* poster;  // the poster's word
  Color top, bottom;   // the poster's gradient
  const char* key;     // the endpoint setting of its playlist
};
const std::array<VideoCourse, 3>& videoCourses();

inline constexpr std::array<const char*, 4> videoChips{"#kompyuter", "#word", "#excel", "#videodarslar"};
int videoChipWidth(std::string_view chip);

inline std::array<Rect, 3> videoCourseRects{};
inline Rect videoYouTubeRect, videoTelegramRect;

struct VideoBanner {
  int height{0}, photo{0}, photoTop{0};
  int textX{0}, textW{0}, reserve{0}, textY{0}, descH{0};
  std::vector<Rect> chips;  // the chips that fit, in order
};
VideoBanner videoBanner(int x, int y, int w, bool compact, bool tight);

struct VideoLayout {
  VideoBanner banner;
  int cardH{0};
  std::array<Rect, 3> cards{};
  Rect social, youtube, telegram;
};
VideoLayout videoLayout(int x, int y, int w, int h, bool compact, bool tight);
// The poster's 20 bands: band i from py + ph·i/20 to py + ph·(i + 1)/20 (at least 1 px), each
// channel top + (bottom − top)·i/19, truncated.
std::vector<GradientBand> videoPosterBands(int py, int ph, Color top, Color bottom);
// The poster's height inside a card of height ch.
int videoPosterHeight(int ch);

// A course card's poster height and texts. The title is as tall as it wraps (titleH, measured
// to videoCardTextWidth), the description (textH) follows it down to the footer's rule; while
// the two would not fit, the poster gives up height, down to videoPosterLeast.
inline constexpr int videoPosterLeast = 140;
int videoCardTextWidth(int cardW);
struct VideoCardLayout {
  int posterH{0};
  Rect title, text;
};
VideoCardLayout videoCardLayout(const Rect& card, int titleH, int textH);

// The poster's word and subtitle right of its icon box. Where either (wordW, subW: measured)
// does not fit beside the normal box, the box gets smaller; a subtitle still too wide wraps
// onto two lines. The texts stop short of the decorative circle at the top right (circle) where
// the word fits there; on a poster too narrow for that the circle is left out.
struct VideoPosterText {
  int box{66}, icon{50};
  Rect word, sub;
  bool wrap{false};
  bool circle{true};
};
// The top right circle's centre and radius on a poster at (px, py), pw wide.
inline constexpr int videoPosterCircleR = 28;
Point videoPosterCircle(int px, int py, int pw);
VideoPosterText videoPosterText(int px, int py, int pw, int wordW, int subW);

std::vector<HoverTarget> videoHoverTargets();
// A left-button press: a course card, the YouTube or the Telegram button opens its link (a
// failure in an error box). True on a hit.
bool videoClickAt(int32_t x, int32_t y);
