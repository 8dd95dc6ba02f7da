#include "app/autopilot.hpp"

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "ads-and-services/user_consent_manager.hpp"
#include "app/session.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/star_fx_controller.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "menus/vehicle_selection.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "saved-state/game_constant.hpp"

namespace nl::app {
namespace {

constexpr double kDefaultMaxGameSeconds = 600;
// Frames allowed for a menu screen to come up after a click (menus animate).
constexpr std::uint64_t kScreenFrames = 60 * 30;
// Dialogs run at a near-frozen time scale, so game time alone cannot bound a
// run: it also ends after this many frames per allowed game second.
constexpr double kFramesPerGameSecondCap = 60 * 3;
// A button still on screen this many frames after its click is clicked again.
constexpr std::uint64_t kRepressFrames = 60;
// Frames without a change that mean the XP count is over.
constexpr std::uint64_t kXpSettleFrames = 30;

/// The menus could not be played as the options ask; what() is for stderr.
struct CannotPlay {
  std::string why;
};
struct TimedOut {};

SceneObject* child_named(SceneObject* o, std::string_view name) {
  if (!o) return nullptr;
  for (const auto& c : o->children()) {
    if (c->name == name) return c.get();
    if (SceneObject* deeper = child_named(c.get(), name)) return deeper;
  }
  return nullptr;
}

bool shown(const SceneObject* o) { return o && o->active_in_hierarchy(); }

class Autopilot {
 public:
  Autopilot(Engine& e, const RunOptions& o)
      : e_(e),
        o_(o),
        race_(o.autoplay == AutoplayMode::Race),
        max_seconds_(o.max_game_seconds.value_or(kDefaultMaxGameSeconds)) {}

  std::string play() {
    answer_consent();
    open_level();
    return drive_level();
  }

  std::uint64_t frames() const { return frames_; }
  int stars() const { return stars_; }

 private:
  void step() {
    if (e_.quit_requested()) throw CannotPlay{"the game quit before the run ended"};
    if (e_.time().game_time() >= max_seconds_ || frames_ >= max_seconds_ * kFramesPerGameSecondCap) throw TimedOut{};
    e_.run_frame();
    ++frames_;
  }

  void wait_for(const std::function<bool()>& ready, const std::string& what) {
    for (std::uint64_t i = 0; !ready(); ++i) {
      if (i >= kScreenFrames) throw CannotPlay{fmt::format("the autopilot gave up waiting for {}", what)};
      dismiss_menu_popups();
      step();
    }
  }

  bool shown(const std::string& path) const { return app::shown(e_.find(path)); }

  /// Clicks the button and runs the frame that handles the click.
  void click(SceneObject* o, const std::string& what) {
    Button* b = o ? o->get_component<Button>() : nullptr;
    if (!b || !o->active_in_hierarchy() || !b->interactable)
      throw CannotPlay{fmt::format("the autopilot cannot press {}", what)};
    b->press();
    step();
  }
  void click(const std::string& path) {
    wait_for([&] { return shown(path); }, path);
    click(e_.find(path), path);
  }

  /// Presses a button on screen, but not again while its last click may still be on its way.
  void press_once(SceneObject* o) {
    Button* b = o ? o->get_component<Button>() : nullptr;
    if (!b || !o->active_in_hierarchy()) return;
    auto [it, fresh] = pressed_.try_emplace(b, frames_);
    if (!fresh && frames_ - it->second < kRepressFrames) return;
    it->second = frames_;
    b->press();
  }

  // The menu's own prompts that can open over the home screen.
  void dismiss_menu_popups() {
    if (e_.scenes().active_name() != "Main_Menu") return;
    for (const char* path : {"Canvas/DailyPrize/Close", "Canvas/RateUs/NotNow", "Canvas/Exit/No"})
      if (shown(path)) press_once(e_.find(path));
  }

  void answer_consent() {
    step();
    // A stored answer skips the question: the scene moves on by itself.
    if (shown("Canvas/TermsPanel"))
      click(o_.consent.value_or(true) ? "Canvas/TermsPanel/Yes" : "Canvas/TermsPanel/No");
    wait_for([&] { return e_.scenes().active_name() == "Main_Menu" && shown("Canvas/Home"); }, "the main menu");
  }

  void open_level() {
    click("Canvas/Home/PlayButton");
    if (race_) {
      click("Canvas/Mode/RaceCard");
      wait_for([&] { return shown("Canvas/Difficulty") || shown("Canvas/ModeNotice"); }, "the difficulty screen");
      if (shown("Canvas/ModeNotice")) throw CannotPlay{"race mode is locked; finish a career level first"};
      static const char* const kDifficulty[] = {"Easy", "Normal", "Expert"};
      click(fmt::format("Canvas/Difficulty/{}", kDifficulty[o_.difficulty.value_or(0)]));
    } else {
      click("Canvas/Mode/CareerCard");
      const int level = o_.level.value_or(1);
      const std::string path = fmt::format("Canvas/LevelSelection/Viewport/Content/Level{}", level);
      wait_for([&] { return shown(path); }, fmt::format("level {} in the level list", level));
      if (const int open = e_.prefs().get_int(GameConstant::unlockLevelsPref, 1); level > open)
        throw CannotPlay{fmt::format("level {} is locked; {} level(s) open", level, open)};
      click(e_.find(path), fmt::format("level {} (is it unlocked?)", level));
    }
    static const char* const kWorld[] = {"Forest", "Desert", "Snow"};
    click(fmt::format("Canvas/World/{}", kWorld[o_.env.value_or(0)]));
    wait_for([&] { return shown("Canvas/VehiclePanel"); }, "the garage");
    choose_vehicle();
    click("Canvas/VehiclePanel/Select");
    wait_for([&] { return e_.scenes().active_name() == "Level1" && Gameplay_Script_Handler::gsh; }, "the level");
  }

  void choose_vehicle() {
    SceneObject* menu = e_.find("Menu");
    auto* garage = menu ? menu->get_component<VehicleSelection>() : nullptr;
    if (!garage) throw CannotPlay{"the main menu has no garage"};
    const int want = o_.vehicle.value_or(0);
    for (int tries = 0; garage->carNo != want; ++tries) {
      if (tries > VehicleSelection::kLastCar * 2) throw CannotPlay{fmt::format("the garage never showed vehicle {}", want)};
      click(garage->carNo < want ? "Canvas/VehiclePanel/Right" : "Canvas/VehiclePanel/Left");
    }
    if (!shown("Canvas/VehiclePanel/LockPanel")) return;
    const int price = want < static_cast<int>(garage->xps.size()) ? garage->xps[want] : 0;
    const int xp = e_.prefs().get_int("XP", 0);
    if (xp < price || !shown("Canvas/VehiclePanel/LockPanel/Buy"))
      throw CannotPlay{fmt::format("vehicle {} is locked and costs {} XP; {} XP saved", want, price, xp)};
    click("Canvas/VehiclePanel/LockPanel/Buy");
    if (shown("Canvas/VehiclePanel/LockPanel")) throw CannotPlay{fmt::format("vehicle {} could not be bought", want)};
  }

  // A player lets the XP count finish before moving on: Next leaves the count where it is.
  bool xp_settled(std::int32_t xp) {
    if (xp != last_xp_) {
      last_xp_ = xp;
      xp_changed_frame_ = frames_;
    }
    return frames_ - xp_changed_frame_ >= kXpSettleFrames;
  }

  std::vector<glm::vec3> level_path(Gameplay_Script_Handler& g) const {
    LevelViewModel_Handler* level = g.returnCurrentLevelViewModel();
    if (!level) return {};
    // The opponent's driver knows the path with its lane; without one, the path's own points.
    if (level->opponentPlayer)
      if (auto* ai = level->opponentPlayer->get_component<AIDriver>()) {
        auto route = ai->route();
        if (!route.empty()) return route;
      }
    std::vector<glm::vec3> points;
    if (level->path)
      for (const auto& c : level->path->children()) points.push_back(c->world_position());
    return points;
  }

  std::string drive_level() {
    std::optional<std::string> result;
    Gameplay_Script_Handler* level_controller = nullptr;
    PathFollower follower;
    std::uint64_t after_outcome = 0;
    for (;;) {
      Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
      if (!g) {
        if (result && e_.scenes().active_name() == "Main_Menu") return *result;
      } else {
        if (g != level_controller) {
          level_controller = g;
          follower = PathFollower{level_path(*g)};
        }
        if (g->stars) stars_ = g->stars->ea;
        if (!result && app::shown(g->level_complete_canvas.get())) result = "complete";
        if (!result && app::shown(g->level_fail.get())) result = "fail";
        if (result == "fail") return *result;  // the fail dialog has no Next: the run ends there
        press_once(g->engineButton.get());
        if (app::shown(g->objective_dailoug.get())) press_once(child_named(g->objective_dailoug.get(), "OkButton"));
        if (app::shown(g->rate_us_dialoug.get())) press_once(child_named(g->rate_us_dialoug.get(), "NotNowButton"));
        else if (result && xp_settled(g->xp))
          press_once(child_named(g->level_complete_canvas.get(), "NextButton"));
        // A run out of time: decline the continue, so the level fails.
        if (app::shown(g->RewardedVideoDialogue_timeover.get()))
          press_once(child_named(g->RewardedVideoDialogue_timeover.get(), "CloseButton"));
        if (VehicleController* v = g->player_vehicle(); v && !result) follower.drive(*v);
      }
      // The outcome counts even if the menu is slow to come back.
      if (result && ++after_outcome > kScreenFrames) return *result;
      try {
        step();
      } catch (const TimedOut&) {
        if (result) return *result;
        throw;
      }
    }
  }

  Engine& e_;
  const RunOptions& o_;
  bool race_;
  double max_seconds_;
  std::uint64_t frames_ = 0;
  int stars_ = 0;
  std::map<const Button*, std::uint64_t> pressed_;
  std::int32_t last_xp_ = -1;
  std::uint64_t xp_changed_frame_ = 0;
};

}  // namespace

int run_autoplay(Session& s, const RunOptions& o, std::ostream& out, std::ostream& err) {
  const auto wall_start = std::chrono::steady_clock::now();
  // The autopilot answers the consent question on screen, as a player does.
  UserConsentManager::preset_answer.reset();
  load_first_scene(s);
  Engine& e = *s.engine;
  Autopilot pilot(e, o);
  std::string result;
  try {
    result = pilot.play();
  } catch (const TimedOut&) {
    result = "timeout";
  } catch (const CannotPlay& c) {
    err << "nitrolane: " << c.why << '\n';
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const bool race = o.autoplay == AutoplayMode::Race;
  out << fmt::format(
      "{{\"result\":\"{}\",\"mode\":\"{}\",\"level\":{},\"stars\":{},\"xp\":{},\"levels_unlocked\":{},"
      "\"frames\":{},\"game_seconds\":{:.1f},\"wall_seconds\":{:.2f}}}\n",
      result, race ? "race" : "career", o.level.value_or(1), pilot.stars(), e.prefs().get_int("XP", 0),
      e.prefs().get_int(GameConstant::unlockLevelsPref, 1), pilot.frames(), e.time().game_time(), wall);
  out.flush();
  log::infof("autoplay ended: {} after {} frames", result, pilot.frames());
  return result == "timeout" ? 1 : 0;
}

}  // namespace nl::app
