/*
 * Registers the tunable fields of three vehicle effect components with the reflection layer, each
 * under a string equal to its member's name, so renaming a member alone leaves the two out of
 * step.
 */
#include "platform/render/vehicle_fx.hpp"

#include "platform/scene_data/reflect.hpp"

namespace nl {

// Covers every member CarLights declares; a new one is not reflected until it gets a line here.
NL_REGISTER_TYPE(CarLights) {
  t.field("body", &CarLights::body)
      .field("head_color", &CarLights::head_color)
      .field("tail_color", &CarLights::tail_color)
      .field("size", &CarLights::size)
      .field("tail_level", &CarLights::tail_level)
      .field("brake_level", &CarLights::brake_level);
}

// `state` is left out: it is the emitter's running bookkeeping, not a setting.
NL_REGISTER_TYPE(FlameJet) {
  t.field("rate", &FlameJet::rate)
      .field("speed", &FlameJet::speed)
      .field("life", &FlameJet::life)
      .field("size", &FlameJet::size)
      .field("end_size", &FlameJet::end_size)
      .field("core", &FlameJet::core)
      .field("edge", &FlameJet::edge);
}

// The smoke, dust and spark emitter states are likewise unregistered.
NL_REGISTER_TYPE(TyreEffects) {
  t.field("slide_start", &TyreEffects::slide_start)
      .field("handbrake_kmh", &TyreEffects::handbrake_kmh)
      .field("smoke_rate", &TyreEffects::smoke_rate)
      .field("smoke_color", &TyreEffects::smoke_color)
      .field("dust_kmh", &TyreEffects::dust_kmh)
      .field("dust_rate", &TyreEffects::dust_rate)
      .field("dust_color", &TyreEffects::dust_color)
      .field("spark_impulse", &TyreEffects::spark_impulse)
      .field("sparks", &TyreEffects::sparks)
      .field("budget", &TyreEffects::budget);
}

}  // namespace nl
