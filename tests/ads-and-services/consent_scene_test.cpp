// The shipped consent screen and menu: a fresh start passes through the
// consent question into the menu, and the remote switch decides whether the
// menu's placements bring banners and interstitials.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ads/ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/action.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/remote_settings.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

// Runs the shipped scenes from the real build list and builder, with an in-memory store that makes
// each instance a first start.
struct ShippedStart {
  std::shared_ptr<const Content> content = std::make_shared<const Content>(Content::open(NL_SOURCE_DIR "/data"));
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");  // outlives the engine's last hooks
  Engine engine;

  ShippedStart() {
    set_content(content);
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list(content->build_list());
    auto build = content->builder();
    // Level1 is left empty, so these tests do not build the level itself.
    engine.scenes().set_builder([build](Engine& e, const SceneEntry& s) {
      if (s.name != "Level1") build(e, s);
    });
  }
  ~ShippedStart() {
    // The source override and the content are set outside this object, so both are cleared for the
    // next test.
    remote_settings::set_source_override(std::nullopt);
    set_content(nullptr);
  }
  // Clicks a button as a player could: it must exist and be active through all its parents. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  void press(const std::string& path) {
    SceneObject* o = engine.find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path;
    EXPECT_TRUE(invoke(o->get_component<Button>()->on_click)) << path;
  }
  // Counts ads that reached the screen, not those merely requested.
  static int shown(ads::LogEntry::Kind kind) {
    auto& log = ads::log();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](auto& e) { return e.kind == kind && e.what == "shown"; }));
  }
};

// The remote file's value should arrive in the store as RemoteConfigCheck, 1 or 0, and from there
// decide whether the menu shows ads.
TEST(ConsentScene, FreshStartAnswersIntoTheMenuAndTheRemoteSwitchDecidesTheAds) {
  for (bool ads_on : {true, false}) {
    SCOPED_TRACE(ads_on ? "ads on" : "ads off");
    fs::path source = fs::temp_directory_path() / ("nl_consent_remote_" + std::to_string(::getpid()) + ".json");
    std::ofstream(source) << nlohmann::json{{"ShowAdsAndroid", ads_on}}.dump();
    ShippedStart s;
    remote_settings::set_source_override(source.string());
    s.engine.load_scene_now(0);
    s.engine.run_frame();
    s.press("Canvas/TermsPanel/Yes");
    s.engine.run_frames(5);
    ASSERT_EQ(s.engine.scenes().active_name(), "Main_Menu");
    EXPECT_EQ(s.prefs->get_int("TermsShown", 0), 1);
    EXPECT_EQ(s.prefs->get_int("userConsent", 0), 1);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(s.prefs->get_int("RemoteConfigCheck", -1), ads_on ? 1 : 0);

    s.engine.run_frames(120);  // the menu's loading splash and its interstitial
    s.press("Canvas/Home/SettingsButton");
    s.engine.run_frames(60);
    // With ads on at least one must have shown; with ads off the count must be exactly zero.
    EXPECT_EQ(ShippedStart::shown(ads::LogEntry::Kind::Banner) > 0, ads_on);
    EXPECT_EQ(ShippedStart::shown(ads::LogEntry::Kind::Interstitial) > 0, ads_on);
    fs::remove(source);
  }
}

}  // namespace
}  // namespace nl::test
