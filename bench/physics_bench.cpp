// Cost of one physics step with ten raycast vehicles driving side by side:
// the Bullet world step alone, and the whole step with the vehicles' own
// drive steps (the engine's physics stage).
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace {

struct TenCars {
  nl::Engine engine{settings()};
  std::unique_ptr<nl::physics::BulletWorld> world = nl::physics::attach_bullet_world(engine);

  static nl::EngineSettings settings() {
    nl::EngineSettings s;
    s.frame_time = 0.02;  // one physics step per frame
    return s;
  }
  TenCars() {
    engine.create_object("Ground").add_component<nl::PlaneCollider>();
    for (int i = 0; i < 10; ++i) {
      nl::SceneObject& car = engine.create_object("Car");
      car.transform.local_position = {static_cast<float>(i) * 4.0f, 0.2f, 0};
      auto& v = car.add_component<nl::VehicleController>();
      car.add_component<nl::RigidBody>().mass = 1200;
      v.accepts_control = true;
      v.throttle_input = 0.8f;
      v.steer_input = (i % 2) ? 0.2f : -0.2f;
      v.top_speed = 160;  // circling at top speed for the whole run
    }
    engine.run_frames(50);  // built, on their wheels, moving
  }
};

void BM_WorldStepTenVehicles(benchmark::State& state) {
  TenCars s;
  for (auto _ : state) s.world->step(0.02f);
  state.counters["world_steps"] = static_cast<double>(s.world->steps());
}
BENCHMARK(BM_WorldStepTenVehicles)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFrameTenVehicles(benchmark::State& state) {
  TenCars s;
  for (auto _ : state) s.engine.run_frame();
}
BENCHMARK(BM_PhysicsFrameTenVehicles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
