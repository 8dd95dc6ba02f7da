// Bodies drawn between their physics steps: smooth on screen at any frame
// rate, stepped for the game, and never smeared across a teleport.
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace nl::test {
namespace {

/// Where the renderer finds the car and its wheel while it draws.
struct RecordingRenderer : Renderer {
  SceneObject* car = nullptr;
  SceneObject* wheel = nullptr;
  std::vector<glm::vec3> car_at, wheel_at;
  void render(Engine&) override {
    car_at.push_back(car->world_position());
    wheel_at.push_back(wheel->world_position());
  }
};

/// Where game code finds its object, every frame and every step.
struct GamePoses : Component {
  std::vector<glm::vec3> frames;
  void on_frame() override { frames.push_back(object().world_position()); }
};

/// A car coasting along +x at 20 m/s with nothing to slow it, at `hz` frames a second.
struct Coasting {
  Engine engine;
  std::unique_ptr<physics::BulletWorld> world;
  SceneObject& car;
  SceneObject& wheel;

  static EngineSettings at(double hz) {
    EngineSettings s;
    s.frame_time = 1.0 / hz;
    return s;
  }
  explicit Coasting(double hz)
      : engine(at(hz)),
        world(std::make_unique<physics::BulletWorld>(engine, physics::WorldSettings{glm::vec3(0.0f)})),
        car(engine.create_object("Car")),
        wheel(engine.create_object("Wheel", &car)) {
    car.add_component<RigidBody>().velocity = {20, 0, 0};
    wheel.transform.local_position = {1, 0, 2};
  }
};

TEST(DrawnPoses, MoveEveryFrameAt144HzWhileGameCodeSeesTheStepsRepeat) {
  Coasting s(144);
  RecordingRenderer r;
  r.car = &s.car;
  r.wheel = &s.wheel;
  s.engine.set_renderer(&r);
  auto& game = s.car.add_component<GamePoses>();
  s.engine.run_frames(3);  // built and stepped
  r.car_at.clear();
  r.wheel_at.clear();
  game.frames.clear();

  s.engine.run_frames(144);
  ASSERT_EQ(r.car_at.size(), 144u);
  int repeats = 0;
  for (std::size_t i = 1; i < r.car_at.size(); ++i) {
    EXPECT_NEAR(r.car_at[i].x - r.car_at[i - 1].x, 20.0f / 144, 0.002f) << "frame " << i;
    // The wheel rides with the drawn car.
    EXPECT_LT(glm::distance(r.wheel_at[i], r.car_at[i] + glm::vec3(1, 0, 2)), 1e-4f) << "frame " << i;
    if (game.frames[i] == game.frames[i - 1]) ++repeats;
  }
  // 50 steps a second in 144 frames: most frames run none.
  EXPECT_GE(repeats, 90);
  // Between frames the car is back on its stepped pose, and the console's
  // drawn position is the one the renderer used.
  EXPECT_EQ(s.car.world_position(), game.frames.back());
  const glm::vec3 drawn = s.engine.drawn_position(s.car);
  EXPECT_EQ(drawn, r.car_at.back());
  EXPECT_LT(drawn.x, s.car.world_position().x) << "drawn between the last two steps";
  s.engine.set_renderer(nullptr);
}

/// Teleports its car 100 m along z once, from the hook it is told.
struct Teleport : Component {
  enum When { OnPhysicsStep, OnFrame } when = OnFrame;
  bool armed = false;
  void jump() {
    if (!armed) return;
    armed = false;
    object().set_world_position(object().world_position() + glm::vec3(0, 0, 100));
  }
  void on_physics_step() override {
    if (when == OnPhysicsStep) jump();
  }
  void on_frame() override {
    if (when == OnFrame) jump();
  }
};

TEST(DrawnPoses, ATeleportIsDrawnWhereTheBodyLandsNeverOnTheWayThere) {
  struct Case {
    const char* name;
    int when;  // -1: between frames, as the console or a scene load does
  };
  const Case cases[] = {
      {"between frames", -1},
      {"in a physics step (a respawn)", Teleport::OnPhysicsStep},
      {"after the steps (a reset button)", Teleport::OnFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Coasting s(144);
    auto& tp = s.car.add_component<Teleport>();
    s.engine.run_frames(10);
    if (c.when < 0) {
      s.car.set_world_position(s.car.world_position() + glm::vec3(0, 0, 100));
    } else {
      tp.when = static_cast<Teleport::When>(c.when);
      tp.armed = true;
      s.engine.run_frame();  // the jump, and the first frame after it when a step follows
      if (tp.when == Teleport::OnPhysicsStep) {
        while (s.car.world_position().z < 50) s.engine.run_frame();
      }
    }
    float last_x = s.engine.drawn_position(s.car).x;
    for (int i = 0; i < 12; ++i) {
      const glm::vec3 drawn = s.engine.drawn_position(s.car);
      EXPECT_NEAR(drawn.z, 100.0f, 1e-3f) << "frame " << i;
      EXPECT_GE(drawn.x, last_x) << "frame " << i;
      EXPECT_LT(drawn.x - last_x, 0.2f) << "frame " << i;
      last_x = drawn.x;
      s.engine.run_frame();
    }
  }
}

/// Carries its kinematic body on at the body's velocity every step, as the traffic moves a cruising car.
struct Carrier : Component {
  void on_physics_step() override {
    const RigidBody* rb = get_component<RigidBody>();
    object().set_world_position(object().world_position() + rb->velocity * engine().time().fixed_step());
  }
};

TEST(DrawnPoses, AKinematicBodyCarriedOnAtItsVelocityMovesEveryFrameAndIsDrawnAtOnceAfterAJump) {
  Coasting s(144);
  auto& rb = *s.car.get_component<RigidBody>();
  rb.is_kinematic = true;
  rb.velocity = {20, 0, 0};
  s.car.add_component<Carrier>();
  s.engine.run_frames(10);
  float last_x = s.engine.drawn_position(s.car).x;
  for (int i = 0; i < 30; ++i) {
    s.engine.run_frame();
    const float x = s.engine.drawn_position(s.car).x;
    EXPECT_NEAR(x - last_x, 20.0f / 144, 0.002f) << "frame " << i;
    EXPECT_LE(x, s.car.world_position().x) << "frame " << i;
    last_x = x;
  }
  s.car.set_world_position(s.car.world_position() + glm::vec3(0, 0, 100));
  for (int i = 0; i < 6; ++i) {
    s.engine.run_frame();
    EXPECT_NEAR(s.engine.drawn_position(s.car).z, 100.0f, 1e-3f) << "frame " << i;
  }
}

TEST(DrawnPoses, AFrozenBodyIsDrawnWhereItStands) {
  Coasting s(144);
  s.engine.run_frames(10);
  s.car.get_component<RigidBody>()->set_kinematic(true);
  s.engine.run_frames(3);
  const glm::vec3 at = s.car.world_position();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.engine.drawn_position(s.car), at);
    s.engine.run_frame();
  }
}

}  // namespace
}  // namespace nl::test
