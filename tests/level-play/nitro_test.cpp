/*
 * Exercises the nitro boost from the button press to the refill, first in a small built scene and
 * then on the shipped vehicles. NitroScene wires the player's car, its controls, a gauge, a blur
 * image and a camera into the game object; a test sets the controls, runs frames and reads back
 * the flag, reserve, flame and field of view. The step counts rest on a burn of 25 per second in
 * physics steps of 0.02 s, or 0.5 a step, and on a boost that ends at a reserve of 5.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "level-play/gameplay_fixture.hpp"
#include "level-play/nitro_camera.hpp"
#include "level-play/nitro_step.hpp"
#include "level-play/shipped_game.hpp"

namespace nl::test {
namespace {

/// Counts physics steps, after the vehicles' own (it comes later in scene order).
class StepCounter : public Component {
 public:
  // Must be set before the first physics step, which reads it unchecked; NitroScene sets it right
  // after adding the component.
  Gameplay_Script_Handler* game = nullptr;
  int steps = 0, boosting_steps = 0;
  void on_physics_step() override {
    ++steps;
    if (game->isNosActive) ++boosting_steps;
  }
};

struct NitroScene {
  GameplayScene s;
  VehicleController* car = nullptr;
  DriveControls* controls = nullptr;
  Camera* lens = nullptr;
  StepCounter* counter = nullptr;
  Image* gauge = nullptr;

  // The speed is given in km/h and stored as m/s along z: 60 becomes 60 / 3.6 = 16.67. The two
  // frames run before the car is changed, so the values set here come after the scene's own
  // start-up.
  explicit NitroScene(float kmh, float reserve = 100, bool nitro = true) {
    s.build();
    s.engine.run_frames(2);
    Gameplay_Script_Handler& g = *s.game;
    car = &s.player();
    car->nitro_enabled = nitro;
    car->nitro_reserve = reserve;
    car->nitro_consumption = 25;
    car->accepts_control = true;
    car->get_component<RigidBody>()->velocity = {0, 0, kmh / 3.6f};
    // Part3 alone starts switched off, because flame() reads child 3 and must find it dark before
    // a boost.
    for (int i = 0; i < 4; ++i) s.engine.create_object("Part" + std::to_string(i), g.Player.get()).set_active(i != 3);
    controls = s.find("Canvas/DriveCanvas").get_component<DriveControls>();
    gauge = &s.engine.create_object("NosFill", &s.find("Canvas")).add_component<Image>();
    g.nosfilling = gauge;
    g.blurImage = &s.engine.create_object("Blur", &s.find("Canvas"));
    g.blurImage->set_active(false);
    g.slowMoButton = &s.engine.create_object("SlowMo", &s.find("Canvas"));
    SceneObject& cam = s.engine.create_object("Cam");
    lens = &cam.add_component<Camera>();
    g.driveCamera = &cam;
    counter = &s.engine.create_object("Counter").add_component<StepCounter>();
    counter->game = &g;
  }
  bool flame() { return s.game->Player->child(3)->active_self(); }
  /// A short press of the nitro button (some frames have no physics step),
  /// then everything let go.
  void tap_nitro() {
    controls->nitro = 1;
    controls->gas = 1;
    s.engine.run_frames(3);
    controls->nitro = 0;
    controls->gas = 0;
  }
};

TEST(Nitro, OnePressBoostsFor190StepsThenRefillsAfter15Seconds) {
  NitroScene n(60);
  n.tap_nitro();
  n.s.engine.run_frames(2);
  ASSERT_TRUE(n.s.game->isNosActive);
  // Self-sustaining: the pedal and the button are let go, the hand-over holds them full.
  EXPECT_FLOAT_EQ(n.car->throttle_input, 1);
  // 2.5 is the boost input with the button held and 1 the one without it, as the check after the
  // boost shows.
  EXPECT_FLOAT_EQ(n.car->boost_input, 2.5f);
  EXPECT_TRUE(n.s.game->blurImage->active_self());
  EXPECT_FALSE(n.s.game->slowMoButton->active_self());
  EXPECT_TRUE(n.flame());
  EXPECT_TRUE(n.car->get_component<NitroEffects>()->nos_sound);
  EXPECT_GT(n.lens->field_of_view, 60) << "the view widens while boosting";

  ASSERT_TRUE(n.s.engine.run_until([&] { return !n.s.game->isNosActive; }, 1000));
  // The reserve falls from 100 to 5 at 0.5 a step: 95 / 0.5 = 190.
  EXPECT_EQ(n.counter->boosting_steps, 190);
  EXPECT_FLOAT_EQ(n.car->nitro_reserve, 5);
  EXPECT_FLOAT_EQ(n.gauge->fill_amount, 0.05f);
  EXPECT_FALSE(n.s.game->blurImage->active_self());
  EXPECT_TRUE(n.s.game->slowMoButton->active_self());
  EXPECT_FALSE(n.flame());
  // The refill delay is measured in physics steps from here, since frames and steps do not match
  // one to one.
  const int ended = n.counter->steps;
  n.s.engine.run_frame();
  EXPECT_FLOAT_EQ(n.car->throttle_input, 0) << "the pedal is the player's again";
  EXPECT_FLOAT_EQ(n.car->boost_input, 1);

  // 15 s of waiting, then two thirds of the burn rate per second.
  n.s.engine.run_until([&] { return n.counter->steps - ended >= 745; }, 2000);
  // 745 steps are 14.9 s, just short of the 15 s wait, so the reserve has not moved yet.
  EXPECT_FLOAT_EQ(n.car->nitro_reserve, 5);
  n.s.engine.run_until([&] { return n.car->nitro_reserve > 5; }, 100);
  // 15 s are 750 steps and the refill shows on the one after; the margin of 1 allows for rounding
  // in the summed time.
  EXPECT_NEAR(n.counter->steps - ended, 751, 1);
  // One refill step adds 25 / 1.5 * 0.02 = 0.333, so the reserve reads 5.333.
  EXPECT_NEAR(n.car->nitro_reserve, 5 + 25 / 1.5f * 0.02f, 1e-4);
  n.s.engine.run_frames(600);
  // From 5 to 100 takes 95 / 0.333 = 285 steps, which the 600 frames leave ample room for. The
  // last step may overshoot 100, but by less than one step's refill.
  EXPECT_GE(n.car->nitro_reserve, 100);
  EXPECT_LT(n.car->nitro_reserve, 100 + 25 / 1.5f * 0.02f) << "no more refill once full";
  EXPECT_FLOAT_EQ(n.gauge->fill_amount, n.car->nitro_reserve / 100);
}

struct ThresholdCase {
  const char* name;
  float kmh, reserve;
  bool boosts;
};

class NitroThresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(NitroThresholds, BoostsOnlyAboveTheSpeedAndReserveLimits) {
  const ThresholdCase& c = GetParam();
  NitroScene n(c.kmh, c.reserve);
  n.controls->nitro = 1;
  // From 10 down to 5 at 0.5 a step is ten steps, so running many more frames would find the
  // smallest boost already over.
  n.s.engine.run_frames(6);  // a few steps: a boost from 10 lasts ten
  EXPECT_EQ(n.s.game->isNosActive, c.boosts);
  EXPECT_EQ(n.s.game->blurImage->active_self(), c.boosts);
  EXPECT_EQ(n.flame(), c.boosts);
  if (!c.boosts) {
    // A refused boost must cost nothing, while the gauge still shows the reserve: 5 reads as 0.05.
    EXPECT_FLOAT_EQ(n.car->nitro_reserve, c.reserve);
    EXPECT_FLOAT_EQ(n.gauge->fill_amount, c.reserve / 100);
    EXPECT_FALSE(n.car->get_component<NitroEffects>()->nos_sound->playing);
    EXPECT_FLOAT_EQ(n.lens->field_of_view, 60);
  } else {
    EXPECT_LT(n.car->nitro_reserve, c.reserve);
  }
}

INSTANTIATE_TEST_SUITE_P(LevelPlay, NitroThresholds,
                         ::testing::Values(ThresholdCase{"too_slow", 14.5f, 100, false},
                                           ThresholdCase{"just_fast_enough", 15.5f, 100, true},
                                           ThresholdCase{"reserve_at_the_limit", 60, 5, false},
                                           ThresholdCase{"reserve_above", 60, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Nitro, AVehicleWithNitroOffLeavesTheGaugeAndFlagAlone) {
  NitroScene n(60, 80, false);
  // Deliberately not 80 / 100 = 0.8, so that any write of the reserve to the gauge would show.
  n.gauge->fill_amount = 0.42f;
  n.s.game->isNosActive = false;
  n.controls->nitro = 1;
  n.s.engine.run_frames(30);
  EXPECT_FALSE(n.s.game->isNosActive);
  EXPECT_FLOAT_EQ(n.gauge->fill_amount, 0.42f);
  EXPECT_FLOAT_EQ(n.car->nitro_reserve, 80);
  EXPECT_EQ(n.car->get_component<NitroEffects>(), nullptr);
  EXPECT_FLOAT_EQ(n.car->boost_input, 2.5f) << "the hand-over still passes the button on";
}

TEST(Nitro, TheOpponentGetsNoInputFromTheControls) {
  NitroScene n(60);
  VehicleController& rival = n.s.opponent(1);
  // Accepting control is not enough for the opponent: its own 0.3 has to survive while the
  // player's car gets the full 1.
  rival.accepts_control = true;
  rival.throttle_input = 0.3f;
  n.controls->gas = 1;
  n.s.engine.run_frames(3);
  EXPECT_FLOAT_EQ(n.car->throttle_input, 1);
  EXPECT_FLOAT_EQ(rival.throttle_input, 0.3f);
}

TEST(Nitro, TheBoostZoomIsShortLivedOnTheDriveCamera) {
  NitroScene n(60, 30);  // 50 steps of boost
  SceneObject& rig = n.s.engine.create_object("Rig");
  rig.add_component<VehicleCamera>();
  Camera& lens = n.s.engine.create_object("Lens", &rig).add_component<Camera>();
  // Replaces the fixture's bare camera, which has no VehicleCamera above it to ease the view back.
  n.s.game->driveCamera = &lens.object();
  n.tap_nitro();
  n.s.engine.run_frames(30);
  ASSERT_TRUE(n.s.game->isNosActive);
  EXPECT_GT(lens.field_of_view, 63) << "wider while boosting";
  EXPECT_LT(lens.field_of_view, 80) << "the camera eases it back, so nudges do not pile up";
  ASSERT_TRUE(n.s.engine.run_until([&] { return !n.s.game->isNosActive; }, 600));
  n.s.run_seconds(2);
  EXPECT_NEAR(lens.field_of_view, 60, 0.1);
}

struct ZoomCase {
  const char* name;
  bool widen;
  float kmh;
  float change;  // after both routines have finished
};

class NitroZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(NitroZoom, NudgesTheFieldOfViewOverEightFramesAfterAFrame) {
  const ZoomCase& c = GetParam();
  // Nitro is off so that no real boost starts routines of its own; the boost input is set by hand
  // because the widening depends on it.
  NitroScene n(c.kmh, 100, false);
  n.car->boost_input = 2.5f;
  n.car->start(c.widen ? nitro::widen_camera(Ref<VehicleController>(n.car)) : nitro::narrow_camera());
  // Starting the routine changes nothing yet: the first nudge comes with the next frame.
  EXPECT_FLOAT_EQ(n.lens->field_of_view, 60);
  n.s.engine.run_frame();
  // For the widening case the whole change is 8 * 5 / 60 = 0.667 degrees, so one frame moves the
  // view by 0.083.
  const float step = c.change / 8;
  EXPECT_NEAR(n.lens->field_of_view, 60 + step, 1e-4);
  n.s.engine.run_frames(7);
  EXPECT_NEAR(n.lens->field_of_view, 60 + c.change, 1e-4);
  // Frames past the eighth must add nothing, which shows that the routine has ended.
  n.s.engine.run_frames(5);
  EXPECT_NEAR(n.lens->field_of_view, 60 + c.change, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(LevelPlay, NitroZoom,
                         ::testing::Values(ZoomCase{"widens_while_boosting", true, 60, 8 * 5 / 60.0f},
                                           ZoomCase{"no_widening_unless_boosting", true, 10, 0},
                                           ZoomCase{"narrows", false, 60, -8 * 5 / 60.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every wheel mesh under `o` that is drawn.
int drawn_wheels(const SceneObject& o) {
  int n = 0;
  // Activity is tested through the whole hierarchy, so a wheel under a switched-off parent is not
  // counted although the recursion still reaches it.
  if (auto* m = o.get_component<MeshRenderer>(); m && m->mesh == "wheel" && o.active_in_hierarchy()) ++n;
  for (const auto& c : o.children()) n += drawn_wheels(*c);
  return n;
}

bool clip_file_exists(const Ref<AudioClip>& clip) {
  // The order matters: a null clip stops the test before its path is read.
  return clip && !clip->resolved_path().empty() && std::filesystem::is_regular_file(clip->resolved_path());
}

// The shipped vehicles, the player's six and the rival, each boosted briefly:
// its flame (child 3) burns while the boost runs and goes out after, the four
// wheels stay drawn throughout, the boost hisses and ends with a blow-off.
TEST(Nitro, EveryShippedVehicleShowsItsFlameKeepsItsWheelsAndSounds) {
  constexpr int kPlayerVehicles = 6;
  // Seven passes: 0 to 5 pick the player's vehicles and 6 stands for the rival, which is met in a
  // level driven with vehicle 0.
  for (int vehicle = 0; vehicle <= kPlayerVehicles; ++vehicle) {
    const bool rival = vehicle == kPlayerVehicles;
    SCOPED_TRACE(rival ? std::string("rival") : "vehicle " + std::to_string(vehicle));
    ShippedGame game(0, 1, 1);
    // Has to be set before the scene loads, as the loaded scene brings in the vehicle chosen here.
    GameConstant::vehicle_no = rival ? 0 : vehicle;
    game.engine.load_scene_now(2);
    game.engine.run_frames(2);
    Gameplay_Script_Handler& g = *Gameplay_Script_Handler::gsh;
    ASSERT_EQ(g.VehicleNo.size(), static_cast<std::size_t>(kPlayerVehicles));
    SceneObject& car = rival ? *g.returnCurrentLevelViewModel()->opponentPlayer : *g.Player;
    auto& v = *car.get_component<VehicleController>();
    auto& body = *car.get_component<RigidBody>();
    ASSERT_TRUE(clip_file_exists(v.nitro_clip));
    ASSERT_GE(v.blow_off_clips.size(), 2u);
    for (const auto& c : v.blow_off_clips) EXPECT_TRUE(clip_file_exists(c));
    ASSERT_EQ(drawn_wheels(car), 4);
    ASSERT_FALSE(car.child(nitro::kFlameChild)->active_self()) << "no flame before a boost";

    v.nitro_enabled = true;  // the rival ships without nitro; its flame must be right all the same
    // (6 - 5) / 0.5 = 2.
    v.nitro_reserve = 6;     // a boost of two steps
    auto* controls = g.DriveCanvas->get_component<DriveControls>();
    bool flamed = false, hissed = false;
    // The boost is too short to look for after a fixed number of frames, so each frame is
    // inspected until the flame shows, for 30 at most. The button, boost input and speed are
    // renewed every time; the boost input is written directly because the controls do not reach
    // the rival.
    for (int frame = 0; frame < 30 && !flamed; ++frame) {
      controls->nitro = 1;
      v.boost_input = 2.5f;
      body.velocity = car.forward() * (60 / 3.6f);
      game.engine.run_frame();
      // The effects component may not exist until a boost has begun, hence the null check.
      if (auto* fx = v.get_component<NitroEffects>(); fx && fx->nos_sound->is_playing()) {
        hissed = fx->nos_sound->clip.get() == v.nitro_clip.get() && fx->nos_sound->loop;
        flamed = car.child(nitro::kFlameChild)->active_self();
        EXPECT_EQ(drawn_wheels(car), 4) << "the wheels stay on while boosting";
      }
    }
    EXPECT_TRUE(flamed) << "child 3 is the flame";
    EXPECT_TRUE(hissed) << "the boost plays the vehicle's nitro clip, looping";
    controls->nitro = 0;
    // Waits for the hiss to stop, because the blow-off and the dark flame are checked as what
    // follows the boost.
    ASSERT_TRUE(game.engine.run_until([&] { return !v.get_component<NitroEffects>()->nos_sound->is_playing(); }, 60));
    auto& blow = *v.get_component<NitroEffects>()->blow_sound;
    EXPECT_TRUE(blow.is_playing());
    // Compares clip objects, not names: the sound played has to be one of the very clips the
    // vehicle holds.
    EXPECT_NE(std::find_if(v.blow_off_clips.begin(), v.blow_off_clips.end(),
                           [&](const Ref<AudioClip>& c) { return c.get() == blow.clip.get(); }),
              v.blow_off_clips.end())
        << "the blow-off is one of the vehicle's clips";
    EXPECT_FALSE(car.child(nitro::kFlameChild)->active_self());
    EXPECT_EQ(drawn_wheels(car), 4) << "the wheels stay on after the boost";
  }
}

}  // namespace
}  // namespace nl::test
