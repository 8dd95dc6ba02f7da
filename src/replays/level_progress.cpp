/*
 * Measures how far a car is along a line of path points, ignoring height. The constructor sums the
 * lengths up to each point; fraction finds the nearest point on the nearby segments and divides
 * its length by the total, and note_splits turns that share into split times. fraction remembers
 * its last segment, so each car needs its own object.
 */
#include "replays/level_progress.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

#include "level-objects/level_view_model_handler.hpp"
#include "level-play/gameplay_script_handler.hpp"

namespace nl::replays {
namespace {
constexpr std::size_t kSearch = 6;  // segments either side of the last one
glm::vec3 flat(glm::vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

LevelProgress::LevelProgress(std::vector<glm::vec3> path) : path_(std::move(path)) {
  at_.assign(path_.size(), 0);
  for (std::size_t i = 1; i < path_.size(); ++i) at_[i] = at_[i - 1] + glm::length(flat(path_[i] - path_[i - 1]));
}

LevelProgress LevelProgress::of(Gameplay_Script_Handler& g) {
  std::vector<glm::vec3> points;
  if (LevelViewModel_Handler* level = g.returnCurrentLevelViewModel(); level && level->path)
    for (const auto& c : level->path->children()) points.push_back(c->world_position());
  return LevelProgress(std::move(points));
}

float LevelProgress::fraction(glm::vec3 car) {
  // Covers a path whose points all coincide, which would divide by zero.
  if (empty() || at_.back() <= 0) return 0;
  const std::size_t segments = path_.size() - 1;
  const std::size_t lo = started_ && last_ > kSearch ? last_ - kSearch : 0;
  // The end is exclusive: after segment 10 the search covers 4 to 16. The first call searches the
  // whole path.
  const std::size_t hi = started_ ? std::min(segments, last_ + kSearch + 1) : segments;
  started_ = true;
  float best_d = -1, best_at = 0;
  for (std::size_t i = lo; i < hi; ++i) {
    const glm::vec3 a = flat(path_[i]), b = flat(path_[i + 1]);
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Repeated points make a segment without length; its start is used.
    const float t = len2 > 0 ? std::clamp(glm::dot(flat(car) - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const float d = glm::length(flat(car) - (a + ab * t));
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best_at = at_[i] + (at_[i + 1] - at_[i]) * t;
      last_ = i;
    }
  }
  return std::clamp(best_at / at_.back(), 0.0f, 1.0f);
}

void note_splits(std::vector<double>& splits, float fraction, double seconds) {
  // A loop, since one frame can pass several tenths: from 0.18 to 0.35 notes the second and third
  // at the same time.
  while (static_cast<int>(splits.size()) < kSplits &&
         fraction >= static_cast<float>(splits.size() + 1) / static_cast<float>(kSplits))
    splits.push_back(seconds);
}

}  // namespace nl::replays
