/*
 * Burns or refills a vehicle's nitro reserve on each physics step and starts or ends the effects
 * that go with it. boosting picks the branch, and NitroEffects carries the memory of a boost from
 * one step to the next, so its ending plays once. The isNosActive flag set here is read by the
 * input hand-over, which then holds boost and throttle full and so keeps boosting true on later
 * steps.
 */
#include "level-play/nitro_step.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "level-play/nitro_camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/random.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nitro {
namespace {

nl::AudioSource& add_source(nl::VehicleController& v, const char* name, float min_distance,
                            nl::Ref<nl::AudioClip> clip, bool loop) {
  nl::SceneObject& o = v.engine().create_object(name, &v.object());
  auto& s = o.add_component<nl::AudioSource>();
  s.min_distance = min_distance;
  s.max_distance = 10;
  s.volume = 1;
  s.clip = clip;
  s.loop = loop;
  return s;
}

NitroEffects& effects_of(nl::VehicleController& v) {
  auto* fx = v.get_component<NitroEffects>();
  if (!fx) fx = &v.object().add_component<NitroEffects>();
  // Each source is checked by itself, so a component that already exists gets just the one it
  // lacks. The blow source starts without a clip; step picks one when a boost ends.
  if (!fx->nos_sound) fx->nos_sound = add_source(v, "NOS Sound AudioSource", 5, v.nitro_clip, true);
  if (!fx->blow_sound) fx->blow_sound = add_source(v, "NOS Blow", 1, {}, false);
  return *fx;
}

void set_active(const nl::Ref<nl::SceneObject>& o, bool active) {
  if (o) o->set_active(active);
}

void show_flame(nl::VehicleController& v, bool on) {
  // The flame is found by position, so reordering the vehicle's children would switch a different
  // object.
  if (nl::SceneObject* flame = v.object().child(kFlameChild)) flame->set_active(on);
}

}  // namespace

bool boosting(const nl::VehicleController& v) {
  // The comparisons are strict: a boost stops at a reserve of 5, not at empty. From the hand-over,
  // a nitro control of 0.7 gives an input of 1.75 and passes, while 0.5 gives 1.25 and doesn't.
  return v.boost_input > kMinBoostInput && v.speed_kmh() > kMinSpeedKmh && v.nitro_reserve > kMinReserve;
}

void step(nl::VehicleController& v) {
  if (!v.nitro_enabled) return;
  NitroEffects& fx = effects_of(v);
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  const float dt = v.engine().time().fixed_step();

  if (boosting(v)) {
    if (g) g->isNosActive = true;
    v.nitro_reserve -= v.nitro_consumption * dt;
    v.time_since_boost = 0;
    // Started only when silent, since this branch runs on every boosting step.
    if (!fx.nos_sound->is_playing()) fx.nos_sound->play();
    if (g) {
      set_active(g->slowMoButton, false);
      set_active(g->blurImage, true);
    }
    show_flame(v, true);
    fx.boost_running = true;
    // Every boosting step starts one; each ends at once unless still boosting.
    v.start(widen_camera(nl::Ref<nl::VehicleController>(v)));
  } else {
    if (g) g->isNosActive = false;
    // No clamp: the last refill step may end a little above full.
    if (v.nitro_reserve < kFullReserve && v.time_since_boost > kRefillWait)
      v.nitro_reserve += (v.nitro_consumption / kRefillDivisor) * dt;
    // Any boosting step zeroes this, so even a brief boost costs the whole wait. With a
    // consumption of 15, the refill then adds 10 a second.
    v.time_since_boost += dt;
    // The first step after a boost. Keyed on the boost rather than on the
    // sound, so a vehicle without a nitro clip still puts its effects away.
    if (fx.boost_running || fx.nos_sound->is_playing()) {
      fx.boost_running = false;
      fx.nos_sound->stop();
      // Without clips there is no index to draw, and the source keeps the clip it has.
      if (!v.blow_off_clips.empty()) {
        const auto n = static_cast<std::int32_t>(v.blow_off_clips.size());
        fx.blow_sound->clip = v.blow_off_clips[static_cast<std::size_t>(nl::random::range(0, n))];
      }
      fx.blow_sound->play();
      if (g) {
        set_active(g->blurImage, false);
        set_active(g->slowMoButton, true);
      }
      show_flame(v, false);
      v.start(narrow_camera());
    }
  }

  // Vehicles with ai_nitro set leave the one shared gauge alone. A reserve of 40 fills it to 0.4.
  if (!v.ai_nitro && g && g->nosfilling) g->nosfilling->fill_amount = v.nitro_reserve / kFullReserve;
}

namespace {
// Initialising this constant runs the lambda, which sets the hook; the bool merely gives it a
// place to run.
const bool installed = [] {
  nl::VehicleController::nitro_step() = &step;
  return true;
}();
}  // namespace

}  // namespace nitro

NL_REGISTER_TYPE(NitroEffects) {
  t.field("nos_sound", &NitroEffects::nos_sound)
      .field("blow_sound", &NitroEffects::blow_sound)
      .field("boost_running", &NitroEffects::boost_running);
}
