#pragma once
// Reveals the earned stars one after another on the completion dialog. It
// counts unscaled time, so it plays while the game behind stands still.
#include <cstdint>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

class starFxController : public nl::Behaviour {
 public:
  /// The star objects; the first three are used.
  std::vector<nl::Ref<nl::SceneObject>> starFX;
  /// How many stars to reveal, 0 to 3.
  std::int32_t ea = 0;
  std::int32_t currentEa = 0;
  /// Seconds between two reveals.
  float delay = 0.5f;
  float currentDelay = 0;
  bool isEnd = false;

  static constexpr std::size_t kStars = 3;

  void on_enable() override;
  void on_frame() override;
  /// Hides the stars and starts the reveal again.
  void reset_reveal();
};
