// The career level list: cards built from the scroll content's children,
// lock overlays from the unlock count, the scroll position, choosing a level
// and the rewarded video that opens one more.
#include <algorithm>

#include "menus/menu_ads.hpp"
#include "menus/menu_common.hpp"
#include "menus/menus_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "saved-state/game_constant.hpp"

using menus::set_active;

void Menus_Script_Handler::build_level_list() {
  level.clear();
  if (!levelParent) return;
  level.reserve(levelParent->child_count());
  for (auto& card : levelParent->children()) level.emplace_back(card.get());
  ScrolViewInitPosX = levelParent->transform.local_position.x;
}

void Menus_Script_Handler::levelCheck() {
  playerPrefUnlockValue = std::min(engine().prefs().get_int(GameConstant::unlockLevelsPref, 1), level_count());
  if (playerPrefUnlockValue < 1) return;
  for (std::int32_t i = 0; i < playerPrefUnlockValue; ++i) {
    const auto& card = level[static_cast<std::size_t>(i)];
    if (card && card->child_count() > 0) card->child(0)->set_active(false);
  }
  if (playerPrefUnlockValue >= 2) set_active(multiplayerCardLock, false);
}

void Menus_Script_Handler::level_selection_initaliztion() {
  engine().time().set_scale(1);
  // Read with default 0 here: a fresh install keeps its rewarded button.
  if (engine().prefs().get_int(GameConstant::unlockLevelsPref, 0) >= level_count()) set_active(rewardedAdsButton, false);
  levelCheck();
}

void Menus_Script_Handler::scroll_level_list() {
  const std::int32_t unlocked = engine().prefs().get_int(GameConstant::unlockLevelsPref, 1);
  playerPrefUnlockValue = unlocked;
  if (!levelParent) return;
  // Unclamped: a count past the last level scrolls past the last card. In
  // double, so no stored count can overflow the offset.
  const double x = static_cast<double>(ScrolViewInitPosX) - (static_cast<double>(unlocked) - 1.0) * kLevelCardSpacing;
  levelParent->transform.local_position = {static_cast<float>(x), 0.0f, 0.0f};
}

void Menus_Script_Handler::PlayLevel(std::int32_t levelNumber) {
  if (levelNumber < 1 || levelNumber > level_count()) return;
  const auto& card = level[static_cast<std::size_t>(levelNumber - 1)];
  if (!card) return;
  if (card->child_count() > 0 && card->child(0)->active_self()) return;  // locked: not even a click
  menus::click();
  engine().prefs().set_int(GameConstant::currentLevelpref, levelNumber);
  set_active(worldScreen, true);
  set_active(level_selection, false);
}

void Menus_Script_Handler::showRewardedAd() { menus::ads::rewarded_video(); }

void Menus_Script_Handler::RewardedVideoComplete() {
  nl::Prefs& prefs = engine().prefs();
  prefs.set_int(GameConstant::unlockLevelsPref,
                menus::saturating_add(prefs.get_int(GameConstant::unlockLevelsPref, 1), 1));
  if (prefs.get_int(GameConstant::unlockLevelsPref, 0) >= level_count()) set_active(rewardedAdsButton, false);
  levelCheck();
}
