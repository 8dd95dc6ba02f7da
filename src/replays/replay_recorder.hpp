#pragma once
// Records every level played: from the moment the level is built to its
// outcome, then writes replays/last.nlr in the data dir, and
// replays/level-N-best.nlr when a career run completed level N faster than
// the best kept. A level left before its outcome leaves no file.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/engine.hpp"
#include "replays/ghost.hpp"
#include "replays/level_progress.hpp"
#include "replays/replay_file.hpp"

namespace nl::replays {

/// The sizes the UI meets the pointer and the focus at this frame.
using UiSizes = std::function<void(glm::vec2& pointer, glm::vec2& focus)>;

class Recorder final : public FrameTap {
 public:
  struct Options {
    std::filesystem::path dir;  // replays/ in the data dir
    UiSizes ui_sizes;
    bool focus_every_frame = false;
  };
  explicit Recorder(Options o);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// The recorder of this run (none in a replay or an in-process test).
  static Recorder* current();

  /// The completion and fail dialogs' replay button: from the end of this
  /// frame the run just finished plays back, on a store of its own in memory;
  /// when it has ended (or the viewer pressed Escape) the menu comes back.
  void play_last();
  bool playing() const { return playing_ != nullptr; }

  void frame_time(Engine& e, double& dt, bool& held) override;
  bool replaces_input() const override { return playing_ != nullptr; }
  Input* viewer_input() override;
  void feed_input(Engine& e, Input& game_input) override;
  void after_input(Engine& e) override;
  void end_of_frame(Engine& e) override;
  void before_build(Engine& e, int index) override;

  /// The window's sizes, for a run in one (the session is made before it).
  void set_ui_sizes(UiSizes sizes, bool focus_every_frame) {
    o_.ui_sizes = std::move(sizes);
    o_.focus_every_frame = focus_every_frame;
  }

  /// The run finished last in this session, if one has been written.
  const std::optional<std::filesystem::path>& last_written() const { return last_written_; }

 private:
  void finish(Engine& e);
  // The replay button's playback (replay_in_game.cpp).
  void start_playback(Engine& e);
  void play_frame_time(Engine& e, double& dt, bool& held);
  void play_end_of_frame(Engine& e);
  void play_before_build(Engine& e, int index);
  void end_playback(Engine& e);

  struct Playing;
  std::unique_ptr<Playing> playing_;
  bool playback_asked_ = false;

  Options o_;
  std::optional<Replay> run_;
  std::vector<std::string> presses_;  // made since the last frame began
  std::uint8_t ad_closes_ = 0;
  std::uint64_t start_frame_ = 0;
  double start_time_ = 0;
  std::int32_t xp_before_ = 0;
  LevelProgress progress_;
  std::optional<Ghost> ghost_;  // the best run of the level being played, when shown
  std::optional<std::filesystem::path> last_written_;
};

std::filesystem::path best_file(const std::filesystem::path& dir, std::int32_t level);

}  // namespace nl::replays
