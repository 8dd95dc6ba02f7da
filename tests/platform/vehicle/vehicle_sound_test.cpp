// Vehicle sound: the shipped level's cars through the console, and a car on a
// flat ground for the tyres and the hits. Headless, the silent backend keeps
// what each voice plays: its clip, volume, pitch and place.
#include <algorithm>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_test_util.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_sound.hpp"

namespace nl::test {
namespace {

// Runs a console script on the shipped level and reads its prints back by position. Prints 0 and 1
// are the standing pitch and volume, 2 to 7 the pitch after each second of driving, 8 and 9 volume
// and placement, 10 to 12 the other cars, 13 and 14 the volumes after the level is completed.
// Adding or removing a print shifts the index of those after it.
TEST(VehicleSound, ShippedCarsHaveEnginesThatRevWithTheCarAndStopWhenTheGameFreezes) {
  std::string script =
      "pref-int \"Mode\" 0\n"
      "pref-int \"Selected Level\" 1\n"
      "scene Level1\n"
      "seconds 3.1\n"
      "print Vehicles/Vehicle0/EngineSound pitch\n"
      "print Vehicles/Vehicle0/EngineSound volume\n"
      "press Canvas/Primary/EngineButton\n"
      "set @DriveControls gas 1\n";
  for (int i = 0; i < 6; ++i) script += "seconds 1\nprint Vehicles/Vehicle0/EngineSound pitch\n";
  script +=
      "print Vehicles/Vehicle0/EngineSound volume\n"
      "print Vehicles/Vehicle0/EngineSound spatial\n"
      "print Levels/Level1/Opponent/EngineSound playing\n"
      "print Levels/Level1/Opponent/EngineSound pitch\n"
      "print Traffic/TrafficCar0/EngineSound playing\n"
      "call GameManager level_complete_dailoug\n"
      "seconds 3\n"
      "print Vehicles/Vehicle0/EngineSound volume\n"
      "print Levels/Level1/Opponent/EngineSound volume\n";
  ScriptRun r = run_console_script(script);
  ASSERT_EQ(r.status, 0) << r.raw;
  // Just the print commands yield a line: 2 + 6 + 5 + 2 = 15. Checked with ASSERT because the
  // indices below rely on it.
  ASSERT_EQ(r.lines.size(), 15u) << r.raw;
  auto value = [&](std::size_t i) { return r.lines[i].at("value"); };

  const float idle = value(0);
  EXPECT_NEAR(idle, 0.5f, 0.02f) << "standing, off the throttle";
  float last = idle;
  // Each second's pitch must beat the one before, the first of them the idle pitch, so the engine
  // may not level off within these 6 s.
  for (std::size_t i = 2; i < 8; ++i) {
    EXPECT_GT(value(i).get<float>(), last) << "second " << i - 1 << " of the drive";
    last = value(i);
  }
  EXPECT_GT(last, 1.3f);
  EXPECT_GT(value(8).get<float>(), value(1).get<float>()) << "louder on the throttle";
  EXPECT_EQ(value(9), true);
  EXPECT_EQ(value(10), true) << "the rival's engine";
  EXPECT_GT(value(11).get<float>(), 0.9f) << "the rival is under way";
  EXPECT_EQ(value(12), true) << "a traffic car's engine";
  EXPECT_EQ(value(13), 0.0) << "frozen behind the completion dialog";
  EXPECT_EQ(value(14), 0.0);
}

/// A car on flat ground with the shipped vehicle clips, and a wall ahead of it.
struct Yard {
  Engine engine;
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);
  // These references are bound in the constructor's initializer list, which runs in declaration
  // order: the engine and world exist before the car, and the car before its components.
  SceneObject& car;
  VehicleController& drive;
  VehicleSound& sound;

  // Puts an AudioClip that names the file on an object of its own under assets. The engine owns
  // that object, so the Ref is for use while the Yard lives.
  static Ref<AudioClip> clip(Engine& e, SceneObject& assets, const char* file) {
    auto& c = e.create_object(file, &assets).add_component<AudioClip>();
    c.file = file;
    return Ref<AudioClip>(&c);
  }
  Yard()
      : car(engine.create_object("Car")),
        drive(car.add_component<VehicleController>()),
        sound(car.add_component<VehicleSound>()) {
    SceneObject& assets = engine.create_object("Assets");
    assets.set_active(false);
    sound.engine_clip = clip(engine, assets, "engine_loop.wav");
    sound.skid_clip = clip(engine, assets, "tyre_squeal.wav");
    sound.impact_clip = clip(engine, assets, "impact.wav");
    engine.create_object("Ground").add_component<PlaneCollider>();
    car.add_component<RigidBody>().mass = 1200;
    car.transform.local_position = {0, 0.2f, 0};
    drive.accepts_control = true;
  }
  // Finds the first voice whose file has this name, or null when none is playing it, which the
  // tests read as silence.
  const audio::VoiceInfo* voice(const char* file) const {
    // Static so that the returned pointer outlives the call. The next call replaces the list, so
    // finish with one result before asking for another, as the squeal test does with the engine's
    // voice before it looks up the skid's.
    static std::vector<audio::VoiceInfo> all;
    all = audio::silent_voices();
    for (const auto& v : all)
      if (v.path.filename() == file) return &v;
    return nullptr;
  }
};

TEST(VehicleSound, TyresSquealWhenTheHandbrakeLocksThemAtSpeed) {
  Yard y;
  y.drive.throttle_input = 1;
  y.engine.run_frames(180);
  // Full throttle on a straight line must not count as sliding, so later squeals can be put down
  // to the handbrake.
  EXPECT_EQ(y.voice("tyre_squeal.wav"), nullptr) << "driving straight: no squeal";
  const audio::VoiceInfo* engine = y.voice("engine_loop.wav");
  ASSERT_NE(engine, nullptr);
  ASSERT_TRUE(engine->placement);
  EXPECT_LT(glm::distance(engine->placement->position, y.car.world_position()), 0.01f) << "heard where the car is";
  EXPECT_GT(engine->placement->velocity.z, 10.0f) << "moving with it";

  // Off the throttle with the handbrake on, the wheels lock while the car still has its speed.
  // Three frames on, it is still fast enough to slide.
  y.drive.throttle_input = 0;
  y.drive.handbrake_input = 1;
  y.engine.run_frames(3);
  const audio::VoiceInfo* skid = y.voice("tyre_squeal.wav");
  ASSERT_NE(skid, nullptr);
  EXPECT_GT(skid->volume, 0.2f);
  y.engine.run_frames(600);  // stopped
  // The voice has to be gone from the list; one merely turned down to volume 0 would still be
  // found.
  EXPECT_EQ(y.voice("tyre_squeal.wav"), nullptr);
}

/// Counts the hits its car takes, heard or not.
struct Touches : Component {
  // Tells a quiet touch from no touch at all: the slowest case must reach the wall and still make
  // no sound.
  int n = 0;
  void on_contact(SceneObject&) override { ++n; }
};

TEST(VehicleSound, AHitIsHeardAsHardAsItWas) {
  struct Case {
    float speed;  // m/s into the wall
    bool heard;
  };
  float last_volume = 0;
  // The speeds must rise from case to case, since each heard hit has to be louder than the one
  // before. The silent first case leaves last_volume at 0, so 8 m/s need only beat silence and 25
  // m/s must beat 8.
  for (const Case c : {Case{0.2f, false}, Case{8, true}, Case{25, true}}) {
    SCOPED_TRACE(c.speed);
    Yard y;
    SceneObject& wall = y.engine.create_object("Wall");
    // The gap must stay small so that even the car at 0.2 m/s touches the wall within the 120
    // frames watched.
    wall.transform.local_position = {0, 1, 2.65f};  // a few centimetres ahead of the car's nose
    auto& touches = y.car.add_component<Touches>();
    wall.transform.local_scale = {10, 2, 1};
    wall.add_component<BoxCollider>();
    y.engine.run_frames(30);  // on its wheels
    // Set directly and not built up with the throttle, so the car meets the wall at about the
    // case's own speed. It comes after the settling frames, which would otherwise use up some of
    // it.
    y.car.get_component<RigidBody>()->velocity = {0, 0, c.speed};
    y.drive.brake_input = 0;
    float loudest = 0;
    // Stops at the first frame with an impact voice, so loudest is the volume at which the hit is
    // first heard. A silent case runs through all 120 frames.
    for (int i = 0; i < 120 && loudest == 0; ++i) {
      y.engine.run_frame();
      if (const audio::VoiceInfo* hit = y.voice("impact.wav")) loudest = hit->volume;
    }
    EXPECT_GT(touches.n, 0) << "the car reached the wall";
    EXPECT_EQ(loudest > 0, c.heard) << "impulse " << y.sound.last_impact;
    if (c.heard) {
      EXPECT_GT(loudest, last_volume);
    }
    last_volume = loudest;
  }
}

}  // namespace
}  // namespace nl::test
