#pragma once
// The autopilot of --autoplay: it answers the consent question, clicks
// through the menus as a player would, drives the level along its path and
// prints a one-line JSON summary. The pilot itself, reusable for many levels
// in one process, is in autopilot_pilot.hpp.
#include <iosfwd>
#include <vector>

#include <glm/vec3.hpp>

#include "app/options.hpp"
#include "platform/engine/handle.hpp"
#include "platform/vehicle/bend_speed.hpp"

namespace nl {
class SceneObject;
class TrafficSpawner;
class VehicleController;
}  // namespace nl

namespace nl::app {

struct Session;

class Hands;

/// Plays one --autoplay run from scene 0 on; returns the exit status (0 on
/// an outcome, 1 on timeout, 2 when the menus cannot be played as asked).
/// `hands`: how it acts (none: by name, headless).
int run_autoplay(Session& s, const RunOptions& o, std::ostream& out, std::ostream& err, Hands* hands = nullptr);

/// What the autopilot wants of the vehicle for the next frame: the same
/// ranges as the vehicle's inputs.
struct Pedals {
  float throttle = 0, brake = 0, steer = 0, handbrake = 0;
  float boost = 1;  // 1 none .. the full boost
};

/// Sets the vehicle's inputs to the pedals (what a pilot without a window does).
void apply_pedals(VehicleController& v, const Pedals& p);

/// Pure pursuit along a path of points: full throttle, steering toward the
/// point `look_ahead` metres ahead. `next` is the path point being driven to
/// and only moves forward. It brakes for bends ahead, and moves over to the
/// other lane (`line`, metres right of the path) for slower cars in its way.
struct PathFollower {
  std::vector<glm::vec3> points;
  std::size_t next = 0;
  float look_ahead = 8;
  std::vector<float> at;  // distance along the path to each point
  BendProfile bends;      // of points, made with `at`
  // Each segment's middle (x, z) and half its length, to pass over far ones.
  std::vector<glm::vec3> spans;
  // Each run of eight segments: a circle (x, z, radius) holding them all.
  std::vector<glm::vec3> blocks;
  float line = 0, dodge = 0, other_line = 0, home_line = 0;
  bool started = false;
  // Looked up once: a scene walk every frame would cost more than the drive.
  Ref<TrafficSpawner> traffic;
  std::vector<Ref<SceneObject>> rivals;

  /// Works out the next frame's pedals for `v`, which it only reads.
  void drive(const VehicleController& v, Pedals& out);
};

}  // namespace nl::app
