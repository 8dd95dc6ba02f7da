/*
 * Copies the meshes of the player's car, moves the copy along the recorded frames and writes the
 * time gap into a HUD label. update runs the show: it builds the car once, hides an expired label,
 * then moves at_ up to the current time and blends the poses on either side. split shows the label
 * and sets gap_until_, which update checks to hide it again. at_ only moves forward, so the
 * seconds passed in must not go back within one run.
 */
#include "replays/ghost.hpp"

#include <fmt/format.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <functional>
#include <map>

#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/ui/ui.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::replays {
namespace {

constexpr const char* kGapLabel = "Canvas/Primary/GhostGap";
constexpr Color kAhead{0.45f, 1.0f, 0.5f, 1}, kBehind{1.0f, 0.5f, 0.45f, 1};

// True if the object or an active descendant has an enabled mesh. The object's own active flag is
// not looked at here, so callers test it themselves.
bool draws_something(const SceneObject& o) {
  if (const MeshRenderer* mr = o.get_component<MeshRenderer>(); mr && mr->enabled()) return true;
  for (const auto& c : o.children())
    if (c->active_self() && draws_something(*c)) return true;
  return false;
}

}  // namespace

bool ghosts_on(Prefs& prefs) { return prefs.get_int(kGhostsPref, 1) != 0; }
void set_ghosts_on(Prefs& prefs, bool on) { prefs.set_int(kGhostsPref, on ? 1 : 0); }

// The sign is written by hand over the absolute value, so that gaps of zero and more carry a plus.
std::string gap_text(double gap) { return fmt::format("{}{:.2f} s", gap < 0 ? "-" : "+", std::fabs(gap)); }

// The player's car as drawn (its meshes, in its own layout), painted with
// see-through copies of its materials; nothing else of it comes along.
void Ghost::build(Engine& e) {
  built_ = true;
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  VehicleController* v = g ? g->player_vehicle() : nullptr;
  if (!v) return;
  SceneObject& root = e.create_object("Ghost");
  // The copied parts keep their local transforms, so the root needs the car's own scale for them
  // to fit; its position and rotation come from update.
  root.transform.local_scale = v->object().transform.local_scale;
  // Materials are components and need an object to live on; this one keeps them under the ghost's
  // root.
  SceneObject& paints = e.create_object("Materials", &root);
  paints.set_active(false);
  // Keyed by the source material, so meshes that share a paint share its copy too.
  std::map<const Material*, Ref<Material>> see_through;
  auto paint = [&](const Ref<Material>& m) -> Ref<Material> {
    const Material* from = m.get();
    // An empty slot stays empty, which keeps the later materials at their own index.
    if (!from) return {};
    auto it = see_through.find(from);
    if (it != see_through.end()) return it->second;
    Material& to = paints.add_component<Material>();
    to.color = from->color;
    // Multiplied rather than set: glass with an alpha of 0.5 ends at 0.175.
    to.color.a = from->color.a * kGhostAlpha;
    to.color2 = from->color2;
    to.ground_color = from->ground_color;
    to.emission = Color{from->emission.r * kGhostAlpha, from->emission.g * kGhostAlpha, from->emission.b * kGhostAlpha, 1};
    to.texture = from->texture;
    to.main_texture_offset = from->main_texture_offset;
    to.main_texture_scale = from->main_texture_scale;
    return see_through[from] = Ref<Material>(&to);
  };
  // A std::function because the lambda calls itself. A branch that is inactive or draws nothing is
  // cut off whole, so empty helper objects are not copied.
  std::function<void(const SceneObject&, SceneObject&)> copy = [&](const SceneObject& from, SceneObject& parent) {
    if (!from.active_self() || !draws_something(from)) return;
    SceneObject& to = e.create_object(from.name, &parent);
    to.transform = from.transform;
    if (const MeshRenderer* mr = from.get_component<MeshRenderer>(); mr && mr->enabled()) {
      MeshRenderer& m = to.add_component<MeshRenderer>();
      m.mesh = mr->mesh;
      for (const Ref<Material>& mat : mr->materials) m.materials.push_back(paint(mat));
    }
    for (const auto& c : from.children()) copy(*c, to);
  };
  // The root takes the place of the car's own object, so copying starts at its children.
  for (const auto& c : v->object().children()) copy(*c, root);
  car_ = Ref<SceneObject>(&root);
  log::infof("ghost: the best run of level {} ({:.2f} s) drives beside the player", best_.summary.level,
             best_.summary.game_seconds);
}

void Ghost::update(Engine& e, double seconds) {
  if (!built_) build(e);
  // A gap_until_ below 0 means that no gap is showing. This runs before the car is looked at, so
  // the label goes away even without a ghost car.
  if (SceneObject* label = e.find(kGapLabel); label && gap_until_ >= 0 && seconds >= gap_until_) {
    label->set_active(false);
    gap_until_ = -1;
  }
  SceneObject* car = car_.get();
  const std::vector<Frame>& f = best_.frames;
  if (!car || f.empty()) return;
  while (at_ + 1 < f.size() && (!f[at_ + 1].has_pose || f[at_ + 1].game_seconds <= seconds)) ++at_;
  const Frame& a = f[at_];
  // The loop steps over frames without a pose; when it rests on one, the car holds its last place
  // until a later posed frame is reached.
  if (!a.has_pose) return;
  glm::vec3 pos = a.position;
  glm::quat rot = a.rotation;
  // Between two recorded frames, the share of the way from one to the next.
  if (at_ + 1 < f.size() && f[at_ + 1].has_pose && f[at_ + 1].game_seconds > a.game_seconds && seconds > a.game_seconds) {
    const Frame& b = f[at_ + 1];
    // The loop left the next posed frame later than `seconds`, so t stays between 0 and 1: at
    // 10.25 between frames at 10.0 and 10.5 it is 0.5.
    const float t = static_cast<float>((seconds - a.game_seconds) / (b.game_seconds - a.game_seconds));
    pos = glm::mix(a.position, b.position, t);
    rot = glm::slerp(a.rotation, b.rotation, t);
  }
  car->transform.local_position = pos;
  car->transform.local_rotation = rot;
}

void Ghost::split(Engine& e, std::size_t index, double seconds) {
  // A best run with fewer splits has nothing to compare with, so the label is left alone.
  if (index >= best_.splits.size()) return;
  SceneObject* label = e.find(kGapLabel);
  Text* text = label ? label->get_component<Text>() : nullptr;
  if (!text) return;
  const double gap = seconds - best_.splits[index];
  text->text = gap_text(gap);
  text->color = gap <= 0 ? kAhead : kBehind;
  label->set_active(true);
  // Another split before this time simply moves the hiding back.
  gap_until_ = seconds + kGapSeconds;
}

}  // namespace nl::replays
