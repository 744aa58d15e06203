// The engine switches a conversion starts with.
#include "text/translate.h"

#include <gtest/gtest.h>

#include "core/shared/settings.h"

TEST(SmartSnapshot, CopiesTheSwitchesAndRulesAsTheyAreNow) {
  const ProSettings saved = proSettings;
  proSettings.Smart = false;
  proSettings.ProtectLinks = true;
  proSettings.ProtectCaps = false;
  proSettings.Rules = {Exception{"Toshkent", "Тошкент", "Tashkilot / joy"}};
  SmartSnapshot s = smartSnapshot();
  // A later edit of the settings does not reach the snapshot.
  proSettings.Smart = true;
  proSettings.ProtectCaps = true;
  proSettings.Rules.push_back(Exception{"BMT", "БМТ", "Qisqartma"});
  proSettings.Rules[0].Latin = "Samarqand";
  const ProSettings edited = proSettings;
  proSettings = saved;

  EXPECT_FALSE(s.Smart);
  EXPECT_TRUE(s.Options.ProtectLinks);
  EXPECT_FALSE(s.Options.ProtectCaps);
  ASSERT_EQ(s.Options.Rules.size(), 1u);
  EXPECT_EQ(s.Options.Rules[0].Latin, "Toshkent");
  EXPECT_EQ(edited.Rules.size(), 2u);
}
