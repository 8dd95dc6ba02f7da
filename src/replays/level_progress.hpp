#pragma once
// How far along its level a car is: the share of the level path's length up
// to the point of the path nearest the car. The splits of a run (and the
// ghost's gaps) are taken at each tenth of it.
#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

class Gameplay_Script_Handler;

namespace nl::replays {

constexpr int kSplits = 10;

class LevelProgress {
 public:
  LevelProgress() = default;
  explicit LevelProgress(std::vector<glm::vec3> path);
  /// The path of the level being played (empty without one).
  static LevelProgress of(Gameplay_Script_Handler& g);

  bool empty() const { return path_.size() < 2; }
  /// 0..1; follows the car from where it was last, so a road that bends
  /// back near itself does not make it jump ahead.
  float fraction(glm::vec3 car);

 private:
  std::vector<glm::vec3> path_;
  std::vector<float> at_;  // length along the path up to each point
  std::size_t last_ = 0;
  bool started_ = false;
};

/// Notes the game seconds at which `fraction` first reaches each tenth.
void note_splits(std::vector<double>& splits, float fraction, double seconds);

}  // namespace nl::replays
