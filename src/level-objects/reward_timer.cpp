/*
 * Enabling starts three independent loops: a one-second tick, a zero test and a blink. They share
 * the value, the label and Stop; the zero test sets Stop and finishes, while the other two keep
 * looping.
 */
#include "level-objects/reward_timer.hpp"

#include "level-objects/countdown_label.hpp"
#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"

void RewardTimer::on_enable() {
  start(tick_chain());
  start(zero_test_chain());
  start(blink_chain());
}

void RewardTimer::on_start() {
  if (TimerText) TimerText->text = countdown::plain(TimerVal);
}

nl::Routine RewardTimer::tick_chain() {
  for (;;) {
    co_await nl::seconds(kTickSeconds);
    countdown::tick({minutes, seconds, TimerVal, mm_ss, Stop}, TimerText.get(), kRedBelow);
  }
}

nl::Routine RewardTimer::zero_test_chain() {
  for (;;) {
    co_await nl::seconds(kZeroTestSeconds);
    // Tests at or below zero, so a value that steps past zero still fires, and a start value of 0
    // fails the level at the first test.
    if (TimerVal <= 0) break;
  }
  // Fires once: the value freezes where it is and the test is not scheduled again.
  Stop = true;
  if (auto* g = Gameplay_Script_Handler::gsh.get()) g->level_fail_dailoug();
  if (TimerText)
    if (nl::SceneObject* panel = TimerText->object().parent()) panel->set_active(false);
}

nl::Routine RewardTimer::blink_chain() {
  for (;;) {
    // One toggle per wait, so a full on-and-off cycle takes one second.
    co_await nl::seconds(kBlinkSeconds);
    if (TimerText) TimerText->set_enabled(!TimerText->enabled());
  }
}

NL_REGISTER_TYPE(RewardTimer) {
  t.field("minutes", &RewardTimer::minutes)
      .field("seconds", &RewardTimer::seconds)
      .field("TimerText", &RewardTimer::TimerText)
      .field("TimerVal", &RewardTimer::TimerVal)
      .field("mm_ss", &RewardTimer::mm_ss)
      .field("Stop", &RewardTimer::Stop);
}
