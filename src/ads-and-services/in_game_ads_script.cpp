/*
 * Cycles through the templates with a routine that waits, places one copy and then starts its own
 * successor. Activation places the first copy itself, and counter carries the position from one
 * routine to the next. Each copy gets its own removal timer, and on_disable destroys the copies
 * that are still there.
 */
#include "ads-and-services/in_game_ads_script.hpp"

#include "ads-and-services/object_copy.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/reflect.hpp"

void InGameAdsScript::on_enable() {
  CallCheck = true;
  counter = 0;
  if (Ads.empty()) return;
  place(0);
  counter = 1;
  start(rotation());
}

void InGameAdsScript::on_disable() {
  CallCheck = false;
  // Their timed removal stops with them, so they go now rather than linger.
  for (auto& c : copies_)
    if (c) c->destroy();
  copies_.clear();
}

nl::Routine InGameAdsScript::rotation() {
  // The wrap happens here, not at the increment: with three templates counter runs 1, 2, 3, and
  // the 3 becomes 0. With a single template the 1 from on_enable becomes 0, so it repeats.
  if (counter < 0 || counter >= static_cast<std::int32_t>(Ads.size())) counter = 0;
  co_await nl::seconds(kEverySeconds);
  if (!CallCheck) co_return;
  place(static_cast<std::size_t>(counter));
  ++counter;
  start(rotation());
}

void InGameAdsScript::place(std::size_t index) {
  // A missing template only costs its turn, since the caller moves on to the next index
  // regardless.
  if (index >= Ads.size() || !Ads[index]) {
    nl::log::warnf("house ad {} of {} is missing", index, nl::object_path(object()));
    return;
  }
  nl::SceneObject* copy = copy_object_inactive(engine(), *Ads[index], ParentOfAds.get());
  copy->transform.local_position = NewPosition;
  copy->transform.local_scale = glm::vec3(1, 1, 1);
  // Added while the copy is still inactive, so that it is placed, scaled and has its timer before
  // it first shows.
  copy->add_component<HouseAdRemoval>();
  copy->set_active(true);
  std::erase_if(copies_, [](const nl::Ref<nl::SceneObject>& c) { return !c; });
  copies_.emplace_back(copy);
}

void HouseAdRemoval::on_create() { start(remove_later()); }

nl::Routine HouseAdRemoval::remove_later() {
  co_await nl::seconds(seconds);
  object().destroy();
}

NL_REGISTER_TYPE(InGameAdsScript) {
  t.field("ParentOfAds", &InGameAdsScript::ParentOfAds)
      .field("Ads", &InGameAdsScript::Ads)
      .field("NewPosition", &InGameAdsScript::NewPosition)
      .field("counter", &InGameAdsScript::counter)
      .field("CallCheck", &InGameAdsScript::CallCheck);
}

NL_REGISTER_TYPE(HouseAdRemoval) { t.field("seconds", &HouseAdRemoval::seconds); }
