// The garage: browsing, stat bars, buying, rewards, select and back.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "menu_scene.hpp"
#include "saved-state/game_constant.hpp"

namespace menus::test {
namespace {

/// The menu on its vehicle screen, as the environment choice leaves it.
struct Garage : MenuScene {
  explicit Garage(MenuOptions o = {}) : MenuScene(std::move(o)) {}
  // Start-up happens in here, so a test has to store the XP, mode or unlock keys it wants seen at
  // start-up before calling this. The 1.1 s let the switch from the environment choice to the
  // garage finish. The returned reference belongs to the scene and is valid only as long as the
  // Garage is.
  VehicleSelection& open_garage() {
    open();
    menu->ForestSelect();
    run_seconds(1.1);
    return *garage_screen;
  }
};

// Start-up itself opens vehicle 0. Unlock keys count from 1 and vehicles from 0, so vehicle n is
// stored under "unLockCar" followed by n + 1; here vehicle 0 is unLockCar1.
TEST(VehicleSelection, FreshInstallShowsVehicleZeroOpen) {
  Garage g;
  VehicleSelection& v = g.open_garage();
  EXPECT_EQ(v.carNo, 0);
  EXPECT_EQ(g.prefs->get_int("unLockCar1", 0), 1);
  EXPECT_TRUE(v.selectButton->active_self());
  EXPECT_FALSE(v.Lockeddialoge->active_self());
  EXPECT_FALSE(v.left->active_self());
  EXPECT_TRUE(v.right->active_self());
  EXPECT_EQ(v.currentBus_name->text, "Vehicle 0");
  EXPECT_EQ(v.XPText->text, "   0");
}

TEST(VehicleSelection, ArrowsBrowseWithinZeroToFive) {
  Garage g({.prices = {0, 1000, 2000, 3000, 4500, 12000}});
  VehicleSelection& v = g.open_garage();
  struct Step {
    bool next;
    std::int32_t car;
    bool left, right;
    const char* price;  // the lock panel's label
  };
  // The walk presses once more at either end: the sixth "next" stays on 5 and the last "back"
  // stays on 0. Only vehicle 0 is open, so the other five show the lock panel with their own
  // price, grouped by thousands.
  const Step steps[] = {
      {true, 1, true, true, "1,000"},  {true, 2, true, true, "2,000"},  {true, 3, true, true, "3,000"},
      {true, 4, true, true, "4,500"},  {true, 5, true, false, "12,000"}, {true, 5, true, false, "12,000"},
      {false, 4, true, true, "4,500"}, {false, 3, true, true, "3,000"},  {false, 2, true, true, "2,000"},
      {false, 1, true, true, "1,000"}, {false, 0, false, true, "0"},     {false, 0, false, true, "0"},  // open: the first price, plain
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << (st.next ? "next to " : "back to ") << st.car);
    st.next ? v.OnNextButton() : v.OnBackButton();
    EXPECT_EQ(v.carNo, st.car);
    EXPECT_EQ(v.left->active_self(), st.left);
    EXPECT_EQ(v.right->active_self(), st.right);
    EXPECT_EQ(v.Lockeddialoge->active_self(), st.car != 0);
    EXPECT_EQ(v.selectButton->active_self(), st.car == 0);
    EXPECT_EQ(v.buyText->text, st.price);
    EXPECT_EQ(v.currentBus_name->text, "Vehicle " + std::to_string(st.car));
    // Labels, arrows and panels change within the press, but the models are swapped a little
    // later, so they are checked only after 0.15 s. Exactly one of the six may then be visible.
    g.run_seconds(0.15);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v.cars[static_cast<std::size_t>(i)]->active_self(), i == st.car) << i;
  }
}

// The price label depends on the vehicle's number as well as its lock. Keys 2 and 5 open vehicles
// 1 and 4: vehicle 1 writes the first price, "0", while vehicle 4 writes nothing and leaves the
// "3,000" that locked vehicle 3 had put there.
TEST(VehicleSelection, OpenVehiclesZeroToTwoShowTheFirstPrice) {
  Garage g({.prices = {0, 1000, 2000, 3000, 4000, 5000}});
  g.prefs->set_int("unLockCar2", 1);
  g.prefs->set_int("unLockCar5", 1);
  VehicleSelection& v = g.open_garage();
  v.OnNextButton();  // 1, open: the first vehicle's price, plain
  EXPECT_EQ(v.buyText->text, "0");
  v.OnNextButton();  // 2, locked
  EXPECT_EQ(v.buyText->text, "2,000");
  v.OnNextButton();
  v.OnNextButton();  // 4, open: the label is left as it was
  EXPECT_EQ(v.buyText->text, "3,000");
  EXPECT_TRUE(v.selectButton->active_self());
}

// No frame runs between the three presses, so the swaps they start overlap. Only vehicle 3 may be
// left visible, and its turn must not add up over the presses: it has to face -140 degrees about
// the vertical axis.
TEST(VehicleSelection, QuickPressesShowTheLastVehicleReachedFacingTheSameWay) {
  Garage g;
  VehicleSelection& v = g.open_garage();
  v.OnNextButton();
  v.OnNextButton();
  v.OnNextButton();
  g.run_seconds(0.15);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.cars[static_cast<std::size_t>(i)]->active_self(), i == 3) << i;
  const glm::quat expected = nl::quat_from_euler_degrees({0.0f, -140.0f, 0.0f});
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared;
  // 1 means equal.
  EXPECT_NEAR(std::abs(glm::dot(v.cars[3]->transform.local_rotation, expected)), 1.0f, 1e-5f);
}

// A bar moves by a tenth of the gap each frame and stops once less than 0.025 is left. A gap under
// 0.25 therefore ends before its tenth step. From 0.5 to 0.4 the step is 0.01: after seven steps
// 0.03 is left and it goes on, after eight it rests at 0.42 with 0.02 left.
TEST(VehicleSelection, StatBarsMoveInTenStepsAndStopShortUnderAQuarter) {
  struct Case {
    float from, to;
    int frames;           // frames the bar moves on after the first step
    float final_at_least, final_at_most;
  };
  const Case cases[] = {
      {0.0f, 0.8f, 9, 0.8f - 1e-5f, 0.8f + 1e-5f},    // ten steps of 0.08
      {0.9f, 0.1f, 9, 0.1f - 1e-5f, 0.1f + 1e-5f},    // down
      {0.0f, 0.2f, 8, 0.175f, 0.2f},                  // 0.02 steps stop within 0.025 below
      {0.5f, 0.4f, 7, 0.4f, 0.425f},                  // down, stops above
      {0.3f, 0.3f, 0, 0.3f - 1e-6f, 0.3f + 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    Garage g;
    VehicleSelection& v = g.open_garage();
    v.Speed->fill_amount = c.from;
    v.start(v.FillToAmount(v.Speed, c.to));
    // The first step is taken inside start(), so this reading already includes it. That is why ten
    // steps count as nine moves and the eight steps from 0.5 to 0.4 as seven.
    float last = v.Speed->fill_amount;
    int moved = 0;
    // Twenty frames are twice what the longest run needs, so a bar that failed to stop would show
    // up in the count or the final value.
    for (int f = 0; f < 20; ++f) {
      g.engine.run_frame();
      if (v.Speed->fill_amount != last) ++moved;
      last = v.Speed->fill_amount;
    }
    EXPECT_EQ(moved, c.frames);
    EXPECT_GE(last, c.final_at_least);
    EXPECT_LE(last, c.final_at_most);
  }
}

TEST(VehicleSelection, BrowsingAnimatesTheBarsToTheVehicleStats) {
  Garage g;
  VehicleSelection& v = g.open_garage();
  v.OnNextButton();
  g.run_seconds(0.5);
  // The four numbers of a vehicle are in the order strength, speed, handling, acceleration. The
  // tolerance of 0.025 allows for a bar that stops short of its target.
  const auto& s = g.opt.stats[1];
  EXPECT_NEAR(v.Strength->fill_amount, s[0], 0.025f);
  EXPECT_NEAR(v.Speed->fill_amount, s[1], 0.025f);
  EXPECT_NEAR(v.Handling->fill_amount, s[2], 0.025f);
  EXPECT_NEAR(v.Acceleration->fill_amount, s[3], 0.025f);
}

// XP equal to the price is enough: 2000 buys and leaves 0, while 1999 is refused and nothing is
// taken. The label also tells the outcomes apart, with one leading space after a purchase and
// three when the XP stays as it was.
TEST(VehicleSelection, BuyingNeedsTheFullPrice) {
  struct Case {
    std::int32_t xp;
    bool bought;
    std::int32_t xp_after;
    const char* label;
  };
  const Case cases[] = {
      {2000, true, 0, " 0"},          // exactly the price
      {13500, true, 11500, " 11,500"},
      {1999, false, 1999, "   1,999"},
      {-1100, false, -1100, "   -1,100"},  // after a lost race
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xp);
    Garage g;
    g.prefs->set_int("XP", c.xp);
    VehicleSelection& v = g.open_garage();
    v.OnNextButton();
    v.OnNextButton();  // vehicle 2, 2000 XP
    g.clear_effect();
    v.BuyButtonClicked();
    EXPECT_EQ(g.effect(), "click");
    EXPECT_EQ(g.prefs->get_int("unLockCar3", 0), c.bought ? 1 : 0);
    EXPECT_EQ(g.prefs->get_int("XP", 0), c.xp_after);
    EXPECT_EQ(v.XPText->text, c.label);
    EXPECT_EQ(v.Lockeddialoge->active_self(), !c.bought);
    EXPECT_EQ(v.selectButton->active_self(), c.bought);
    EXPECT_EQ(v.notEnoughCash->active_self(), !c.bought);
    if (!c.bought) {
      // The notice lasts three seconds from the first refusal. The second press comes at 2 s; the
      // notice is still up at 2.95 s and gone at 3.05 s, whereas a restarted wait would keep it
      // until about 5 s.
      g.run_seconds(2);
      v.BuyButtonClicked();  // does not extend the notice
      g.run_seconds(0.95);
      EXPECT_TRUE(v.notEnoughCash->active_self());
      g.run_seconds(0.1);
      EXPECT_FALSE(v.notEnoughCash->active_self());
    }
  }
}

/// A store that fails the write of one key, the way a dying program would.
class FailingPrefs : public nl::Prefs {
 public:
  // The wrapped store is borrowed and has to outlive this object.
  FailingPrefs(nl::Prefs& inner, std::string failing) : inner_(inner), failing_(std::move(failing)) {}
  std::int32_t get_int(std::string_view k, std::int32_t d) override { return inner_.get_int(k, d); }
  float get_float(std::string_view k, float d) override { return inner_.get_float(k, d); }
  std::string get_string(std::string_view k, std::string_view d) override { return inner_.get_string(k, d); }
  // The throw comes before the inner store is touched, so the failing key keeps its old value.
  void set_int(std::string_view k, std::int32_t v) override {
    if (k == failing_) throw std::runtime_error("disk gone");
    inner_.set_int(k, v);
  }
  void set_float(std::string_view k, float v) override { inner_.set_float(k, v); }
  void set_string(std::string_view k, std::string_view v) override { inner_.set_string(k, v); }
  bool has_key(std::string_view k) override { return inner_.has_key(k); }
  void delete_key(std::string_view k) override { inner_.delete_key(k); }
  // Batches go to the inner store, so an exception thrown by a write inside one passes through
  // that store's own batch handling.
  void batch(const std::function<void()>& w) override { inner_.batch(w); }
  void save() override { inner_.save(); }
  std::vector<nl::PrefEntry> all() override { return inner_.all(); }

 private:
  nl::Prefs& inner_;
  std::string failing_;
};

// A purchase writes two keys, the unlock and the XP. When the XP write fails, the unlock must not
// remain either, or the player would own the vehicle without paying.
TEST(VehicleSelection, PurchaseIsNeverHalfSaved) {
  Garage g;
  g.prefs->set_int("XP", 5000);
  VehicleSelection& v = g.open_garage();
  v.OnNextButton();  // vehicle 1, 1000 XP
  FailingPrefs failing(*g.prefs, "XP");
  // Swapped in only now, so start-up and browsing use the working store and the purchase alone
  // meets the failure.
  g.engine.set_prefs(&failing);
  EXPECT_ANY_THROW(v.BuyButtonClicked());
  // The failing store is declared after the garage and destroyed before it, so the engine must be
  // given the real one back while both still exist.
  g.engine.set_prefs(g.prefs.get());
  EXPECT_EQ(g.prefs->get_int("unLockCar2", 0), 0);
  EXPECT_EQ(g.prefs->get_int("XP", 0), 5000);
}

// The handler listens only while the garage component is enabled: back() disables it, and a video
// completed after that must change nothing.
TEST(VehicleSelection, RewardedVideoGrantsFiveHundredOnlyWhileEnabled) {
  Garage g;
  g.prefs->set_int("XP", 1500);
  VehicleSelection& v = g.open_garage();
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(g.prefs->get_int("XP", 0), 2000);
  EXPECT_EQ(v.XPText->text, "   2000");
  v.back();
  EXPECT_FALSE(v.enabled());
  EXPECT_TRUE(g.menu->enabled());
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(g.prefs->get_int("XP", 0), 2000);
  // Back in: the label is grouped again and the handler listens once more.
  g.menu->VehicleSelection();
  EXPECT_EQ(v.XPText->text, "   2,000");
  // A single grant, 2000 to 2500, also shows that coming back did not subscribe the handler twice,
  // which would give 3000.
  AdsPlugin::Instance()->onCompleteRewardedVideo.emit();
  EXPECT_EQ(g.prefs->get_int("XP", 0), 2500);
}

TEST(VehicleSelection, LayoutRewards) {
  Garage g;
  g.prefs->set_int("XP", 1000);
  VehicleSelection& v = g.open_garage();
  v.onRewardedVideoAdShownEvent();
  EXPECT_EQ(g.prefs->get_int("XP", 0), 1200);
  EXPECT_EQ(v.XPText->text, "   1,200");
  // Four presses reach vehicle 4, whose key is unLockCar5. The reward opens it while it is on
  // show, so the select button has to replace the lock panel without another arrow press.
  for (int i = 0; i < 4; ++i) v.OnNextButton();
  v.car_Rewawd();
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(g.prefs->get_int("unLockCar" + std::to_string(i), 0), i <= 3 || i == 5 ? 1 : 0) << i;
  EXPECT_TRUE(v.selectButton->active_self());
  EXPECT_FALSE(v.Lockeddialoge->active_self());
}

// With mode 0 there is no presentation: the loading screen is up as soon as the button returns,
// and the garage stays enabled, unlike after back(). The gameplay scene is then built once, within
// 20.1 s.
TEST(VehicleSelection, SelectInCareerModeLoadsAtOnce) {
  Garage g;
  g.prefs->set_int("Mode", 0);
  g.prefs->set_int("unLockCar3", 1);
  VehicleSelection& v = g.open_garage();
  v.OnNextButton();
  v.OnNextButton();
  v.SelectButton();
  EXPECT_EQ(GameConstant::vehicle_no, 2);
  EXPECT_TRUE(g.menu->enabled());
  EXPECT_TRUE(v.enabled());
  EXPECT_FALSE(g.menu->leveload);
  EXPECT_TRUE(g.menu->loadingScreenObject->active_self());
  g.run_seconds(20.1);
  EXPECT_EQ(g.level1_builds, 1);
}

// Times count from the press. The sound starts at once and is stopped between 2.95 and 3.05 s; the
// loading screen replaces the presentation between 3.95 and 4.05 s.
TEST(VehicleSelection, SelectInRaceModePresentsForFourSeconds) {
  Garage g;
  g.prefs->set_int("Mode", 3);  // any non-zero value is the race
  VehicleSelection& v = g.open_garage();
  g.clear_effect();
  v.SelectButton();
  EXPECT_EQ(g.effect(), "character");
  EXPECT_TRUE(v.characterSelectScreen->active_self());
  EXPECT_FALSE(g.menu->vehicleSelection->active_self());
  EXPECT_FALSE(g.menu->garage->active_self());
  EXPECT_TRUE(g.menu->leveload);
  g.run_seconds(2.95);
  // Cleared just before the stop, so finding "character" again afterwards proves the clip was
  // assigned in that tenth of a second and not left over from the press.
  g.clear_effect();
  g.run_seconds(0.1);  // the presentation sound is stopped
  EXPECT_EQ(g.effect(), "character");
  EXPECT_FALSE(SoundManager_Script::_instance->effect_channel()->playing);
  g.run_seconds(0.9);  // 3.95 s
  EXPECT_TRUE(g.menu->leveload);
  g.run_seconds(0.1);
  EXPECT_FALSE(g.menu->leveload);
  EXPECT_TRUE(g.menu->loadingScreenObject->active_self());
}

TEST(VehicleSelection, BackButtonReturnsToTheHomeScreen) {
  Garage g;
  VehicleSelection& v = g.open_garage();
  // Hidden by hand first, so the button itself has to bring the home screen back for the check to
  // pass.
  g.menu->main_menu_screen->set_active(false);
  v.BackButton();
  EXPECT_TRUE(g.menu->main_menu_screen->active_self());
  EXPECT_FALSE(g.menu->vehicleSelection->active_self());
  EXPECT_FALSE(g.menu->garage->active_self());
}

// Leaving disables the garage but keeps its position, so coming back shows vehicle 2 and not
// vehicle 0.
TEST(VehicleSelection, ReenteringKeepsTheLastVehicle) {
  Garage g;
  VehicleSelection& v = g.open_garage();
  v.OnNextButton();
  v.OnNextButton();
  v.back();
  g.menu->VehicleSelection();
  EXPECT_EQ(v.carNo, 2);
}

}  // namespace
}  // namespace menus::test
