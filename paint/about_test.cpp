#include "paint/about.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/endpoints.h"
#include "core/shared/dialogs.h"
#include "core/wininteg.h"
#include "paint/help.h"
#include "paint/layout.h"
#include "paint/links.h"
#include "paint/sidebar.h"

namespace {

TEST(AboutGeometry, NormalAndCompact) {
  // Normal: p 8, g 12, banner 108, cards 102; W = 1000 − 16, card width (984 − 20)/3.
  AboutLayout l = aboutLayout(200, 50, 1000, 800, false);
  EXPECT_EQ(l.banner, (Rect{208, 58, 984, 108}));
  EXPECT_EQ(l.heading, (Rect{212, 178, 976, 26}));
  EXPECT_EQ(l.features[0], (Rect{208, 58 + 108 + 12 + 34, 321, 102}));
  EXPECT_EQ(l.features[5], (Rect{208 + 2 * 331, 212 + 112, 321, 102}));
  const int ob = 58 + 108 + 2 * 102 + 2 * 12 + 44;
  EXPECT_EQ(l.offer, (Rect{208, ob, 984, 50 + 800 - 8 - ob}));
  EXPECT_EQ(l.contacts[0], (Rect{228, ob + 92, 228, 56}));  // (984 − 70)/4
  EXPECT_EQ(l.contacts[3], (Rect{228 + 3 * 238, ob + 92, 228, 56}));
  // A short page keeps the offer block 174 high.
  EXPECT_EQ(aboutLayout(200, 50, 1000, 300, false).offer.H, 174);
  AboutLayout c = aboutLayout(0, 0, 800, 600, true);
  EXPECT_EQ(c.banner, (Rect{4, 4, 792, 94}));
  EXPECT_EQ(c.features[3].Y, 4 + 94 + 9 + 34 + 104);
  EXPECT_EQ(c.offer.Y, 4 + 94 + 2 * 94 + 2 * 9 + 44);
  // Three lines of text fit the normal card; a fourth makes the cards grow and moves the offer.
  EXPECT_EQ(aboutLayout(0, 0, 800, 600, true, 45).features[0].H, 94);
  AboutLayout tall = aboutLayout(0, 0, 800, 600, true, 60);
  EXPECT_EQ(tall.features[0].H, 108);
  EXPECT_EQ(tall.features[3].Y, 4 + 94 + 9 + 34 + 118);
  EXPECT_EQ(tall.offer.Y, 4 + 94 + 2 * 108 + 2 * 9 + 44);
  EXPECT_EQ(aboutFeatureTextWidth(1000, false), (984 - 20) / 3 - 80);
}

// A title that wraps onto a second line pushes its text down instead of running into it; the
// cards grow for it and the offer block still fits the page at the least window.
TEST(AboutGeometry, WrappedTitleAboveItsText) {
  const Rect card{0, 0, 246, 94};
  const AboutFeatureParts one = aboutFeatureParts(card, 20);
  EXPECT_EQ(one.title, (Rect{68, 11, 166, 22}));
  EXPECT_EQ(one.text, (Rect{68, 36, 166, 94 - 44}));
  const FrameGeometry g = frameGeometry(1040, 690);
  const int titleH = 40, bodyH = 80;  // two lines of the label font, five of the small one
  const AboutLayout l = aboutLayout(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact, bodyH + titleH - 22);
  for (const Rect& r : l.features) {
    const AboutFeatureParts p = aboutFeatureParts(r, titleH);
    EXPECT_EQ(p.title.W, aboutFeatureTextWidth(g.page.W, g.compact));
    EXPECT_GE(p.title.H, titleH);
    EXPECT_GE(p.text.Y, p.title.Y + p.title.H);
    EXPECT_GE(p.text.H, bodyH);
    EXPECT_LE(p.text.Y + p.text.H, r.Y + r.H);
  }
  EXPECT_LE(l.offer.Y + l.offer.H, g.page.Y + g.page.H);
  EXPECT_LE(l.contacts[0].Y + l.contacts[0].H, l.offer.Y + l.offer.H);
}

TEST(AboutClicks, EveryContactOpensItsLinkOrSaysWhichFailed) {
  setEndpointOverrides({{"contact.phone_link", ""},
                        {"contact.telegram_profile", ""},
                        {"contact.telegram_channel", ""},
                        {"contact.website", ""}});
  linkHooks().open = openExternalURL;  // blank addresses fail before any process starts
  std::vector<MessageBoxRequest> boxes;
  ScopedDialogSeam seam({[&](const MessageBoxRequest& r) {
                           boxes.push_back(r);
                           return 1;
                         },
                         {},
                         {},
                         {}});
  const AboutLayout l = aboutLayout(200, 50, 1000, 800, false);
  aboutContactRects = l.contacts;
  for (const Rect& r : l.contacts) EXPECT_TRUE(aboutClickAt(r.X + 3, r.Y + 3));
  EXPECT_FALSE(aboutClickAt(l.contacts[0].X - 5, l.contacts[0].Y + 3));  // between nothing
  ASSERT_EQ(boxes.size(), 4u);
  const char* names[] = {"Telefon", "Telegram profil", "Telegram kanal", "Veb sayt"};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(boxes[size_t(i)].text,
              std::string(names[i]) + " havolasini ochib bo‘lmadi.\n\n" + std::string(linkNotSetText));
    EXPECT_EQ(boxes[size_t(i)].caption, "Dokvela");
  }

  // A configured address reaches the opener as it is.
  std::vector<std::string> opened;
  linkHooks().open = [&](std::string_view a) -> Status {
    opened.emplace_back(a);
    return {};
  };
  setEndpointOverrides({{"contact.website", "https://zentrova.example"}});
  EXPECT_TRUE(aboutClickAt(l.contacts[3].X + 3, l.contacts[3].Y + 3));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://zentrova.example");
  EXPECT_EQ(boxes.size(), 4u);
  std::vector<HoverTarget> t = aboutHoverTargets();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2].id, 332);
  linkHooks() = {};
  setEndpointOverrides({});
}

// The maker's values this build does not know are empty: the sidebar and the help page leave
// the phone out, and the about page's cards say that it and the web site are not set. Values
// that are set show as they are.
TEST(MakerValues, UnknownOnesAreLeftOutOrSaidToBeNotSet) {
  setEndpointOverrides({});  // the built-in table
  EXPECT_EQ(sidebarPhoneLine(), "");
  EXPECT_FALSE(helpShowsPhone());
  EXPECT_EQ(aboutContactValue(0), linkNotSetValue);
  EXPECT_EQ(aboutContactValue(1), "@Norvelin");
  EXPECT_EQ(aboutContactValue(2), "@Norvelix");
  EXPECT_EQ(aboutContactValue(3), linkNotSetValue);
  setEndpointOverrides(
      {{"contact.phone_display", " +998 71 123 45 67 "}, {"contact.website", "https://zentrova.example"}});
  EXPECT_EQ(sidebarPhoneLine(), "Tel: +998 71 123 45 67");
  EXPECT_TRUE(helpShowsPhone());
  EXPECT_EQ(helpPhoneCardText(), "Telefon raqami: +998 71 123 45 67");
  EXPECT_EQ(aboutContactValue(0), "+998 71 123 45 67");
  EXPECT_EQ(aboutContactValue(3), "https://zentrova.example");
  setEndpointOverrides({});
}

}  // namespace
