#pragma once
// Plays a recorded level back: the level is built on the recorded set-up,
// and every frame gets the recorded frame time and input in place of the
// clock's and the player's. The viewer's own keys (a window's) go to
// viewer_input(), never to the game.
#include <optional>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/render/ui_pointer.hpp"
#include "platform/store/memory_prefs.hpp"
#include "replays/replay_file.hpp"

namespace nl::replays {

class Player final : public FrameTap {
 public:
  Player(const Replay& r, MemoryPrefs& prefs);

  /// Asks for the menu (for what it keeps across loads: the sound manager,
  /// the ad service), whose first frame asks for the level.
  void begin(Engine& e);

  void frame_time(Engine& e, double& dt, bool& held) override;
  bool replaces_input() const override { return true; }
  Input* viewer_input() override { return &viewer_; }
  void feed_input(Engine& e, Input& game_input) override;
  void end_of_frame(Engine& e) override;
  void before_build(Engine& e, int index) override;

  /// The level ended, or the run stopped following its recording.
  bool finished() const { return finished_; }
  /// How the level ended as played now (once finished, unless it drifted).
  const std::optional<Summary>& played() const { return played_; }
  /// Why the run no longer follows its recording ("" while it does).
  const std::string& drift() const { return drift_; }
  /// Frames of the level played so far, and in all.
  std::size_t frames_played() const { return next_; }
  std::size_t frame_count() const { return r_.frames.size(); }
  const Replay& replay() const { return r_; }

 private:
  void stop(std::string why);

  const Replay& r_;
  MemoryPrefs& prefs_;
  Input viewer_;
  UiPointer pointer_;
  bool menu_built_ = false, level_asked_ = false, started_ = false, finished_ = false;
  std::size_t next_ = 0;
  double start_time_ = 0;
  std::int32_t xp_before_ = 0;
  std::optional<Summary> played_;
  std::string drift_;
};

}  // namespace nl::replays
