#pragma once
// The autopilot as a player who stays: it plays one level at a time from
// wherever the game stands (the consent screen, the menu's home or mode
// screen), leaves it the way it is told, and can be asked for the next level
// in the same process. It presses only what a player could press on screen.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace nl {
class Engine;
class Button;
class SceneObject;
}  // namespace nl

namespace nl::app {

class Hands;

/// How the pilot leaves a level once its outcome dialog is up.
enum class LevelExit {
  Next,     // the completion's Next; a fail dialog has no Next, so Home
  Restart,  // Restart from the outcome dialog, play the level again, then Next
  Home,     // the dialog's Home
};

struct LevelPlan {
  AutoplayMode mode = AutoplayMode::Career;
  int level = 1;
  int env = 0;
  int vehicle = 0;
  /// When `vehicle` is locked and the saved XP cannot buy it, drive vehicle 0
  /// instead of giving up.
  bool first_vehicle_if_unaffordable = false;
  int difficulty = 0;
  bool consent = true;
  /// Game seconds one level may take before the pilot gives up (TimedOut).
  double max_game_seconds = 600;
  LevelExit exit = LevelExit::Next;
  /// False: the run ends on the fail dialog, nothing more is pressed.
  bool leave_after_fail = true;

  static LevelPlan from(const RunOptions& o);
};

/// One outcome dialog the pilot saw.
struct LevelOutcome {
  std::string result;  // "complete" or "fail"
  int stars = 0;
  std::int32_t xp_before = 0;  // saved XP when the level scene came up
  std::int32_t xp_after = 0;   // saved XP when the pilot left the dialog
  bool rate_prompt = false;    // the completion came through the rating prompt
  std::string left_by;         // the dialog button pressed to leave ("" when the run ended on it)
};

/// What one play() did. Object and routine counts are taken right after a
/// scene load, before the new scene's first frame.
struct LevelRun {
  std::vector<LevelOutcome> outcomes;  // two after a Restart
  int vehicle = 0;                     // the vehicle driven
  int price_paid = 0;                  // XP spent in the garage before the level
  bool daily_prize_seen = false;       // the menu's daily prize opened (it may pay XP)
  std::uint64_t frames = 0;
  struct Counts {
    std::string scene;
    std::string level;  // the level object the gameplay scene activated ("" elsewhere)
    std::size_t objects = 0;
    std::size_t routines = 0;       // of the scene just loaded
    std::size_t kept_routines = 0;  // of the objects that live across loads
  };
  std::vector<Counts> after_loads;  // every scene load the pilot saw, in order
};

/// The menus could not be played as asked; `why` is for stderr.
struct CannotPlay {
  std::string why;
};
/// The level took longer than its plan allows.
struct TimedOut {};

class Autopilot {
 public:
  /// Acts through `hands` (they outlive the pilot); none: by name, as headless.
  explicit Autopilot(Engine& e, Hands* hands = nullptr);
  ~Autopilot();

  /// Plays one level from wherever the game is; throws CannotPlay or TimedOut.
  LevelRun play(const LevelPlan& plan);

  std::uint64_t frames() const { return frames_; }
  /// The stars of the last outcome dialog seen (0 before one).
  int stars() const { return stars_; }

 private:
  void step();
  void wait_for(const std::function<bool()>& ready, const std::string& what);
  bool shown(const std::string& path) const;
  void click(SceneObject* o, const std::string& what);
  void click(const std::string& path);
  void press_once(SceneObject* o);
  void dismiss_menu_popups();
  void note_load();

  void reach_menu();
  void open_level();
  void unlock_race();
  void choose_vehicle();
  bool xp_settled(std::int32_t xp);
  void drive_level();

  Engine& e_;
  std::unique_ptr<Hands> own_hands_;
  Hands* hands_;
  LevelPlan plan_;
  LevelRun run_;
  double start_game_time_ = 0;
  double start_real_time_ = 0;
  std::uint64_t start_frames_ = 0;
  std::uint64_t frames_ = 0;
  int stars_ = 0;
  int loads_seen_ = -1;
  std::map<const Button*, std::uint64_t> pressed_;
  std::int32_t last_xp_ = -1;
  std::uint64_t xp_changed_frame_ = 0;
};

}  // namespace nl::app
