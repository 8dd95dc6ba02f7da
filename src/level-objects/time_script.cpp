#include "level-objects/time_script.hpp"

#include "level-objects/countdown_label.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/reflect.hpp"

void TimeScript::on_enable() {
  start(tick_chain());
  start(zero_test_chain());
}

void TimeScript::on_start() {
  if (TimerText) TimerText->text = countdown::plain(TimerVal);
}

nl::Routine TimeScript::tick_chain() {
  for (;;) {
    co_await nl::seconds(kTickSeconds);
    countdown::tick({minutes, seconds, TimerVal, mm_ss, Stop}, TimerText.get(), kRedBelow);
  }
}

nl::Routine TimeScript::zero_test_chain() {
  for (;;) {
    co_await nl::seconds(kZeroTestSeconds);
    // Exactly zero: the value falls by whole seconds and this runs twice a
    // second, so the time-over usually runs twice, and never once below zero.
    if (TimerVal == 0) {
      Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
      // Once the level has ended (the offer closed into the fail dialog, say),
      // a clock still at zero opens nothing over the outcome.
      if (g && g->level_complete_or_fail_event) continue;
      if (g) g->timeoverToFail = true;
      WatchVideoActive();
    }
  }
}

void TimeScript::WatchVideoActive() {
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  if (!g) return;
  if (g->isRewardedVideo_timeover) {
    g->timeoverToFail = true;
    g->level_fail_dailoug();
    return;
  }
  g->DriveControlsDeActive();
  if (g->RewardedVideoDialogue_timeover) g->RewardedVideoDialogue_timeover->set_active(true);
  if (nl::RigidBody* body = g->player_body()) body->set_kinematic(true);
}

NL_REGISTER_TYPE(TimeScript) {
  t.field("minutes", &TimeScript::minutes)
      .field("seconds", &TimeScript::seconds)
      .field("TimerText", &TimeScript::TimerText)
      .field("TimerVal", &TimeScript::TimerVal)
      .field("mm_ss", &TimeScript::mm_ss)
      .field("Stop", &TimeScript::Stop)
      .op("WatchVideoActive", &TimeScript::WatchVideoActive);
}
