#pragma once
// How a computer driver deals with slower cars just ahead in its line: it
// moves over to a free lane it is allowed to use and back again once its own
// line is clear, or, with no lane free, eases off behind the car in front.
// The cars it sees are the other AI-driven vehicles (traffic and opponents).
#include <cmath>

#include <glm/vec3.hpp>

namespace nl {

class AIDriver;
class VehicleController;

namespace ai {

/// What the driver does this step: where its line lies (metres to the right
/// of its lane) and the speed it may hold (km/h).
struct TrafficCall {
  float line = 0;
  float speed_cap_kmh = INFINITY;
};

// Sight lines: cars count from kBehind metres behind (beside us, when
// changing lane) to kMinGap metres plus kHeadway seconds of our speed ahead,
// within kHalfWidth metres of a line.
constexpr float kBehind = 6;
constexpr float kMinGap = 10;
constexpr float kHeadway = 1.6f;
constexpr float kHalfWidth = 2.0f;

/// Chooses the line and the speed cap for `self`, driving `v` along the
/// path direction `along` (flat, unit). Looks at every other driver seen.
TrafficCall read_traffic(const AIDriver& self, const VehicleController& v, glm::vec3 along);

/// The drivers that others can see; AIDriver adds itself while enabled.
void seen(AIDriver& d);
void unseen(AIDriver& d);

}  // namespace ai
}  // namespace nl
