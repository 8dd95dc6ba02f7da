// How a level ends: the career completion, the race completion and the
// failure, which share one once-per-level guard; the stars, the XP count,
// the unlocking, the rating prompt every third level, the freeze behind the
// dialog and the Next button.
#include <limits>
#include <string>

#include "audio/sound_manager_script.hpp"
#include "level-objects/star_fx_controller.hpp"
#include "level-objects/time_script.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/services/services.hpp"
#include "saved-state/game_constant.hpp"

namespace {

constexpr std::int32_t kCareerStep = 200;
constexpr std::int32_t kRaceFirstStep = 200;
constexpr std::int32_t kRaceSecondStep = -100;
constexpr int kXpSteps = 11;
constexpr double kFreezeDelay = 2.0;

// XP is a sum the player builds over many runs: it stops at the int32 limits
// instead of wrapping round to the other sign.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

void set_active(const nl::Ref<nl::SceneObject>& o, bool active) {
  if (o) o->set_active(active);
}

void play_outcome(nl::Ref<nl::AudioClip> SoundManager_Script::*clip) {
  if (auto* sm = SoundManager_Script::_instance.get()) {
    sm->gp_Sound_Stop();
    sm->levelFail_Or_CompleteSound(sm->*clip);
  }
}

}  // namespace

void Gameplay_Script_Handler::level_complete_dailoug() {
  if (level_complete_or_fail_event) return;
  StarsCalculation();
  level_complete_or_fail_event = true;
  play_outcome(&SoundManager_Script::levelComplete);

  nl::Prefs& prefs = engine().prefs();
  // The level start-up played: a stored level it could not play (0, say) was
  // played as its nearest level, and that is the level completed.
  const std::int32_t selected =
      race_mode() ? prefs.get_int(GameConstant::currentLevelpref, 1) : selectedLevel_Prefs;
  const bool award = selected % 3 != 0 || prefs.get_int("RatedByUser", 0) != 0;
  // The unlock and the whole award are one commit, made now: leaving during
  // the count, or a kill, costs the player nothing and pays nothing twice.
  prefs.batch([&] {
    const std::int32_t unlocked = prefs.get_int(GameConstant::unlockLevelsPref, 1);
    if (selected == unlocked) prefs.set_int(GameConstant::unlockLevelsPref, saturating_add(unlocked, 1));
    if (award) XpCalculate();
  });

  nl::services::vibrate();
  hide_all_game_play_buttons();

  if (award) {
    start(delayedTimeScaler_CompleteFail());
    set_active(level_complete_canvas, true);
    set_active(primary_Canvas, false);
    set_active(watchVideo_reward_doublexp, true);
  } else {
    // The rating prompt instead: no XP, no freeze, no double-XP offer.
    set_active(rate_us_dialoug, true);
  }
}

void Gameplay_Script_Handler::level_complete_dailoug_Multiple() {
  if (level_complete_or_fail_event) return;
  level_complete_or_fail_event = true;
  play_outcome(&SoundManager_Script::levelComplete);
  nl::services::vibrate();
  hide_all_game_play_buttons();
  set_active(watchVideo_reward_doublexp, false);
  start(delayedTimeScaler_CompleteFail());
  set_active(rank_first ? rank_first_image : rank_second_image, true);
  set_active(level_complete_canvas, true);
  set_active(primary_Canvas, false);
  StarsCalculation();
  XpCalculate();  // one commit: the whole race award
}

void Gameplay_Script_Handler::level_fail_dailoug() {
  // Runs on every call, so a fail after another outcome still freezes the vehicle.
  if (nl::RigidBody* body = player_body()) body->set_kinematic(true);
  if (level_complete_or_fail_event) return;
  level_complete_or_fail_event = true;
  play_outcome(&SoundManager_Script::levelFail);
  hide_all_game_play_buttons();
  nl::services::vibrate();
  set_active(level_fail, true);
  if (timeoverToFail)
    set_active(timeoverReason, true);
  else if (secondposToFail)
    set_active(secondReason, true);
  else
    set_active(hitReason, true);
  if (SoundManager_Script::_instance) start(delayedTimeScaler_CompleteFail());
}

void Gameplay_Script_Handler::StarsCalculation() {
  std::int32_t earned = 0;
  if (race_mode()) {
    earned = rank_first ? 3 : 2;
  } else {
    earned = 1;
    const std::size_t entry = static_cast<std::size_t>(selectedLevel_Prefs - 1);
    TimeScript* timer = level_timer();
    if (selectedLevel_Prefs >= 1 && entry < timeAllow.size() && timer) {
      // The threshold is a quarter of the allowed time in whole seconds,
      // compared with the time left on a clock that started at twice it.
      const std::int32_t threshold = timeAllow[entry] / 4;
      if (timer->TimerVal >= static_cast<float>(threshold)) ++earned;
    } else {
      nl::log::warnf("Gameplay_Script_Handler: no level timer or allowed time for level {}; no time star",
                     selectedLevel_Prefs);
    }
    if (!hit_hurdle) ++earned;
  }
  if (stars) stars->ea = earned;
}

std::int32_t Gameplay_Script_Handler::xp_step() const {
  return !race_mode() ? kCareerStep : rank_first ? kRaceFirstStep : kRaceSecondStep;
}

void Gameplay_Script_Handler::XpCalculate() {
  nl::Prefs& prefs = engine().prefs();
  xp = prefs.get_int("XP", 0);
  // The award is saved whole at once; the count only shows it on the label.
  std::int32_t total = xp;
  for (int i = 0; i < kXpSteps; ++i) total = saturating_add(total, xp_step());
  prefs.set_int("XP", total);
  // A second award (double XP) counts on from the saved total, alone on the label.
  if (xp_count_) stop(*xp_count_);
  xp_count_ = start(XpCalculateAnim());
}

nl::Routine Gameplay_Script_Handler::XpCalculateAnim() {
  const std::int32_t step = xp_step();
  // Frames, not game time: the count runs behind a frozen game too.
  co_await nl::next_frame();
  for (int i = 0; i < kXpSteps; ++i) {
    if (i > 0) co_await nl::next_frame();
    if (auto* sm = SoundManager_Script::_instance.get()) sm->cashAddupSound();
    xp = saturating_add(xp, step);
    if (Xptext) Xptext->text = "   " + std::to_string(xp);
  }
}

nl::Routine Gameplay_Script_Handler::delayedTimeScaler_CompleteFail() {
  co_await nl::seconds(kFreezeDelay);
  engine().time().set_scale(kFrozenTimeScale);
}

void Gameplay_Script_Handler::next_button_pressed() {
  engine().time().set_scale(1);
  if (auto* sm = SoundManager_Script::_instance.get()) {
    sm->buttonClickSound();
    sm->Stop_levelFail_Or_CompleteSound();
  }
  GameConstant::isHomeScreen = false;
  GameConstant::isModeScreen = true;
  if (auto* sm = SoundManager_Script::_instance.get()) sm->object().set_parent(nullptr);
  engine().scenes().load("Main_Menu");
}

void Gameplay_Script_Handler::rateUSButton() {
  click();
  std::string page = nl::config_string("store_page");
  if (page.empty())
    nl::log::warn("Gameplay_Script_Handler: no store page is configured (\"store_page\")");
  else
    nl::services::open_url(page);
  engine().prefs().set_int("RatedByUser", 1);
  set_active(level_complete_canvas, true);
  set_active(primary_Canvas, false);
}

void Gameplay_Script_Handler::not_now_rate() {
  click();
  set_active(level_complete_canvas, true);
  set_active(primary_Canvas, false);
}

void Gameplay_Script_Handler::dont_like_rate() {
  click();
  set_active(rate_us_dialoug, false);
  set_active(level_complete_canvas, true);
  set_active(primary_Canvas, false);
}
