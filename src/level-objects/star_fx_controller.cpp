/*
 * Enabling hides the stars and rearms the delay; each frame then counts it down and shows the next
 * star, until the clamped count is reached and isEnd stops the counting.
 */
#include "level-objects/star_fx_controller.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"

void starFxController::on_enable() { reset_reveal(); }

void starFxController::reset_reveal() {
  for (std::size_t i = 0; i < std::min(kStars, starFX.size()); ++i)
    if (starFX[i]) starFX[i]->set_active(false);
  currentEa = 0;
  isEnd = false;
  currentDelay = delay;
}

void starFxController::on_frame() {
  if (!isEnd) {
    currentDelay -= engine().time().unscaled_delta();
    if (currentDelay <= 0) {
      // With ea 2 and delay 0.5, stars appear at about 0.5 and 1.0 seconds and the reveal ends at
      // 1.5.
      if (currentEa >= std::clamp(ea, 0, static_cast<std::int32_t>(kStars))) {
        isEnd = true;
        currentEa = 0;
        currentDelay = delay;
      } else {
        currentDelay = delay;
        auto i = static_cast<std::size_t>(currentEa);
        // A missing star still uses up its turn, so the timing stays the same.
        if (currentEa >= 0 && i < std::min(kStars, starFX.size()) && starFX[i]) starFX[i]->set_active(true);
        ++currentEa;
      }
    }
  }
  // Checked outside the isEnd test, so the key replays a finished reveal too.
  if (engine().input().key_down(nl::Key::Down)) reset_reveal();
}

NL_REGISTER_TYPE(starFxController) {
  t.field("starFX", &starFxController::starFX)
      .field("ea", &starFxController::ea)
      .field("currentEa", &starFxController::currentEa)
      .field("delay", &starFxController::delay)
      .field("currentDelay", &starFxController::currentDelay)
      .field("isEnd", &starFxController::isEnd)
      .op("reset_reveal", &starFxController::reset_reveal);
}
