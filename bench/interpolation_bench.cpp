// How evenly the player's car moves on screen at common display rates: the
// car (the shipped player vehicle's tuning) holds its top speed on a flat
// straight, and every frame's drawn displacement is compared with the last.
// The figure is the variation of those displacements (standard deviation
// over mean); the stepped pose, which the game reads, is shown beside it.
//
//   interpolation_bench [SECONDS]     default 4 s of steady driving per rate
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace {

struct Variation {
  double mean = 0, spread = 0;  // metres per frame; standard deviation over mean
};

Variation variation(const std::vector<double>& moves) {
  Variation v;
  if (moves.empty()) return v;
  for (double m : moves) v.mean += m;
  v.mean /= static_cast<double>(moves.size());
  double sq = 0;
  for (double m : moves) sq += (m - v.mean) * (m - v.mean);
  const double sd = std::sqrt(sq / static_cast<double>(moves.size()));
  v.spread = v.mean > 0 ? sd / v.mean : 0;
  return v;
}

struct Row {
  Variation drawn, stepped, camera;
  double kmh = 0;
};

Row measure(int hz, double seconds) {
  nl::EngineSettings settings;
  settings.frame_time = 1.0 / hz;
  nl::Engine engine(settings);
  auto world = nl::physics::attach_bullet_world(engine);
  engine.create_object("Ground").add_component<nl::PlaneCollider>();
  nl::SceneObject& car = engine.create_object("Vehicle");
  car.transform.local_position = {0, 0.2f, 0};
  auto& v = car.add_component<nl::VehicleController>();
  car.add_component<nl::RigidBody>().mass = 1200;
  v.top_speed = 160;
  v.engine_torque = 2500;
  v.accepts_control = true;
  v.throttle_input = 1;
  auto& cam = engine.create_object("DriveCam").add_component<nl::VehicleCamera>();
  cam.target = nl::Ref<nl::SceneObject>(car);

  // Up to its top speed, then held there.
  engine.run_until([&] { return engine.time().game_time() > 20; }, 100000);
  std::vector<double> drawn, stepped, camera;
  glm::vec3 last_drawn = engine.drawn_position(car), last_stepped = car.world_position();
  glm::vec3 last_cam = cam.object().world_position();
  const auto frames = static_cast<int>(seconds * hz);
  for (int i = 0; i < frames; ++i) {
    engine.run_frame();
    const glm::vec3 d = engine.drawn_position(car), s = car.world_position(), c = cam.object().world_position();
    drawn.push_back(glm::distance(d, last_drawn));
    stepped.push_back(glm::distance(s, last_stepped));
    camera.push_back(glm::distance(c, last_cam));
    last_drawn = d;
    last_stepped = s;
    last_cam = c;
  }
  return {variation(drawn), variation(stepped), variation(camera), v.speed_kmh()};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "interpolation_bench: SECONDS must be a number above 0\n");
    return 2;
  }
  std::printf("car at steady speed on a straight, physics at 50 steps/s; variation = sd / mean of the\n");
  std::printf("frame-to-frame displacement (target: drawn below 5 %%)\n\n");
  std::printf("| rate    | speed      | drawn  | stepped | camera | drawn m/frame |\n");
  std::printf("|---------|------------|--------|---------|--------|---------------|\n");
  bool all_under = true;
  for (int hz : {60, 75, 120, 144}) {
    const Row r = measure(hz, seconds);
    all_under = all_under && r.drawn.spread < 0.05;
    std::printf("| %3d Hz  | %5.1f km/h | %5.2f%% | %6.1f%% | %5.2f%% | %13.4f |\n", hz, r.kmh, r.drawn.spread * 100,
                r.stepped.spread * 100, r.camera.spread * 100, r.drawn.mean);
  }
  std::printf("\n%s\n", all_under ? "every rate under 5 %" : "SOME RATE AT OR OVER 5 %");
  return 0;
}
