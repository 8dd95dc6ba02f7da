/*
 * Keeps the Bullet world's set of colliders in step with which are enabled; with no Bullet world
 * attached to the engine, enabling and disabling do nothing here.
 */
#include "platform/physics/colliders.hpp"

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

void Collider::on_enable() {
  if (auto* w = physics::BulletWorld::of(engine())) w->add_collider(*this);
}

void Collider::on_disable() {
  if (auto* w = physics::BulletWorld::of(engine())) w->remove_collider(*this);
}

NL_REGISTER_TYPE(BoxCollider) {
  // is_trigger is declared in Collider, so its member pointer is cast to BoxCollider's type.
  t.field("size", &BoxCollider::size)
      .field("center", &BoxCollider::center)
      .field("is_trigger", static_cast<bool BoxCollider::*>(&Collider::is_trigger));
}

NL_REGISTER_TYPE(PlaneCollider) {}

}  // namespace nl
