// The level list: locks, scroll position, choosing a level and the rewarded
// unlock.
#include <gtest/gtest.h>

#include <optional>

#include "menu_scene.hpp"

namespace menus::test {
namespace {

// Matches the default of MenuOptions::levels, and kStartX below matches level_list_x, so tests
// that open a plain MenuScene can work out expected values from both.
constexpr int kLevels = 9;
constexpr float kStartX = 100;

// The list moves left by one card spacing per level past the first, x = 100 - 300 * (count - 1). A
// stored 3 gives -500 and a stored 0 gives 400. The scroll uses the raw count, while the cached
// value is capped at nine but not raised from below, so -2 stays -2.
TEST(LevelSelection, OpeningShowsTheUnlockedCardsAndScrollsToTheHighest) {
  struct Case {
    std::optional<std::int32_t> stored;  // "Levels Unlocked", nullopt: never written
    int open_cards;
    std::int32_t cached;  // playerPrefUnlockValue
    bool race_open;
    float scroll_x;  // unclamped count
    bool rewarded_button_hidden;
  };
  const Case cases[] = {
      {std::nullopt, 1, 1, false, kStartX, false},  // the button step reads default 0
      {0, 0, 0, false, kStartX + 300, false},
      {-2, 0, -2, false, kStartX + 900, false},
      {3, 3, 3, true, kStartX - 600, false},
      {kLevels - 1, kLevels - 1, kLevels - 1, true, kStartX - 300 * (kLevels - 2), false},
      {kLevels, kLevels, kLevels, true, kStartX - 300 * (kLevels - 1), true},
      {kLevels + 1, kLevels, kLevels, true, kStartX - 300 * kLevels, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "nothing"));
    MenuScene s;
    // Leaving the key unwritten is a case of its own: it opens one card, while a stored 0 opens
    // none.
    if (c.stored) s.prefs->set_int("Levels Unlocked", *c.stored);
    s.open();
    s.menu->SinglePlayer_Mode();
    EXPECT_EQ(s.open_cards(), c.open_cards);
    // Together with the count above, this proves that the open cards are the first ones in the
    // list and not some other set of the same size.
    for (int i = 1; i <= c.open_cards; ++i) EXPECT_FALSE(s.card_lock(i)->active_self()) << "card " << i;
    EXPECT_EQ(s.menu->multiplayerCardLock->active_self(), !c.race_open);
    EXPECT_EQ(s.menu->playerPrefUnlockValue, c.cached);
    const glm::vec3 pos = s.menu->levelParent->transform.local_position;
    EXPECT_FLOAT_EQ(pos.x, c.scroll_x);
    // The fixture puts the content at y 7 and z 3, so zeros here mean that scrolling replaces the
    // whole position, not just x.
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(pos.z, 0.0f);
    EXPECT_EQ(s.menu->rewardedAdsButton->active_self(), !c.rewarded_button_hidden);
  }
}

// Values that differ from the defaults show that the size and the start position come from the
// scene. open() alone is enough; the level selection is never entered.
TEST(LevelSelection, ListIsBuiltFromTheScrollContentAtCreation) {
  MenuScene s({.levels = 4, .level_list_x = -25});
  s.open();
  ASSERT_EQ(s.menu->level.size(), 4u);
  // Card order is child order, so level n sits at index n - 1. MenuScene::card_lock depends on
  // this.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.menu->level[i].get(), s.menu->levelParent->child(i));
  EXPECT_EQ(s.menu->ScrolViewInitPosX, -25.0f);
}

// With three levels unlocked, 4 is a locked card, while 0, -1 and 10 have no card at all. All four
// must be refused without a sound, a save or a screen change.
TEST(LevelSelection, PlayLevelChoosesOnlyAnOpenCard) {
  struct Case {
    std::int32_t level;
    bool chosen;
  };
  const Case cases[] = {{1, true}, {3, true}, {4, false}, {0, false}, {kLevels + 1, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    MenuScene s;
    s.prefs->set_int("Levels Unlocked", 3);
    // Differs from both levels that can be chosen, so a save shows up in either case and a refusal
    // must leave the 2 in place.
    s.prefs->set_int("Selected Level", 2);
    s.open();
    s.menu->SinglePlayer_Mode();
    s.run_seconds(1.1);  // past the sliding sound
    s.clear_effect();
    s.menu->PlayLevel(c.level);
    EXPECT_EQ(s.effect(), c.chosen ? "click" : "");
    EXPECT_EQ(s.prefs->get_int("Selected Level", 0), c.chosen ? c.level : 2);
    EXPECT_EQ(s.menu->worldScreen->active_self(), c.chosen);
    EXPECT_EQ(s.menu->level_selection->active_self(), !c.chosen);
    // The flag stays set even after the environment screen has opened, which is what keeps the
    // back key from raising the exit confirmation there.
    EXPECT_TRUE(s.menu->inLevelSelection);
  }
}

// Emitting the completion signal stands in for watching a video. The reward has to reach the
// store, the locks and the cached count within that call, as no frame runs afterwards.
TEST(LevelSelection, RewardedVideoOpensTheNextCardAtOnce) {
  MenuScene s;
  s.prefs->set_int("Levels Unlocked", 3);
  s.open();
  s.menu->SinglePlayer_Mode();
  const float x = s.menu->levelParent->transform.local_position.x;
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(s.prefs->get_int("Levels Unlocked", 0), 4);
  EXPECT_FALSE(s.card_lock(4)->active_self());
  EXPECT_TRUE(s.card_lock(5)->active_self());
  EXPECT_EQ(s.menu->playerPrefUnlockValue, 4);
  // The list must not jump to the new card: x stays at the -500 it got for three levels.
  EXPECT_EQ(s.menu->levelParent->transform.local_position.x, x);
  EXPECT_TRUE(s.menu->rewardedAdsButton->active_self());
}

// Going from 8 to 9 opens the last card and hides the button. A further reward still raises the
// saved count to 10, while the cached count stays at 9.
TEST(LevelSelection, RewardedVideoThatOpensTheLastLevelHidesItsButton) {
  MenuScene s;
  s.prefs->set_int("Levels Unlocked", kLevels - 1);
  s.open();
  s.menu->SinglePlayer_Mode();
  ASSERT_TRUE(s.menu->rewardedAdsButton->active_self());
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(s.open_cards(), kLevels);
  EXPECT_FALSE(s.menu->rewardedAdsButton->active_self());
  // No upper limit on the count itself.
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(s.prefs->get_int("Levels Unlocked", 0), kLevels + 1);
  EXPECT_EQ(s.menu->playerPrefUnlockValue, kLevels);
}

// While the garage has control, a completed video must not count as a level reward. Once control
// is back, one video must add exactly one level.
TEST(LevelSelection, RewardedVideoDuringVehicleSelectionUnlocksNoLevel) {
  MenuScene s;
  s.open();
  s.menu->VehicleSelection();
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(s.prefs->get_int("Levels Unlocked", 1), 1);
  // Handing back and forth leaves at most one subscription each.
  s.garage_screen->back();
  s.menu->set_enabled(false);
  s.menu->set_enabled(true);
  s.menu->set_enabled(false);
  s.menu->set_enabled(true);
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  // The default of 1 plus one reward gives 2. A lost subscription would leave 1, and a doubled one
  // would give 3.
  EXPECT_EQ(s.prefs->get_int("Levels Unlocked", 1), 2);
}

TEST(LevelSelection, RewardedButtonAsksForTheRewardedUnit) {
  MenuScene s;
  MediationSettings::rewardedAdUnitId = "unit/rewarded";  // the scene already read the configured units
  s.open();
  AdsPlugin::Instance()->initiliazePlugin(false);
  s.clear_effect();
  s.menu->showRewardedAd();
  EXPECT_EQ(s.effect(), "");
  bool asked = false;
  // The log may hold other requests too, so one entry that matches in both kind and unit is
  // enough.
  for (const auto& r : nl::ads::requests())
    asked = asked || (r.kind == nl::ads::LogEntry::Kind::Rewarded && r.unit == "unit/rewarded");
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace menus::test
