#pragma once
// The autopilot of --autoplay: it answers the consent question, clicks
// through the menus as a player would, drives the level along its path and
// prints a one-line JSON summary.
#include <iosfwd>
#include <vector>

#include <glm/vec3.hpp>

#include "app/options.hpp"

namespace nl {
class VehicleController;
}

namespace nl::app {

struct Session;

/// Plays one --autoplay run from scene 0 on; returns the exit status (0 on
/// an outcome, 1 on timeout, 2 when the menus cannot be played as asked).
int run_autoplay(Session& s, const RunOptions& o, std::ostream& out, std::ostream& err);

/// Pure pursuit along a path of points: full throttle, steering toward the
/// point `look_ahead` metres ahead. `next` is the path point being driven to
/// and only moves forward.
struct PathFollower {
  std::vector<glm::vec3> points;
  std::size_t next = 0;
  float look_ahead = 8;

  void drive(VehicleController& v);
};

}  // namespace nl::app
