/*
 * Turns pointer movement into rotation frame by frame. A press anywhere or on the object goes
 * through begin_drag, which stores the reference point; each later frame measures from it, turns
 * the object and moves it on.
 */
#include "level-objects/object_rotator.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"

namespace {
glm::vec3 pointer(nl::Engine& e) {
  glm::vec2 p = e.input().pointer_position();
  return {p.x, p.y, 0};
}
}  // namespace

void ObjectRotator::on_start() {
  _sensitivity = 0.2f;
  _rotation = glm::vec3(0.0f);
}

void ObjectRotator::begin_drag() {
  _isRotating = true;
  _mouseReference = pointer(engine());
}

void ObjectRotator::on_frame() {
  const nl::Input& in = engine().input();
  if (in.pointer_down()) begin_drag();
  if (in.pointer_up()) {
    _isRotating = false;
    // Movement made in the release frame is dropped.
    return;
  }
  if (!_isRotating) return;
  const glm::vec3 now = pointer(engine());
  // Window pixels grow downward; the turn counts upward movement as positive.
  _mouseOffset = {now.x - _mouseReference.x, _mouseReference.y - now.y, 0};
  // With 0.2, moving 10 pixels right and 5 up gives -(10 + 5) * 0.2 = -3 degrees.
  _rotation.y = -(_mouseOffset.x + _mouseOffset.y) * _sensitivity;
  nl::Transform& t = object().transform;
  t.local_rotation = t.local_rotation * nl::quat_from_euler_degrees({0, _rotation.y, 0});
  // Without this, each frame would apply the whole drag so far again.
  _mouseReference = now;
}

void ObjectRotator::on_pointer_down() { begin_drag(); }
void ObjectRotator::on_pointer_up() { _isRotating = false; }

NL_REGISTER_TYPE(ObjectRotator) {
  t.field("_sensitivity", &ObjectRotator::_sensitivity)
      .field("_mouseReference", &ObjectRotator::_mouseReference)
      .field("_mouseOffset", &ObjectRotator::_mouseOffset)
      .field("_rotation", &ObjectRotator::_rotation)
      .field("_isRotating", &ObjectRotator::_isRotating);
}
