#pragma once
// The shipped content on a real Bullet world, with an in-memory store holding
// the mode, level and difficulty the menus would have saved.
#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {

struct ShippedGame {
  std::shared_ptr<const Content> content = std::make_shared<const Content>(Content::open(NL_SOURCE_DIR "/data"));
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);

  ShippedGame(int mode, int level, int difficulty) {
    set_content(content);
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list(content->build_list());
    engine.scenes().set_builder(content->builder());
    prefs->set_int("Mode", mode);
    prefs->set_int("Selected Level", level);
    prefs->set_int("Deficulti_Level", difficulty);
  }
  ~ShippedGame() {
    world.reset();
    set_content(nullptr);
  }
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;
};

}  // namespace nl::test
