// Quality, the privacy button's store variant, the rating dialog, links and
// the XP grant's two labels.
#include <gtest/gtest.h>

#include <optional>

#include "menu_scene.hpp"
#include "menus/xp_format.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/services/services.hpp"

namespace menus::test {
namespace {

// Child 0 of a quality button is the mark that shows it as chosen. Its own active flag is read,
// not its state in the hierarchy, so the answer doesn't depend on the settings dialog being open.
bool marker(const nl::Ref<nl::SceneObject>& button) { return button->child(0)->active_self(); }

// Only 2, 3 and 4 are accepted. A refused number still plays the click but must leave the level,
// vsync, the marks and the stored value as they were.
TEST(MenuSettings, QualityChoices) {
  struct Case {
    std::int32_t temp;
    bool applied;
    int anti_aliasing;
  };
  // Numbers on both sides of the accepted range are tried, and a negative one. Anti-aliasing is 1
  // for quality 4 alone; the refused rows expect 0 because quality 3, applied by open(), is still
  // in force.
  const Case cases[] = {{2, true, 0}, {3, true, 0}, {4, true, 1}, {5, false, 0}, {1, false, 0}, {-3, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.temp);
    MenuScene s;
    s.open();  // applies the default quality 3
    // Vsync 1 and a stored 9 are values no accepted choice produces, so an untouched setting can
    // be told from one written again. Choosing 4 must turn them into 0 and 4, while choosing 5
    // must leave 1 and 9.
    nl::QualitySettings::vsync_count = 1;
    s.prefs->set_int("Quality", 9);
    s.clear_effect();
    s.menu->changeQuality_Settings(c.temp);
    EXPECT_EQ(s.effect(), "click");
    EXPECT_EQ(nl::QualitySettings::level, c.applied ? c.temp : 3);
    EXPECT_EQ(nl::QualitySettings::vsync_count, c.applied ? 0 : 1);
    EXPECT_EQ(nl::QualitySettings::anti_aliasing, c.anti_aliasing);
    const int shown = c.applied ? c.temp : 3;
    EXPECT_EQ(marker(s.menu->lowButton), shown == 2);
    EXPECT_EQ(marker(s.menu->mediumButton), shown == 3);
    EXPECT_EQ(marker(s.menu->highButton), shown == 4);
    EXPECT_EQ(s.prefs->get_int("Quality", 0), c.applied ? c.temp : 9);
  }
}

// With nothing stored the menu falls back to quality 3 and also writes that 3 to the store; a
// stored 4 is applied and stays.
TEST(MenuSettings, StoredQualityIsAppliedAtStartUp) {
  for (std::optional<std::int32_t> stored : {std::optional<std::int32_t>{}, std::optional<std::int32_t>{4}}) {
    MenuScene s;
    // This has to come before open(), which is where the stored quality is read and applied.
    if (stored) s.prefs->set_int("Quality", *stored);
    s.open();
    const int expected = stored.value_or(3);
    EXPECT_EQ(nl::QualitySettings::level, expected);
    EXPECT_EQ(s.prefs->get_int("Quality", 0), expected);
    EXPECT_EQ(marker(s.menu->mediumButton), expected == 3);
    EXPECT_EQ(marker(s.menu->highButton), expected == 4);
  }
}

TEST(MenuSettings, StoreVariantPicksThePrivacyPageAndImage) {
  struct Case {
    const char* what;
    std::array<bool, 5> flags;
    std::vector<std::string> links, images;
    std::string link, sprite;
  };
  const std::vector<std::string> links = {"https://p/a", "https://p/b", "https://p/c", "https://p/d", "https://p/e"};
  const std::vector<std::string> images = {"a.png", "b.png", "c.png", "d.png", "e.png"};
  const Case cases[] = {
      {"none", {false, false, false, false, false}, links, images, "https://p/default", "privacy_default.png"},
      {"B and D", {false, true, false, true, false}, links, images, "https://p/b", "b.png"},
      {"A", {true, false, false, false, false}, links, images, "https://p/a", "a.png"},
      {"E without its entries", {false, false, false, false, true}, {"https://p/a"}, {}, "https://p/default",
       "privacy_default.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fields are filled through the configure hook, ahead of open(), because the page and
    // image are already expected to be settled once open() returns.
    MenuScene s({.configure = [&](Menus_Script_Handler& h) {
      h.storeVariantA = c.flags[0];
      h.storeVariantB = c.flags[1];
      h.storeVariantC = c.flags[2];
      h.storeVariantD = c.flags[3];
      h.storeVariantE = c.flags[4];
      h.privacyLinks = c.links;
      h.privacyImages = c.images;
      h.currentPrivacyLink = "https://p/default";
    }});
    s.open();
    EXPECT_EQ(s.menu->currentPrivacyLink, c.link);
    EXPECT_EQ(s.privacy_image->sprite, c.sprite);
    s.clear_effect();
    s.menu->privacyButton_Click();
    EXPECT_EQ(s.effect(), "click");
    // An assertion rather than an expectation, since back() on an empty list would be undefined.
    ASSERT_FALSE(nl::services::opened_urls().empty());
    EXPECT_EQ(nl::services::opened_urls().back(), c.link);
  }
}

// The three ways out of the rating dialog behave alike, so one body runs them through member
// pointers, each on a fresh scene.
TEST(MenuSettings, RatingDialogCloses) {
  for (auto op : {&Menus_Script_Handler::not_now_rate, &Menus_Script_Handler::dont_like_rate,
                  &Menus_Script_Handler::rateUSButton}) {
    MenuScene s;
    s.open();
    s.menu->RateUsDialgueActive();
    EXPECT_TRUE(s.menu->rateusdialogue->active_self());
    // The count is taken after the dialog has opened, so entries added by start-up or by opening
    // it are not blamed on the button.
    const std::size_t stored = s.prefs->all().size();
    s.clear_effect();
    (s.menu->*op)();
    EXPECT_EQ(s.effect(), "click");
    EXPECT_FALSE(s.menu->rateusdialogue->active_self());
    EXPECT_EQ(s.prefs->all().size(), stored) << "nothing is stored";
  }
}

TEST(MenuSettings, SettingsDialogFollowsItsArgument) {
  MenuScene s;
  s.open();
  s.menu->settingsDialoug(true);
  EXPECT_TRUE(s.menu->settings_Dialoug->active_self());
  s.menu->settingsDialoug(false);
  EXPECT_FALSE(s.menu->settings_Dialoug->active_self());
}

// Each call adds 2000 XP and stores the sum. The menu label shows it plain after three spaces, the
// garage label grouped after one. Near the top of the range, 2147483000 + 2000 would pass the
// 32-bit limit, so the total stops at 2147483647 instead of wrapping to a negative number.
TEST(MenuSettings, UpdateXpUiGrantsAndShowsBothForms) {
  struct Case {
    std::int32_t stored;
    std::int32_t total;
    const char* plain;
    const char* grouped;
  };
  const Case cases[] = {
      {12000, 14000, "   14000", " 14,000"},
      {-3100, -1100, "   -1100", " -1,100"},
      {0, 2000, "   2000", " 2,000"},
      {2147483000, 2147483647, "   2147483647", " 2,147,483,647"},  // saturates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MenuScene s;
    s.prefs->set_int("XP", c.stored);
    s.open();
    s.menu->UpdateXpUi();
    EXPECT_EQ(s.prefs->get_int("XP", 0), c.total);
    EXPECT_EQ(s.menu->xp, c.total);
    EXPECT_EQ(s.menu->XPText->text, c.plain);
    EXPECT_EQ(s.menu->XPText_garage->text, c.grouped);
  }
}

}  // namespace
}  // namespace menus::test
