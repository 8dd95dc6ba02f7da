// The player's car in a window on the shipped level, driven by the console:
// the nitro flame's particles behind it, the tail lamps on the brake, the
// wheels rolling and steering as drawn, smoke from the handbrake, the
// particles standing still while the game is paused, sparks from a hard hit,
// dust off the road and a sliding traffic car's smoke.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/window_shot.hpp"

namespace nl::test {
namespace {

// Career level 1 on the shipped data, the countdown over and the engine started.
constexpr const char* kOnTheGrid = R"(pref-int Mode 0
pref-int "Selected Level" 1
pref-int "Levels Unlocked" 2
scene Level1
seconds 3.2
press Canvas/Primary/EngineButton
)";

const std::string kScript = std::string(kOnTheGrid) + R"(set Canvas/DriveCanvas gas 1
seconds 2.5
print Vehicles/Vehicle0/FrontWheels/FrontLeft spin
print-particles
screenshot {shot:coasting}
set Canvas/DriveCanvas gas 0
set Canvas/DriveCanvas brake 1
frames 3
screenshot {shot:braking}
set Canvas/DriveCanvas brake 0
set Canvas/DriveCanvas gas 1
set Canvas/DriveCanvas steer 1
frames 10
print Vehicles/Vehicle0/FrontWheels/FrontLeft spin
print Vehicles/Vehicle0/FrontWheels/FrontLeft steer
set Canvas/DriveCanvas handbrake 1
frames 15
print-particles
set Canvas/DriveCanvas handbrake 0
set Canvas/DriveCanvas steer 0
set Canvas/DriveCanvas nitro 1
frames 20
screenshot {shot:boosting}
press Canvas/Primary/Group1/PauseButton
seconds 1.5
print-particles
seconds 0.5
print-particles
)";

// What the script printed: one JSON object a line.
std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::vector<nlohmann::json> reads;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '{') reads.push_back(nlohmann::json::parse(line));
  return reads;
}

// The chase camera holds the car in the middle of the lower half of the picture.
bool flame_coloured(Rgb c) { return c.r > 200 && c.g > 90 && c.g < 235 && c.b < 150 && c.r - c.b > 100; }
bool lamp_lit(Rgb c) { return c.r >= 250 && c.g < 170 && c.b < 170; }

// One window run (a few seconds each, so the four looks share it).
TEST(VehicleLook, FlameLampsWheelsAndParticlesAsDrawn) {
  Shot shot = shoot_window(std::string(NL_SOURCE_DIR) + "/data", 1280, 720, {}, kScript);
  if (shot.no_gl()) GTEST_SKIP() << "no GL context here: " << shot.err;
  ASSERT_EQ(shot.status, 0) << shot.err;
  const std::vector<nlohmann::json> reads = json_lines(shot.out);
  ASSERT_EQ(reads.size(), 7u) << shot.out;
  for (const char* name : {"coasting", "braking", "boosting"}) ASSERT_EQ(shot.named[name].w, 1280) << name;
  const Shot &coasting = shot.named["coasting"], &braking = shot.named["braking"], &boosting = shot.named["boosting"];

  {
    SCOPED_TRACE("a boost shows the flame behind the car");
    // Under the bumper, above the speedometer.
    auto behind = [](const Shot& s) { return s.count(540, 520, 740, 625, flame_coloured); };
    EXPECT_GT(behind(boosting), 150) << "no flame behind the boosting car";
    EXPECT_LT(behind(coasting), 20) << "a flame with no boost";
  }
  {
    SCOPED_TRACE("the tail lamps burn brighter on the brake");
    const int off = coasting.count(500, 380, 780, 620, lamp_lit), on = braking.count(500, 380, 780, 620, lamp_lit);
    EXPECT_GT(on, 800) << "no lit brake lamps";
    EXPECT_GT(on, 3 * off) << "the lamps are no brighter on the brake: " << off << " then " << on;
  }
  {
    SCOPED_TRACE("the wheels roll with the car and the front ones steer");
    const float rolled = reads[0]["value"], later = reads[2]["value"], steer = reads[3]["value"];
    EXPECT_NE(rolled, 0) << "the wheels did not roll while driving";
    EXPECT_NE(rolled, later) << "the wheels stopped rolling";
    EXPECT_GT(steer, 5) << "held right, the front wheels are not turned right";
  }
  {
    SCOPED_TRACE("the tyres smoke on the handbrake, not when driven straight");
    EXPECT_EQ(reads[1]["particles"], 0) << "smoke or flame while driving straight on the road";
    EXPECT_GT(reads[4]["particles"].get<int>(), 10) << "no smoke from the handbrake turn";
  }
  {
    SCOPED_TRACE("the particles stand still while paused");
    EXPECT_GT(reads[5]["particles"].get<int>(), 0) << "the paused boost shows no flame";
    EXPECT_EQ(reads[5], reads[6]) << "the particles moved while paused";
  }
}

// Flung sideways into the rival standing beside it at the start: hard enough
// (18 m/s) the hit throws sparks, gently (16 m/s) it is only a touch.
std::string fling_script(float speed) {
  return std::string(kOnTheGrid) + "frames 1\nset Vehicles/Vehicle0 velocity [" +
         std::to_string(speed) + R"(, 0, 0]
frames 20
print Vehicles/Vehicle0 impacts
print Vehicles/Vehicle0 last_impact
print Vehicles/Vehicle0 spark_impulse
screenshot {shot:hit}
)";
}

bool spark_coloured(Rgb c) { return c.r > 235 && c.g > 190 && c.b > 60 && c.b < 215 && c.r - c.b > 40; }

TEST(VehicleLook, AHardHitThrowsSparksWhereTheCarsMeetAndATouchNone) {
  struct Case {
    float speed;
    bool hard;
  };
  for (const Case c : {Case{18, true}, Case{16, false}}) {
    SCOPED_TRACE(c.speed);
    Shot shot = shoot_window(std::string(NL_SOURCE_DIR) + "/data", 1280, 720, {}, fling_script(c.speed));
    if (shot.no_gl()) GTEST_SKIP() << "no GL context here: " << shot.err;
    ASSERT_EQ(shot.status, 0) << shot.err;
    std::vector<nlohmann::json> reads;
    for (const nlohmann::json& j : json_lines(shot.out)) reads.push_back(j["value"]);
    ASSERT_EQ(reads.size(), 3u) << shot.out;
    ASSERT_GT(reads[0].get<int>(), 0) << "the cars did not meet";
    const float impulse = reads[1], sparks_from = reads[2];
    ASSERT_EQ(impulse >= sparks_from, c.hard) << "a hit of " << impulse << " N s";
    const Shot& hit = shot.named["hit"];
    ASSERT_EQ(hit.w, 1280);
    // Where the player's car (in the middle) and the rival (to its right) meet, and above.
    const int sparks = hit.count(600, 360, 900, 560, spark_coloured);
    if (c.hard)
      EXPECT_GT(sparks, 200) << "no sparks where the cars met";
    else
      EXPECT_EQ(sparks, 0) << "sparks from a touch";
  }
}

// The same speed on the asphalt, then on the shoulder beside it (3 m of
// ground between the road's edge and the fail zones).
const std::string kDustScript = std::string(kOnTheGrid) + R"(frames 5
set Vehicles/Vehicle0 velocity [0, 0, 14]
set Canvas/DriveCanvas gas 0.6
frames 30
print-particles
screenshot {shot:road}
set Vehicles/Vehicle0 local_position [-5.3, 0, 20]
frames 5
set Vehicles/Vehicle0 velocity [0, 0, 14]
frames 30
print-particles
print-drawn Vehicles/Vehicle0
screenshot {shot:shoulder}
)";

// Light brown, neither the grass, the grey road nor the red car.
bool dust_coloured(Rgb c) { return c.r >= c.g && c.g > c.b + 20 && c.r - c.g < 50 && c.r > 120; }

TEST(VehicleLook, DustRisesBehindTheWheelsOnTheGroundBesideTheRoadAndNotOnIt) {
  Shot shot = shoot_window(std::string(NL_SOURCE_DIR) + "/data", 1280, 720, {}, kDustScript);
  if (shot.no_gl()) GTEST_SKIP() << "no GL context here: " << shot.err;
  ASSERT_EQ(shot.status, 0) << shot.err;
  const std::vector<nlohmann::json> reads = json_lines(shot.out);
  ASSERT_EQ(reads.size(), 3u) << shot.out;
  const float x = reads[2]["position"][0];
  ASSERT_LT(x, -4.9f) << "the car is not on the shoulder";
  EXPECT_EQ(reads[0]["particles"], 0) << "dust on the asphalt";
  EXPECT_GT(reads[1]["particles"].get<int>(), 10) << "no dust on the shoulder";
  // Behind the car, above the speedometer.
  auto behind = [](const Shot& s) { return s.count(460, 530, 820, 630, dust_coloured); };
  const int on_road = behind(shot.named["road"]), on_shoulder = behind(shot.named["shoulder"]);
  EXPECT_LT(on_road, 50) << "dust-coloured behind the car on the road";
  EXPECT_GT(on_shoulder, 3000) << "no dust to see behind the car on the shoulder";
}

// A traffic car, made a full vehicle and put in the player's lane ahead, pushed
// sideways for a sixth of a second (as a knock would) while the racers stand.
std::string slide_script() {
  std::string s = std::string(kOnTheGrid) + R"(frames 5
print-particles
set Traffic/TrafficCar0 cruising false
set Traffic/TrafficCar0 is_kinematic false
set Traffic/TrafficCar0 local_position [-1.8, 0, 12]
frames 5
)";
  for (int i = 0; i < 10; ++i) s += "set Traffic/TrafficCar0 velocity [-8, 0, 4]\nframes 1\n";
  return s + "print-particles\nprint-drawn Traffic/TrafficCar0\n";
}

TEST(VehicleLook, ATrafficCarSlidingSmokesAsThePlayersDoes) {
  Shot shot = shoot_window(std::string(NL_SOURCE_DIR) + "/data", 1280, 720, {}, slide_script());
  if (shot.no_gl()) GTEST_SKIP() << "no GL context here: " << shot.err;
  ASSERT_EQ(shot.status, 0) << shot.err;
  const std::vector<nlohmann::json> reads = json_lines(shot.out);
  ASSERT_EQ(reads.size(), 3u) << shot.out;
  EXPECT_EQ(reads[0]["particles"], 0) << "smoke before anything slid";
  ASSERT_GT(reads[1]["particles"].get<int>(), 8) << "no smoke from the sliding traffic car";
  const nlohmann::json &centre = reads[1]["centre"], &car = reads[2]["position"];
  const float dx = centre[0].get<float>() - car[0].get<float>(), dz = centre[2].get<float>() - car[2].get<float>();
  EXPECT_LT(std::hypot(dx, dz), 3.0f) << "the smoke is not at the traffic car: " << centre << " and " << car;
}

}  // namespace
}  // namespace nl::test
