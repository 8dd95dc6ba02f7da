#pragma once
// The ghost: in a career level with a best run kept, a see-through copy of
// the player's car drives that run, and the HUD shows the gap to it at each
// tenth of the way. It has no body, collider or trigger and draws no random
// numbers: nothing in the level knows it is there.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "replays/replay_file.hpp"

namespace nl::replays {

/// The saved switch (the settings panel's "ghost car"); on when never set.
inline constexpr const char* kGhostsPref = "Ghosts";
bool ghosts_on(Prefs& prefs);
void set_ghosts_on(Prefs& prefs, bool on);

/// The see-through share of the ghost's paint.
inline constexpr float kGhostAlpha = 0.35f;
/// How long a gap stays on the HUD, in game seconds.
inline constexpr double kGapSeconds = 3;

class Ghost {
 public:
  /// The best run to drive (its poses and splits).
  explicit Ghost(Replay best) : best_(std::move(best)) {}

  /// Each frame of the level: `seconds` since the level was built. Builds
  /// the ghost's car from the player's the first time there is one.
  void update(Engine& e, double seconds);
  /// The player reached split `index` (0-based) at `seconds`: the HUD shows the gap.
  void split(Engine& e, std::size_t index, double seconds);

  const Replay& best() const { return best_; }

 private:
  void build(Engine& e);

  Replay best_;
  Ref<SceneObject> car_;
  bool built_ = false;
  std::size_t at_ = 0;  // the recorded frame last drawn
  double gap_until_ = -1;
};

/// The gap as the HUD shows it: "-1.25 s" ahead of the ghost, "+0.80 s" behind.
std::string gap_text(double gap);

}  // namespace nl::replays
