/*
 * Plays a film by moving a rig through the poses of this object's children, as a routine that
 * advances once a frame. Play() starts the routine, which switches off the rig's VehicleCamera and
 * places the rig until the time is up. Running out and Finish() both go through end_film(), which
 * marks the film finished for good. on_disable() only stops it and gives the camera back, so
 * Play() can start it again from the first shot.
 */
#include "platform/vehicle/cut_scene.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace nl {

void CutScene::on_start() {
  if (play_on_start) Play();
}

void CutScene::Play() {
  if (playing || finished) return;
  if (!camera) log::warnf("CutScene {}: no camera to fly; it only keeps time", object().path());
  playing = true;
  film_ = start(film());
}

void CutScene::Finish() {
  if (!playing) return;
  // The routine is stopped first, or it would go on moving the rig and reach end_film() a second
  // time.
  stop(film_);
  end_film();
}

void CutScene::on_disable() {
  // Taken off screen mid-film (the level left): give the rig back, end nothing.
  if (!playing) return;
  stop(film_);
  playing = false;
  resume_camera();
}

void CutScene::resume_camera() {
  // Set only when film() itself switched the camera off, so a camera that was already off stays
  // off.
  if (Component* c = paused_camera_.get()) c->set_enabled(true);
  paused_camera_.reset();
}

void CutScene::end_film() {
  // Both flags change before the actions run, so an action that calls Play() or Finish() on this
  // scene does nothing.
  playing = false;
  finished = true;
  resume_camera();
  for (const auto& o : show_at_end)
    if (o) o->set_active(true);
  for (const Action& a : on_end) invoke(a);
}

void CutScene::place_rig(float t) {
  SceneObject* rig = camera.get();
  const auto& shots = object().children();
  if (!rig || shots.empty()) return;
  // Eased at both ends, steady in between: the film starts and stops gently.
  const float eased = t * t * (3 - 2 * t);
  // With three shots and t = 0.25, eased is 0.156 and at is 0.31: 31% of the way from the first
  // shot to the second. At t = 1 both indices are the last shot.
  const float at = eased * static_cast<float>(shots.size() - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(at), shots.size() - 1);
  const std::size_t j = std::min(i + 1, shots.size() - 1);
  const float f = at - static_cast<float>(i);
  const SceneObject& a = *shots[i];
  const SceneObject& b = *shots[j];
  rig->set_world_position(a.world_position() + (b.world_position() - a.world_position()) * f);
  rig->set_world_rotation(glm::slerp(a.world_rotation(), b.world_rotation(), f));
}

Routine CutScene::film() {
  if (SceneObject* rig = camera.get())
    if (auto* follow = rig->get_component<VehicleCamera>(); follow && follow->enabled()) {
      follow->set_enabled(false);
      paused_camera_ = Ref<Component>(follow);
    }
  // A zero or negative duration skips the loop: the rig takes the first shot's pose and the film
  // ends at once.
  const float length = std::max(duration, 0.0f);
  float elapsed = 0;
  place_rig(0);
  while (elapsed < length) {
    co_await next_frame();
    elapsed += engine().time().delta();
    place_rig(std::clamp(elapsed / std::max(length, 1e-6f), 0.0f, 1.0f));
  }
  end_film();
}

NL_REGISTER_TYPE(CutScene) {
  t.field("camera", &CutScene::camera)
      .field("duration", &CutScene::duration)
      .field("play_on_start", &CutScene::play_on_start)
      .field("show_at_end", &CutScene::show_at_end)
      .field("on_end", &CutScene::on_end)
      .field("playing", &CutScene::playing)
      .field("finished", &CutScene::finished)
      .op("Play", &CutScene::Play)
      .op("Finish", &CutScene::Finish);
}

}  // namespace nl
