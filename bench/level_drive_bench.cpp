// A whole career level (level 1) played headless on real physics: an AI driver
// steers the player's car with the nitro held, against the easy opponent and
// the traffic. Prints game seconds per wall second and the frame cost split
// into the physics world step and everything else.
#include <chrono>
#include <cstdio>
#include <memory>

#include "level-objects/level_view_model_handler.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

/// Usage: level_drive_bench [CONTENT_DIR]   (default: data, from the source root)
int main(int argc, char** argv) {
  auto content = std::make_shared<const nl::Content>(nl::Content::open(argc > 1 ? argv[1] : "data"));
  auto prefs = nl::SqlitePrefs::open(":memory:");
  double game = 0, wall = 0, physics = 0;
  std::uint64_t frames = 0;
  const int runs = 5;
  for (int run = 0; run < runs; ++run) {
    nl::Engine engine;
    auto world = nl::physics::attach_bullet_world(engine);
    nl::set_content(content);
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list(content->build_list());
    engine.scenes().set_builder(content->builder());
    prefs->set_int("Mode", 0);
    prefs->set_int("Selected Level", 1);
    prefs->set_int("Deficulti_Level", 0);
    engine.load_scene_now(2);
    nl::VehicleController* v = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < 60 * 120; ++f) {
      engine.run_frame();
      ++frames;
      auto* g = Gameplay_Script_Handler::gsh.get();
      if (!g) break;
      if (!v && g->engineButton && g->engineButton->active_in_hierarchy()) {
        g->StartEngine();
        auto& ai = g->Player->add_component<nl::AIDriver>();
        ai.path = g->returnCurrentLevelViewModel()->path;
        ai.lane_offset = -1.8f;  // the left lane, left of the road's middle
        v = g->Player->get_component<nl::VehicleController>();
      }
      if (v) v->boost_input = 2.5f;
      if (g->level_complete_or_fail_event) break;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game += engine.time().game_time();
    physics += world->step_wall_seconds();
    world.reset();
  }
  nl::set_content(nullptr);
  std::printf("career level 1, %d runs: %.1f game s in %.3f wall s = %.0fx real time\n", runs, game, wall, game / wall);
  std::printf("per frame (%llu frames): physics world step %.1f us, everything else %.1f us\n",
              static_cast<unsigned long long>(frames), physics / frames * 1e6, (wall - physics) / frames * 1e6);
  return 0;
}
