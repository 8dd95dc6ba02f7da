/*
 * Implements the scene tree: rotation conversions, activation, reparenting, path lookup, component
 * attachment and world poses. World poses are built lazily from the root down and cached per
 * object; stamps tell a child when its parent's matrix was rebuilt, so code may write transform
 * directly without notifying anyone. Structural changes go through the engine, which holds the
 * roots and runs the lifecycle hooks. While a build is open, the hooks are not run from here.
 */
#include "platform/engine/object.hpp"

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace nl {

// The rightmost factor turns a vector first. euler_degrees_from_quat reads the matrix of this same
// product, so the two must change together.
glm::quat quat_from_euler_degrees(glm::vec3 deg) {
  glm::vec3 r = glm::radians(deg);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float wrap_degrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 359.9995f) d = 0.0f;  // keep 360 - tiny from showing as 360
  return d;
}
}  // namespace

// Reads the angles off the matrix of qy * qx * qz, where row 1, column 2 is -sin x. Since asin
// covers only -90 to 90, a rotation can come back as another triple for the same pose: (120, 0, 0)
// returns as about (60, 180, 180), and an x of -30 as 330.
glm::vec3 euler_degrees_from_quat(glm::quat q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int row, int col) { return m[col][row]; };
  // Rounding can push the entry just past 1, where asin would give NaN.
  float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // With x at ±90 degrees, y and z turn about the same axis and only their combination is known,
    // so z is set to 0 and y takes the whole turn.
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  return {wrap_degrees(d.x), wrap_degrees(d.y), wrap_degrees(d.z)};
}

glm::vec3 Transform::local_euler_degrees() const { return euler_degrees_from_quat(local_rotation); }
void Transform::set_local_euler_degrees(glm::vec3 deg) { local_rotation = quat_from_euler_degrees(deg); }

// Translate · rotate · scale written out: the same numbers as multiplying the
// three matrices, without two full 4×4 products (it runs for every world pose).
glm::mat4 Transform::local_matrix() const {
  const glm::mat3 r = glm::mat3_cast(local_rotation);
  const glm::vec3 t = local_position + 0.0f;  // the product turns -0 into +0
  glm::mat4 m;
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 b = r[i];
    // The product's zero terms, kept: they decide the sign of a zero entry.
    const glm::vec3 c = b + 0.0f * glm::vec3(b.y, b.z, b.x) + 0.0f * glm::vec3(b.z, b.x, b.y) + t * 0.0f;
    m[i] = glm::vec4(c, 0.0f) * local_scale[i];
  }
  m[3] = glm::vec4(t, 1.0f);
  return m;
}

SceneObject::SceneObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {
  ++engine_->live_objects_;
}

SceneObject::~SceneObject() {
  // Children go first, then components, while the other members are still alive. Implicit
  // destruction would reverse this, as components_ is declared after children_.
  children_.clear();
  components_.clear();
  --engine_->live_objects_;
}

bool SceneObject::active_in_hierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!o->active_self_) return false;
  }
  return true;
}

// Hooks follow the effective state, not the flag: under an inactive parent only the flag changes.
// The old state must be read before the flag is written.
void SceneObject::set_active(bool active) {
  if (active_self_ == active) return;
  bool was = active_in_hierarchy();
  active_self_ = active;
  engine_->mark_dirty();
  if (engine_->build_depth_ > 0) return;  // hooks run when the build closes
  bool now = active_in_hierarchy();
  if (!was && now) engine_->activate_subtree(*this);
  if (was && !now) engine_->deactivate_subtree(*this);
}

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  // Walking up from the new parent catches both the object itself and its descendants; either
  // would close a loop and make the upward walks endless.
  for (SceneObject* p = new_parent; p; p = p->parent_) {
    if (p == this) {
      log::errorf("cannot move {} under its own descendant", path());
      return;
    }
  }
  bool was = active_in_hierarchy();
  // The world pose has to be taken before detaching, while the old parent chain still defines it.
  glm::vec3 wpos = world_position();
  glm::quat wrot = world_rotation();
  glm::vec3 wscale = glm::vec3(glm::length(glm::vec3(world_matrix()[0])), glm::length(glm::vec3(world_matrix()[1])),
                               glm::length(glm::vec3(world_matrix()[2])));
  auto self = engine_->detach(*this);
  engine_->attach(std::move(self), new_parent);
  if (keep_world) {
    set_world_position(wpos);
    set_world_rotation(wrot);
    glm::vec3 ps(1.0f);
    if (parent_) {
      glm::mat4 pm = parent_->world_matrix();
      ps = {glm::length(glm::vec3(pm[0])), glm::length(glm::vec3(pm[1])), glm::length(glm::vec3(pm[2]))};
    }
    // A world scale of 2 under a parent of scale 4 becomes 0.5 locally. The floor of 1e-6 avoids
    // division by zero under a flattened parent.
    transform.local_scale = wscale / glm::max(ps, glm::vec3(1e-6f));
  }
  engine_->mark_dirty();
  if (engine_->build_depth_ > 0) return;
  bool now = active_in_hierarchy();
  if (!was && now) engine_->activate_subtree(*this);
  if (was && !now) engine_->deactivate_subtree(*this);
}

std::size_t SceneObject::sibling_index() const {
  const auto& list = parent_ ? parent_->children_ : engine_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return i;
  }
  return 0;
}

// An empty path gives this object itself, and a trailing slash is ignored: "A/" finds A. Among
// children of the same name, the first not marked for destruction wins.
SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const SceneObject* next = nullptr;
    for (auto& ch : cur->children_) {
      if (ch->name == seg && !ch->destroy_marked_) {
        next = ch.get();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name : name;
}

Component& SceneObject::add_component(std::unique_ptr<Component> c) {
  Component& ref = *c;
  c->object_ = this;
  components_.push_back(std::move(c));
  engine_->mark_dirty();
  engine_->note_structure_change();
  if (engine_->build_depth_ == 0 && active_in_hierarchy()) {
    ref.created_ = true;
    engine_->guarded("on_create", &ref, [&] { ref.on_create(); });
    // on_create is free to disable or destroy the component, or to switch the object off, so
    // everything is checked again before the enable is delivered.
    if (ref.enabled_ && !ref.enable_delivered_ && !ref.destroyed_ && active_in_hierarchy())
      engine_->deliver_enable(ref);
  }
  return ref;
}

void SceneObject::destroy() { engine_->mark_destroy(*this); }

namespace {
// Shared by all objects, so no two rebuilds carry the same stamp; the first is 1, leaving 0 to
// mean an empty cache.
std::uint64_t g_pose_stamps = 0;

// Comparing bits tells -0 from +0, and lets an unchanged NaN match itself, where == would force a
// rebuild on every call.
bool same_bits(const Transform& a, const Transform& b) {
  static_assert(sizeof(Transform) == 10 * sizeof(float), "Transform is ten floats, no padding");
  return std::memcmp(&a, &b, sizeof(Transform)) == 0;
}
}  // namespace

const glm::mat4& SceneObject::cached_world() const {
  // The parent is brought up to date first, because its stamp is read on the next line. If the
  // parent moved and its stamp went from 7 to 8, a child made from 7 rebuilds even though its own
  // transform is unchanged.
  const glm::mat4* parent_world = parent_ ? &parent_->cached_world() : nullptr;
  const std::uint64_t parent_stamp = parent_ ? parent_->pose_.stamp : 0;
  if (pose_.stamp != 0 && pose_.parent == parent_ && pose_.parent_stamp == parent_stamp &&
      same_bits(pose_.local, transform))
    return pose_.world;
  const glm::mat4 local = transform.local_matrix();
  pose_.world = parent_world ? *parent_world * local : local;
  pose_.local = transform;
  pose_.parent = parent_;
  pose_.parent_stamp = parent_stamp;
  pose_.stamp = ++g_pose_stamps;
  return pose_.world;
}

glm::mat4 SceneObject::world_matrix() const { return cached_world(); }

bool children_at(const SceneObject& o, const std::vector<glm::vec3>& kept) {
  const auto& kids = o.children();
  if (kids.size() != kept.size()) return false;
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (std::memcmp(&kids[i]->transform.local_position, &kept[i], sizeof(glm::vec3)) != 0) return false;
  return true;
}

// Needs only the parent's matrix, so this object's own rotation and scale are never multiplied
// out.
glm::vec3 SceneObject::world_position() const {
  if (!parent_) return transform.local_position;
  return glm::vec3(parent_->cached_world() * glm::vec4(transform.local_position, 1.0f));
}

void SceneObject::set_world_position(glm::vec3 p) {
  if (!parent_) {
    transform.local_position = p;
    return;
  }
  // Relies on the parent's matrix being invertible, so no ancestor may have a zero scale on an
  // axis.
  transform.local_position = glm::vec3(glm::inverse(parent_->cached_world()) * glm::vec4(p, 1.0f));
}

// Multiplies rotations up the chain instead of extracting them from the world matrix, which keeps
// scale out of the result.
glm::quat SceneObject::world_rotation() const {
  return parent_ ? parent_->world_rotation() * transform.local_rotation : transform.local_rotation;
}

void SceneObject::set_world_rotation(glm::quat q) {
  transform.local_rotation = parent_ ? glm::inverse(parent_->world_rotation()) * q : q;
}

glm::vec3 SceneObject::forward() const { return world_rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::right() const { return world_rotation() * glm::vec3(1, 0, 0); }
glm::vec3 SceneObject::up() const { return world_rotation() * glm::vec3(0, 1, 0); }

}  // namespace nl
