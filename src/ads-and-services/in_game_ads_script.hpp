#pragma once
// The house-ad strip: while active, a copy of each template in turn under
// ParentOfAds, shown for 9 s of game time, a new one every 10 s, starting
// from the first template on every activation.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class InGameAdsScript : public nl::Behaviour {
 public:
  static constexpr double kShowSeconds = 9.0;
  static constexpr double kEverySeconds = 10.0;

  nl::Ref<nl::SceneObject> ParentOfAds;
  std::vector<nl::Ref<nl::SceneObject>> Ads;
  glm::vec3 NewPosition{0, 0, 0};
  /// Index of the next template.
  std::int32_t counter = 0;
  /// True while the strip is active.
  bool CallCheck = false;

  void on_enable() override;
  void on_disable() override;

 private:
  nl::Routine rotation();
  /// Copies on show; a closed strip takes them down with it.
  std::vector<nl::Ref<nl::SceneObject>> copies_;
  /// A copy of template `index`, active, removed kShowSeconds later.
  void place(std::size_t index);
};

/// Put on each house-ad copy: removes its object after `seconds` of game time,
/// whatever happens to the strip meanwhile.
class HouseAdRemoval : public nl::Behaviour {
 public:
  float seconds = static_cast<float>(InGameAdsScript::kShowSeconds);
  void on_create() override;

 private:
  nl::Routine remove_later();
};
