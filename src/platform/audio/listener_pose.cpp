// The listener stands where the camera stands. Its velocity (for Doppler) is
// the camera's movement, eased over a few frames so one uneven frame does not
// warble every sound; a jump (a new scene, a cut to another shot) is no motion.
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/statics.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl {
namespace {

constexpr float kJump = 30;        // metres in one frame: a cut, not a move
constexpr float kEaseSeconds = 0.1f;

struct Follow {
  const Engine* engine = nullptr;
  std::uint64_t frame = ~std::uint64_t{0};
  // The camera found last, looked for again only when the scene changed or it went out.
  Ref<Camera> camera;
  std::uint64_t stamp = 0;
  bool has_last = false;
  glm::vec3 last{0.0f}, velocity{0.0f};
};
Follow g_follow;

const StaticReset reset_follow([] { g_follow = {}; });

Camera* first_camera(SceneObject& o) {
  if (!o.active_self()) return nullptr;
  for (const auto& c : o.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled() && !cam->destroy_pending()) return cam;
  for (const auto& ch : o.children())
    if (Camera* cam = first_camera(*ch)) return cam;
  return nullptr;
}

}  // namespace

void AudioListener::follow_camera(Engine& engine) {
  Follow& f = g_follow;
  if (f.engine == &engine && f.frame == engine.time().frame()) return;
  if (f.engine != &engine) f = {};
  f.engine = &engine;
  f.frame = engine.time().frame();
  Camera* cam = f.camera.get();
  if (!cam || f.stamp != engine.structure_stamp() || !cam->is_active_and_enabled()) {
    cam = nullptr;
    for (const auto& root : engine.roots())
      if ((cam = first_camera(*root))) break;
    f.camera = Ref<Camera>(cam);
    f.stamp = engine.structure_stamp();
  }
  if (!cam) return;
  const SceneObject& o = cam->object();
  audio::ListenerPose pose;
  pose.position = o.world_position();
  pose.forward = o.forward();
  pose.up = o.up();
  const float dt = engine.time().unscaled_delta();
  if (f.has_last && dt > 0 && glm::distance(pose.position, f.last) < kJump) {
    const glm::vec3 now = (pose.position - f.last) / dt;
    const float share = 1 - std::exp(-dt / kEaseSeconds);
    f.velocity += (now - f.velocity) * share;
  } else {
    f.velocity = glm::vec3(0.0f);
  }
  f.last = pose.position;
  f.has_last = true;
  pose.velocity = f.velocity;
  audio::backend().set_listener(pose);
}

}  // namespace nl
