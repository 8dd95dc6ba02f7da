#include "platform/vehicle/ai_avoidance.hpp"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/statics.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::ai {
namespace {

std::vector<Ref<AIDriver>>& drivers() {
  static std::vector<Ref<AIDriver>> all;
  return all;
}

struct Car {
  float ahead, side, kmh;
};

// The active vehicles without an AI driver, looked up again every second:
// a look every step would cost more than the driving.
struct Undriven {
  std::vector<Ref<VehicleController>> cars;
  double found_at = -1;
};

Undriven& undriven_cache() {
  static Undriven cache;
  return cache;
}

const std::vector<Ref<VehicleController>>& undriven(const AIDriver& self) {
  Undriven& cache = undriven_cache();
  Engine& e = self.engine();
  const double now = e.time().game_time();
  if (cache.found_at < 0 || now < cache.found_at || now - cache.found_at >= 1.0) {
    cache.cars.clear();
    e.for_each_active<VehicleController>([&](VehicleController& v) {
      if (!v.get_component<AIDriver>()) cache.cars.emplace_back(&v);
    });
    cache.found_at = now;
  }
  return cache.cars;
}

const StaticReset reset_seen([] {
  drivers().clear();
  undriven_cache() = {};
});

}  // namespace

void seen(AIDriver& d) {
  unseen(d);
  drivers().emplace_back(&d);
}

void unseen(AIDriver& d) {
  std::erase_if(drivers(), [&](const Ref<AIDriver>& r) { return !r || r.get() == &d; });
}

TrafficCall read_traffic(const AIDriver& self, const VehicleController& v, glm::vec3 along) {
  TrafficCall call{self.dodge_line};
  const glm::vec3 right(along.z, 0, -along.x);
  const glm::vec3 pos = self.object().world_position();
  const float kmh = v.speed_kmh();
  const float range = kMinGap + kmh / 3.6f * kHeadway;

  std::vector<Car> cars;
  for (const Ref<AIDriver>& r : drivers()) {
    const AIDriver* other = r.get();
    if (!other || other == &self || !other->is_active_and_enabled()) continue;
    const auto* ov = other->get_component<VehicleController>();
    if (!ov) continue;
    glm::vec3 rel = other->object().world_position() - pos;
    rel.y = 0;
    const float ahead = glm::dot(rel, along);
    if (ahead >= -kBehind && ahead <= range) cars.push_back({ahead, glm::dot(rel, right), ov->speed_kmh()});
  }
  // Vehicles nobody's AI drives (the player's car) are looked up in the scene,
  // so moving over never sideswipes the player.
  for (const Ref<VehicleController>& r : undriven(self)) {
    const VehicleController* ov = r.get();
    if (!ov || !ov->object().active_in_hierarchy()) continue;
    glm::vec3 rel = ov->object().world_position() - pos;
    rel.y = 0;
    const float ahead = glm::dot(rel, along);
    if (ahead >= -kBehind && ahead <= range) cars.push_back({ahead, glm::dot(rel, right), ov->speed_kmh()});
  }

  // The nearest slower car ahead in `line`; moving over, a car beside counts too.
  auto blocker = [&](float line, bool moving_over) -> const Car* {
    const Car* nearest = nullptr;
    for (const Car& c : cars) {
      if (std::abs(c.side - (line - self.dodge)) >= kHalfWidth) continue;
      if (c.ahead <= 0) {
        if (moving_over) return &c;
        continue;
      }
      if (c.kmh >= kmh - 1) continue;  // as fast as us: nothing to pass
      if (!nearest || c.ahead < nearest->ahead) nearest = &c;
    }
    return nearest;
  };

  const Car* front = blocker(call.line, false);
  if (!front) {
    if (call.line != 0 && !blocker(0, true)) call.line = 0;  // back to its own lane
    return call;
  }
  std::vector<float> lines{0};
  lines.insert(lines.end(), self.dodge_lanes.begin(), self.dodge_lanes.end());
  std::sort(lines.begin(), lines.end(),
            [&](float a, float b) { return std::abs(a - call.line) < std::abs(b - call.line); });
  for (float line : lines)
    if (line != call.line && !blocker(line, true)) {
      call.line = line;
      return call;
    }
  // Boxed in: follow the car in front, dropping back further when close.
  call.speed_cap_kmh = front->kmh * std::clamp(front->ahead / kMinGap, 0.5f, 1.0f);
  return call;
}

}  // namespace nl::ai
