#include "app/autopilot.hpp"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "ads-and-services/user_consent_manager.hpp"
#include "app/autopilot_hands.hpp"
#include "app/autopilot_noise.hpp"
#include "app/autopilot_pilot.hpp"
#include "app/session.hpp"
#include "level-objects/level_view_model_handler.hpp"
#include "level-objects/star_fx_controller.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "menus/vehicle_selection.hpp"
#include "platform/ads/ads.hpp"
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

SceneObject* child_named(SceneObject* o, std::string_view name) {
  if (!o) return nullptr;
  for (const auto& c : o->children()) {
    if (c->name == name) return c.get();
    if (SceneObject* deeper = child_named(c.get(), name)) return deeper;
  }
  return nullptr;
}

bool is_shown(const SceneObject* o) { return o && o->active_in_hierarchy(); }

std::vector<glm::vec3> level_path(Gameplay_Script_Handler& g) {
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

}  // namespace

LevelPlan LevelPlan::from(const RunOptions& o) {
  LevelPlan p;
  p.mode = o.autoplay.value_or(AutoplayMode::Career);
  p.level = o.level.value_or(1);
  p.env = o.env.value_or(0);
  p.vehicle = o.vehicle.value_or(0);
  p.difficulty = o.difficulty.value_or(0);
  p.consent = o.consent.value_or(true);
  p.max_game_seconds = o.max_game_seconds.value_or(kDefaultMaxGameSeconds);
  // One run from the command line ends on its first outcome.
  p.leave_after_fail = false;
  return p;
}

Autopilot::Autopilot(Engine& e, Hands* hands)
    : e_(e), own_hands_(hands ? nullptr : direct_hands()), hands_(hands ? hands : own_hands_.get()) {}

Autopilot::~Autopilot() = default;

LevelRun Autopilot::play(const LevelPlan& plan) {
  plan_ = plan;
  run_ = {};
  start_game_time_ = e_.time().game_time();
  start_real_time_ = e_.time().real_time();
  start_frames_ = frames_;
  if (loads_seen_ < 0) loads_seen_ = e_.scenes().loads_completed();
  try {
    reach_menu();
    open_level();
    drive_level();
  } catch (...) {
    run_.frames = frames_ - start_frames_;
    throw;
  }
  run_.frames = frames_ - start_frames_;
  return std::move(run_);
}

void Autopilot::step() {
  if (e_.quit_requested()) throw CannotPlay{"the game quit before the run ended"};
  const double played = e_.time().game_time() - start_game_time_;
  // On the clock (a window in real time) frames come as fast as they are
  // drawn: the bound is then in real seconds, as many per game second.
  const bool frozen_too_long =
      e_.settings().headless ? frames_ - start_frames_ >= plan_.max_game_seconds * kFramesPerGameSecondCap
                             : e_.time().real_time() - start_real_time_ >= plan_.max_game_seconds * kFramesPerGameSecondCap / 60;
  if (played >= plan_.max_game_seconds || frozen_too_long) throw TimedOut{};
  hands_->tend();
  e_.run_frame();
  ++frames_;
  note_load();
}

void Autopilot::note_load() {
  const int loads = e_.scenes().loads_completed();
  if (loads == loads_seen_) return;
  loads_seen_ = loads;
  pressed_.clear();  // a new scene's buttons may reuse the old ones' addresses
  std::string level;
  if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get())
    if (LevelViewModel_Handler* v = g->returnCurrentLevelViewModel()) level = v->object().name;
  const std::size_t scene_routines = e_.live_scene_routine_count();
  run_.after_loads.push_back({e_.scenes().active_name(), level, e_.live_object_count(), scene_routines,
                              e_.live_routine_count() - scene_routines});
}

void Autopilot::wait_for(const std::function<bool()>& ready, const std::string& what) {
  for (std::uint64_t i = 0; !ready(); ++i) {
    if (i >= kScreenFrames) throw CannotPlay{fmt::format("the autopilot gave up waiting for {}", what)};
    dismiss_menu_popups();
    step();
  }
}

bool Autopilot::shown(const std::string& path) const { return is_shown(e_.find(path)); }

/// Clicks the button and runs the frame that handles the click; waits while
/// something covers it (a loading screen, an ad), as a player would.
void Autopilot::click(SceneObject* o, const std::string& what) {
  Button* b = o ? o->get_component<Button>() : nullptr;
  if (!b || !o->active_in_hierarchy() || !b->interactable)
    throw CannotPlay{fmt::format("the autopilot cannot press {}", what)};
  for (std::uint64_t i = 0; !hands_->press(*o); ++i) {
    if (i >= kScreenFrames) throw CannotPlay{fmt::format("the autopilot cannot reach {} on the screen", what)};
    step();
    if (!o->active_in_hierarchy()) throw CannotPlay{fmt::format("{} went away before the autopilot could press it", what)};
  }
  step();
}

void Autopilot::click(const std::string& path) {
  wait_for([&] { return shown(path); }, path);
  click(e_.find(path), path);
}

/// Presses a button on screen, but not again while its last click may still be on its way.
void Autopilot::press_once(SceneObject* o) {
  Button* b = o ? o->get_component<Button>() : nullptr;
  if (!b || !o->active_in_hierarchy()) return;
  auto it = pressed_.find(b);
  if (it != pressed_.end() && frames_ - it->second < kRepressFrames) return;
  if (hands_->press(*o)) pressed_[b] = frames_;
}

// The menu's own prompts that can open over the home screen.
void Autopilot::dismiss_menu_popups() {
  if (e_.scenes().active_name() != "Main_Menu") return;
  if (shown("Canvas/DailyPrize")) run_.daily_prize_seen = true;
  for (const char* path : {"Canvas/DailyPrize/Close", "Canvas/RateUs/NotNow", "Canvas/Exit/No"})
    if (shown(path)) press_once(e_.find(path));
}

void Autopilot::reach_menu() {
  const std::string scene = e_.scenes().active_name();
  if (scene == "Level1") throw CannotPlay{"the autopilot starts from the consent screen or the menu, not a level"};
  if (scene != "Main_Menu") {
    step();
    // A stored answer skips the question: the scene moves on by itself.
    if (shown("Canvas/TermsPanel")) click(plan_.consent ? "Canvas/TermsPanel/Yes" : "Canvas/TermsPanel/No");
  }
  // Next brings the menu back on its mode screen, Home on its home screen.
  wait_for([&] { return e_.scenes().active_name() == "Main_Menu" && (shown("Canvas/Home") || shown("Canvas/Mode")); },
           "the main menu");
}

// Race mode opens with the second level. A player who has not finished a
// level yet watches the level list's video for one, then goes back.
void Autopilot::unlock_race() {
  click("Canvas/Mode/CareerCard");
  // The first press may only start the video's load: pressed again, while
  // nothing covers the screen, until one video has played.
  bool watched = false;
  for (std::uint64_t i = 0; e_.prefs().get_int(GameConstant::unlockLevelsPref, 1) < 2; ++i) {
    if (i >= kScreenFrames) throw CannotPlay{"race mode is locked and no rewarded video played; finish a career level first"};
    const std::string ad = ads::fullscreen();
    watched = watched || ad.rfind("rewarded:", 0) == 0;
    if (ad.empty() && !watched) press_once(e_.find("Canvas/LevelSelection/RewardedButton"));
    step();
  }
  click("Canvas/LevelSelection/Back");
}

void Autopilot::open_level() {
  if (shown("Canvas/Home")) click("Canvas/Home/PlayButton");
  if (plan_.mode == AutoplayMode::Race) {
    if (e_.prefs().get_int(GameConstant::unlockLevelsPref, 1) < 2) unlock_race();
    click("Canvas/Mode/RaceCard");
    wait_for([&] { return shown("Canvas/Difficulty") || shown("Canvas/ModeNotice"); }, "the difficulty screen");
    if (shown("Canvas/ModeNotice")) throw CannotPlay{"race mode is locked"};
    static const char* const kDifficulty[] = {"Easy", "Normal", "Expert"};
    click(fmt::format("Canvas/Difficulty/{}", kDifficulty[plan_.difficulty]));
  } else {
    click("Canvas/Mode/CareerCard");
    const int level = plan_.level;
    const std::string path = fmt::format("Canvas/LevelSelection/Viewport/Content/Level{}", level);
    wait_for([&] { return shown(path); }, fmt::format("level {} in the level list", level));
    if (const int open = e_.prefs().get_int(GameConstant::unlockLevelsPref, 1); level > open)
      throw CannotPlay{fmt::format("level {} is locked; {} level(s) open", level, open)};
    SceneObject* card = e_.find(path);
    wait_for([&] { return hands_->bring_into_view(*card); }, fmt::format("level {} in view", level));
    click(card, fmt::format("level {} (is it unlocked?)", level));
  }
  static const char* const kWorld[] = {"Forest", "Desert", "Snow"};
  click(fmt::format("Canvas/World/{}", kWorld[plan_.env]));
  wait_for([&] { return shown("Canvas/VehiclePanel"); }, "the garage");
  choose_vehicle();
  click("Canvas/VehiclePanel/Select");
  wait_for([&] { return e_.scenes().active_name() == "Level1" && Gameplay_Script_Handler::gsh; }, "the level");
}

void Autopilot::choose_vehicle() {
  SceneObject* menu = e_.find("Menu");
  auto* garage = menu ? menu->get_component<VehicleSelection>() : nullptr;
  if (!garage) throw CannotPlay{"the main menu has no garage"};
  const auto browse_to = [&](int want) {
    for (int tries = 0; garage->carNo != want; ++tries) {
      if (tries > VehicleSelection::kLastCar * 2)
        throw CannotPlay{fmt::format("the garage never showed vehicle {}", want)};
      click(garage->carNo < want ? "Canvas/VehiclePanel/Right" : "Canvas/VehiclePanel/Left");
    }
    run_.vehicle = want;
  };
  const int want = plan_.vehicle;
  browse_to(want);
  if (!shown("Canvas/VehiclePanel/LockPanel")) return;
  const int price = want < static_cast<int>(garage->xps.size()) ? garage->xps[want] : 0;
  const int xp = e_.prefs().get_int("XP", 0);
  if (xp < price && plan_.first_vehicle_if_unaffordable) {
    browse_to(0);
    return;
  }
  if (xp < price || !shown("Canvas/VehiclePanel/LockPanel/Buy"))
    throw CannotPlay{fmt::format("vehicle {} is locked and costs {} XP; {} XP saved", want, price, xp)};
  click("Canvas/VehiclePanel/LockPanel/Buy");
  if (shown("Canvas/VehiclePanel/LockPanel")) throw CannotPlay{fmt::format("vehicle {} could not be bought", want)};
  run_.price_paid += price;
}

// A player lets the XP count finish before moving on: leaving stops the count where it is.
bool Autopilot::xp_settled(std::int32_t xp) {
  if (xp != last_xp_) {
    last_xp_ = xp;
    xp_changed_frame_ = frames_;
  }
  return frames_ - xp_changed_frame_ >= kXpSettleFrames;
}

void Autopilot::drive_level() {
  std::optional<std::string> result;
  int level_load = -1;  // the scene load that built the level being driven
  PathFollower follower;
  // Each level's own reaction time, nitro timing and weave, from the run's random numbers.
  DriverNoise noise;
  constexpr double kNotYet = -1;  // game time is never negative
  double button_seen = kNotYet, driving_since = kNotYet;
  LevelOutcome outcome;
  std::uint64_t after_outcome = 0;
  bool restarted = false;
  bool leaving = false;  // the exit was pressed; waiting for the next scene
  const auto record = [&](Gameplay_Script_Handler& g) {
    outcome.result = *result;
    if (g.stars) outcome.stars = stars_ = g.stars->ea;
    outcome.xp_after = e_.prefs().get_int("XP", 0);
    run_.outcomes.push_back(outcome);
  };
  for (;;) {
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    if (!g) {
      if (result && e_.scenes().active_name() == "Main_Menu") return;
    } else if (e_.scenes().loads_completed() != level_load) {
      // The level came up, first or again after Restart.
      level_load = e_.scenes().loads_completed();
      follower = PathFollower{level_path(*g)};
      noise = DriverNoise::draw();
      button_seen = driving_since = kNotYet;
      result.reset();
      outcome = {};
      outcome.xp_before = e_.prefs().get_int("XP", 0);
      after_outcome = 0;
      leaving = false;
      last_xp_ = -1;
      continue;
    } else if (!leaving) {
      if (g->stars) stars_ = g->stars->ea;
      if (!result && is_shown(g->level_complete_canvas.get())) result = "complete";
      if (!result && is_shown(g->level_fail.get())) {
        result = "fail";
        const char* why = is_shown(g->hitReason.get())        ? "off the road"
                          : is_shown(g->secondReason.get())   ? "the rival finished first"
                          : is_shown(g->timeoverReason.get()) ? "time over"
                                                              : "no reason shown";
        log::infof("autoplay: the level failed: {}", why);
      }
      if (result == "fail" && !plan_.leave_after_fail) {
        record(*g);
        return;  // the run ends on the fail dialog
      }
      const double now = e_.time().game_time();
      if (is_shown(g->engineButton.get())) {
        if (button_seen == kNotYet) button_seen = now;
        if (noise.reacted(now - button_seen)) press_once(g->engineButton.get());
      }
      if (is_shown(g->objective_dailoug.get())) press_once(child_named(g->objective_dailoug.get(), "OkButton"));
      // "Not now" opens the completion dialog but leaves the prompt up.
      if (is_shown(g->rate_us_dialoug.get()) && !is_shown(g->level_complete_canvas.get())) {
        outcome.rate_prompt = true;
        press_once(child_named(g->rate_us_dialoug.get(), "NotNowButton"));
      } else if (result && xp_settled(g->xp)) {
        LevelExit how = plan_.exit;
        if (how == LevelExit::Restart && restarted) how = LevelExit::Next;
        if (how == LevelExit::Next && result == "fail") how = LevelExit::Home;  // no Next on the fail dialog
        SceneObject* dialog = result == "complete" ? g->level_complete_canvas.get() : g->level_fail.get();
        const char* button = how == LevelExit::Next      ? "NextButton"
                             : how == LevelExit::Restart ? "RestartButton"
                                                         : "HomeButton";
        SceneObject* b = child_named(dialog, button);
        if (!is_shown(b)) throw CannotPlay{fmt::format("the {} dialog shows no {}", *result, button)};
        outcome.left_by = button;
        record(*g);
        press_once(b);
        leaving = true;
        if (how == LevelExit::Restart) restarted = true;
      }
      // A run out of time: decline the continue, so the level fails.
      if (is_shown(g->RewardedVideoDialogue_timeover.get()))
        press_once(child_named(g->RewardedVideoDialogue_timeover.get(), "CloseButton"));
      if (VehicleController* v = g->player_vehicle(); v && !result) {
        Pedals pedals;
        follower.drive(*v, pedals);
        if (v->accepts_control && driving_since == kNotYet) driving_since = now;
        noise.apply(pedals, driving_since == kNotYet ? 0.0 : now - driving_since);
        hands_->drive(*v, pedals);
      } else if (result) {
        hands_->let_go();
      }
    } else {
      // Pressed again if the first press did not take.
      SceneObject* dialog = result == "complete" ? g->level_complete_canvas.get() : g->level_fail.get();
      for (const char* button : {"NextButton", "RestartButton", "HomeButton"})
        if (SceneObject* b = child_named(dialog, button); b && pressed_.count(b->get_component<Button>()))
          press_once(b);
    }
    if (result && ++after_outcome > kScreenFrames) {
      // The outcome counts even if the menu is slow to come back; a restart that never comes does not.
      if (leaving && restarted && plan_.exit == LevelExit::Restart && run_.outcomes.size() == 1)
        throw CannotPlay{"the level did not restart"};
      if (!leaving && g) record(*g);
      return;
    }
    try {
      step();
    } catch (const TimedOut&) {
      if (!result) throw;
      if (!leaving)
        if (Gameplay_Script_Handler* now = Gameplay_Script_Handler::gsh.get()) record(*now);
      return;
    }
  }
}

int run_autoplay(Session& s, const RunOptions& o, std::ostream& out, std::ostream& err, Hands* hands) {
  const auto wall_start = std::chrono::steady_clock::now();
  // The autopilot answers the consent question on screen, as a player does.
  UserConsentManager::preset_answer.reset();
  load_first_scene(s);
  Engine& e = *s.engine;
  // A career level's rival follows the saved difficulty, which only the race
  // menus write: --difficulty stands in for a choice made there earlier.
  if (o.autoplay != AutoplayMode::Race && o.difficulty) e.prefs().set_int(GameConstant::Deficulti, *o.difficulty);
  Autopilot pilot(e, hands);
  std::string result;
  try {
    LevelRun run = pilot.play(LevelPlan::from(o));
    result = run.outcomes.empty() ? "timeout" : run.outcomes.front().result;
  } catch (const TimedOut&) {
    result = "timeout";
  } catch (const CannotPlay& c) {
    err << "nitrolane: " << c.why << '\n';
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const bool race = o.autoplay == AutoplayMode::Race;
  // The XP shown is what the game holds; "saved" says whether the disk has it too.
  e.prefs().save();
  const bool saved = e.prefs().save_problem().empty();
  out << fmt::format(
      "{{\"result\":\"{}\",\"mode\":\"{}\",\"level\":{},\"stars\":{},\"xp\":{},\"levels_unlocked\":{},"
      "\"saved\":{},\"frames\":{},\"game_seconds\":{:.1f},\"wall_seconds\":{:.2f}}}\n",
      result, race ? "race" : "career", o.level.value_or(1), pilot.stars(), e.prefs().get_int("XP", 0),
      e.prefs().get_int(GameConstant::unlockLevelsPref, 1), saved, pilot.frames(), e.time().game_time(), wall);
  out.flush();
  log::infof("autoplay ended: {} after {} frames", result, pilot.frames());
  return result == "timeout" ? 1 : 0;
}

}  // namespace nl::app
