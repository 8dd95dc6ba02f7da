/*
 * Writes the world rotation from x before advancing it, so 60 frames turn it 6 degrees.
 */
#include "level-objects/rotatingyaxis.hpp"

#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"

void rotatingyaxis::on_frame() {
  object().set_world_rotation(nl::quat_from_euler_degrees({0, x, 0}));
  x += kDegreesPerFrame;
}

NL_REGISTER_TYPE(rotatingyaxis) { t.field("x", &rotatingyaxis::x); }
