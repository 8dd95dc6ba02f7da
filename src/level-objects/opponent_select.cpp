/*
 * Draws one picture at start and puts it on the image; an empty list or a missing image leaves the
 * display unchanged.
 */
#include "level-objects/opponent_select.hpp"

#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/scene_data/reflect.hpp"

void OpponentSelect::on_start() {
  if (selectedOpponent.empty()) {
    nl::log::warn("OpponentSelect: no opponent pictures to choose from");
    return;
  }
  // The last picture is never drawn; with one picture the draw gives 0.
  auto count = static_cast<std::int32_t>(selectedOpponent.size());
  // The upper bound is exclusive: four pictures give 0, 1 or 2.
  std::int32_t pick = nl::random::range(0, count - 1);
  if (!lastSprite) return;
  lastSprite->sprite = selectedOpponent[static_cast<std::size_t>(pick)];
  // Must follow the sprite change, as the size comes from the picture.
  lastSprite->set_native_size();
}

NL_REGISTER_TYPE(OpponentSelect) {
  t.field("selectedOpponent", &OpponentSelect::selectedOpponent).field("lastSprite", &OpponentSelect::lastSprite);
}
