#pragma once
// The shipped menu scene, loaded through the content loader with an
// in-memory store; the gameplay scene is only counted when asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menus/menus_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace menus::test {

struct ShippedMenu {
  std::shared_ptr<const nl::Content> content =
      std::make_shared<const nl::Content>(nl::Content::open(std::string(NL_SOURCE_DIR) + "/data"));
  std::unique_ptr<nl::SqlitePrefs> prefs = nl::SqlitePrefs::open(":memory:");  // outlives the engine's last hooks
  nl::Engine engine;
  int level1_builds = 0;

  ShippedMenu() {
    nl::set_content(content);
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list(content->build_list());
    auto build = content->builder();
    // The gameplay scene is another suite's; here it only has to be asked for.
    engine.scenes().set_builder([this, build](nl::Engine& e, const nl::SceneEntry& s) {
      if (s.name == "Level1")
        ++level1_builds;
      else
        build(e, s);
    });
  }
  ~ShippedMenu() { nl::set_content(nullptr); }

  void open() {
    engine.load_scene_now(1);
    engine.run_frame();
  }
  /// What a click on the control does, at once.
  void press(const std::string& path) {
    nl::SceneObject* o = engine.find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* b = o->get_component<nl::Button>();
    ASSERT_NE(b, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
    EXPECT_TRUE(nl::invoke(b->on_click)) << path;
  }
  bool shown(const std::string& path) const {
    nl::SceneObject* o = engine.find(path);
    return o && o->active_in_hierarchy();
  }
  Menus_Script_Handler& menu() const { return *Menus_Script_Handler::msh; }
};

}  // namespace menus::test
