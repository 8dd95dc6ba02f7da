/*
 * Saves the state a level is built from into a Setup and writes it back for a replay. Capturing
 * reads the preference store, the GameConstant statics, the random generator, the clock and the
 * current driving bindings. Applying puts them back through the same globals, so it has to run
 * before the level reads them. Bindings travel as JSON text, and a separate step reads the result
 * of a finished level from its handler and the store.
 */
#include "replays/replay_setup.hpp"

#include <nlohmann/json.hpp>

#include "level-objects/star_fx_controller.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/random.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/vehicle/drive_bindings.hpp"
#include "saved-state/game_constant.hpp"

namespace nl::replays {
namespace {

using nlohmann::json;

// Actions, keys and pad controls are written by name, so the text does not depend on enum numbers.
// An unbound action still gets two empty arrays, because bindings_from requires both for each
// action.
std::string bindings_text(const DriveBindings& b) {
  json out = json::object();
  for (std::size_t i = 0; i < kDriveActions; ++i) {
    json keys = json::array(), pad = json::array();
    for (Key k : b.keys[i]) keys.push_back(std::string(keyboard_key_name(k)));
    for (const PadControl& c : b.pad[i]) pad.push_back(pad_control_name(c));
    out[std::string(action_name(static_cast<DriveAction>(i)))] = {{"keys", keys}, {"pad", pad}};
  }
  return out.dump();
}

// Both lists of an action are cleared before filling, so no default binding mixes with recorded
// ones. A missing action, a missing list or a wrong type raises a json exception, which becomes a
// ReplayError; additional entries are ignored.
DriveBindings bindings_from(const std::string& text) {
  DriveBindings b;
  try {
    const json j = json::parse(text);
    for (std::size_t i = 0; i < kDriveActions; ++i) {
      const json& a = j.at(std::string(action_name(static_cast<DriveAction>(i))));
      b.keys[i].clear();
      b.pad[i].clear();
      for (const json& k : a.at("keys")) {
        const auto key = keyboard_key_from_name(k.get<std::string>());
        if (!key) throw ReplayError("damaged: its driving keys name an unknown key");
        b.keys[i].push_back(*key);
      }
      for (const json& c : a.at("pad")) {
        const auto control = pad_control_from_name(c.get<std::string>());
        if (!control) throw ReplayError("damaged: its driving keys name an unknown gamepad control");
        b.pad[i].push_back(*control);
      }
    }
  } catch (const json::exception&) {
    throw ReplayError("damaged: its driving keys do not read");
  }
  return b;
}

}  // namespace

Setup capture_setup(Engine& e) {
  Setup s;
  Prefs& p = e.prefs();
  // Any nonzero value counts as race; an absent key reads as 0 and gives career.
  s.mode = p.get_int(GameConstant::ModePref, 0) != 0 ? "race" : "career";
  s.level = p.get_int(GameConstant::currentLevelpref, 1);
  s.env = p.get_int(GameConstant::Season, 0);
  s.vehicle = GameConstant::vehicle_no;
  s.difficulty = p.get_int(GameConstant::Deficulti, 0);
  // The whole store is copied, and apply_setup restores mode, level, season and difficulty through
  // it, not through the single fields above.
  s.prefs = p.all();
  s.vehicle_no = GameConstant::vehicle_no;
  s.area = GameConstant::area;
  s.is_home_screen = GameConstant::isHomeScreen;
  s.is_mode_screen = GameConstant::isModeScreen;
  s.random_state = random::state();
  s.physics_backlog = e.time().physics_backlog();
  s.time_scale = e.time().scale();
  s.fixed_step = e.time().fixed_step();
  s.frame_time = e.settings().frame_time;
  s.memory_mb = SystemInfo::system_memory_mb();
  s.ads_auto_close = ads::settings().auto_close;
  s.bindings = bindings_text(DriveBindings::current());
  return s;
}

// Unreadable bindings throw as well as an unreadable random state. By then the store and the
// statics have already been replaced.
void apply_setup(Engine& e, const Setup& s, MemoryPrefs& prefs) {
  prefs.replace_all(s.prefs);
  GameConstant::vehicle_no = s.vehicle_no;
  GameConstant::area = s.area;
  GameConstant::isHomeScreen = s.is_home_screen;
  GameConstant::isModeScreen = s.is_mode_screen;
  if (!random::set_state(s.random_state)) throw ReplayError("damaged: its random numbers do not read");
  e.time().set_physics_backlog(s.physics_backlog);
  e.time().set_scale(s.time_scale);
  e.time().set_fixed_step(s.fixed_step);
  SystemInfo::override_memory_mb(s.memory_mb);
  DriveBindings::set_current(bindings_from(s.bindings));
}

Summary summarize(Engine& e, Gameplay_Script_Handler& g, std::uint64_t frames, double seconds,
                  std::int32_t xp_before) {
  Summary m;
  // A level without a fail object, or with one that is not showing, counts as complete.
  const bool failed = g.level_fail && g.level_fail->active_in_hierarchy();
  m.result = failed ? "fail" : "complete";
  m.mode = g.race_mode() ? "race" : "career";
  m.level = g.selectedLevel_Prefs;
  m.stars = g.stars ? g.stars->ea : 0;
  // The XP gained is a difference: 200 before and 350 in the store now gives 150.
  m.xp = e.prefs().get_int("XP", 0) - xp_before;
  m.frames = frames;
  m.game_seconds = seconds;
  return m;
}

}  // namespace nl::replays
