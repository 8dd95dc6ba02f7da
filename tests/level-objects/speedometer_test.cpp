// The HUD speedometer on the shipped gameplay scene: its number follows the
// player's car in the player's unit.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "level-play/gameplay_script_handler.hpp"
#include "level-play/shipped_game.hpp"
#include "platform/services/speed_unit.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

// The rows pin how a locale name is read: an encoding or @ suffix makes no difference, and the
// territory has to match as a whole, so en_USA gives km/h although it begins with en_US. Names
// without a territory, and the empty name, fall back to km/h.
TEST(SpeedUnit, MilesWhereTheRoadsAreSignedInThem) {
  const struct {
    const char* locale;
    SpeedUnit unit;
  } cases[] = {
      {"en_US.UTF-8", SpeedUnit::mph}, {"en_GB", SpeedUnit::mph},         {"en_LR.UTF-8@x", SpeedUnit::mph},
      {"de_DE.UTF-8", SpeedUnit::kmh}, {"fr_CA@euro", SpeedUnit::kmh},    {"C", SpeedUnit::kmh},
      {"C.UTF-8", SpeedUnit::kmh},     {"", SpeedUnit::kmh},              {"en_USA", SpeedUnit::kmh},
  };
  for (const auto& c : cases) EXPECT_EQ(speed_unit_for_locale(c.locale), c.unit) << c.locale;
}

// Sets LC_ALL for one test and puts it back.
struct Locale {
  std::string old;
  // Tells a variable that was unset from one that was set but empty, as both leave old empty.
  bool had = false;
  explicit Locale(const char* name) {
    if (const char* v = std::getenv("LC_ALL")) {
      // Copied into a string because the pointer from getenv may go stale once setenv changes the
      // variable.
      old = v;
      had = true;
    }
    setenv("LC_ALL", name, 1);
  }
  ~Locale() { had ? setenv("LC_ALL", old.c_str(), 1) : unsetenv("LC_ALL"); }
};

struct SpeedCase {
  const char* locale;
  const char* unit;
  float per_kmh;
};

class Speedometer : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(Speedometer, ShowsThePlayersSpeedAsItChanges) {
  const SpeedCase& c = GetParam();
  // Set before the game is built and restored after it is destroyed, since locals go in reverse
  // order; the whole life of the game sees one locale.
  Locale locale(c.locale);
  ShippedGame game(0, 1, 1);
  game.prefs->set_int("Levels Unlocked", 2);
  Engine& e = game.engine;
  e.load_scene_now(2);
  e.run_frames(200);  // the countdown
  auto* g = Gameplay_Script_Handler::gsh.get();
  ASSERT_TRUE(g);
  g->StartEngine();
  const Text* value = e.find("Canvas/Primary/Speedometer/Value")->get_component<Text>();
  const Text* unit = e.find("Canvas/Primary/Speedometer/Unit")->get_component<Text>();
  const VehicleController* car = g->Player->get_component<VehicleController>();
  ASSERT_TRUE(value && unit && car);
  e.run_frames(1);
  EXPECT_EQ(unit->text, c.unit);
  EXPECT_EQ(value->text, "0") << "parked at " << car->speed_kmh() << " km/h";

  e.input().queue_key(Key::Up, true);
  std::string last = value->text;
  int changes = 0;
  for (int i = 0; i < 240; ++i) {
    e.run_frames(1);
    if (value->text != last) ++changes;
    last = value->text;
    // The cast cuts the fraction off instead of rounding: 50 km/h in mph is 31.07 and shows as 31.
    // The absolute value keeps the number positive when the car rolls backwards.
    EXPECT_EQ(value->text, std::to_string(static_cast<long>(std::abs(car->speed_kmh()) * c.per_kmh)))
        << "after " << i << " frames of gas";
  }
  EXPECT_GT(std::stoi(value->text), 20);
  EXPECT_GT(changes, 20) << "the number stood still while the car gathered speed";
  // The dial is a fraction of top speed with both figures in km/h, so it does not depend on the
  // unit shown.
  const float dial = e.find("Canvas/Primary/Speedometer/DialTrack/Dial")->get_component<Image>()->fill_amount;
  EXPECT_NEAR(dial, std::abs(car->speed_kmh()) / car->top_speed, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(LevelObjects, Speedometer,
                         ::testing::Values(SpeedCase{"de_DE.UTF-8", "km/h", 1.0f},
                                           SpeedCase{"en_US.UTF-8", "mph", 1.0f / 1.609344f}));

}  // namespace
}  // namespace nl::test
