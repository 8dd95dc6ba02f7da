#pragma once
// Scene objects: a name, a tag, an active flag, a parent, ordered children,
// a transform and components. The parent owns its children; the engine owns
// the roots.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {

struct Transform {
  glm::vec3 local_position{0.0f};
  glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale{1.0f};

  /// Euler angles in degrees, applied z, then x, then y.
  glm::vec3 local_euler_degrees() const;
  void set_local_euler_degrees(glm::vec3 deg);
  glm::mat4 local_matrix() const;
};

glm::quat quat_from_euler_degrees(glm::vec3 deg);
glm::vec3 euler_degrees_from_quat(glm::quat q);

class SceneObject : public Lifetime {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  Transform transform;
  /// Kept when another scene loads (top-level objects only).
  bool keep_across_loads = false;

  Engine& engine() const { return *engine_; }

  bool active_self() const { return active_self_; }
  /// Runs on_create / on_enable (or on_disable, ending routines) within the call.
  void set_active(bool active);
  bool active_in_hierarchy() const;

  SceneObject* parent() const { return parent_; }
  /// Moves this object under `new_parent` (nullptr: top level), at the end of
  /// its children. With keep_world the world pose stays where it was.
  void set_parent(SceneObject* new_parent, bool keep_world = true);
  std::size_t child_count() const { return children_.size(); }
  SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  std::size_t sibling_index() const;
  /// A descendant by relative path "A/B/C"; nullptr if there is none.
  SceneObject* find(std::string_view path) const;
  /// "Root/Child/Grandchild".
  std::string path() const;

  template <class T, class... A>
  T& add_component(A&&... args) {
    return static_cast<T&>(add_component(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Component& add_component(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* get_component() const {
    for (auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = component_cast<T>(c.get())) return t;
    }
    return nullptr;
  }
  /// get_component<T>() for a caller that asks every step, kept in `kept`.
  /// Components are only ever added at the end, so the one found stays the
  /// first of its kind until it is destroyed.
  template <class T>
  T* get_component(Ref<T>& kept) const {
    if (T* t = kept.get(); t && !t->destroyed_ && t->object_ == this) return t;
    T* t = get_component<T>();
    kept = Ref<T>(t);
    return t;
  }
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_) {
      if (!include_inactive && !ch->active_self()) continue;
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    for (auto& c : components_)
      if (auto* t = component_cast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto& ch : children_)
      if (include_inactive || ch->active_self()) ch->get_components_in_children<T>(out, include_inactive);
  }

  /// Marks this object (and its subtree) for destruction at the end of the frame.
  void destroy();
  bool destroy_pending() const { return destroy_marked_; }

  glm::mat4 world_matrix() const;
  glm::vec3 world_position() const;
  void set_world_position(glm::vec3 p);
  glm::quat world_rotation() const;
  void set_world_rotation(glm::quat q);
  glm::vec3 forward() const;  // +z of the object in world space
  glm::vec3 right() const;
  glm::vec3 up() const;

 private:
  friend class Engine;
  friend class Component;
  // The world matrix last made, kept while this transform and the parent's
  // world matrix stay bit for bit the same: checking the chain costs far less
  // than multiplying it out again. Every rebuild takes a new stamp, so a
  // child can tell whether its parent's matrix is the one it was made from.
  struct PoseCache {
    Transform local;
    const SceneObject* parent = nullptr;
    std::uint64_t parent_stamp = 0;
    std::uint64_t stamp = 0;  // 0: nothing kept yet
    glm::mat4 world{1.0f};
  };
  const glm::mat4& cached_world() const;

  Engine* engine_;
  SceneObject* parent_ = nullptr;
  mutable PoseCache pose_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool destroy_marked_ = false;
};

/// Whether `o` has exactly `kept.size()` children with these local positions,
/// bit for bit: something made from them still holds.
bool children_at(const SceneObject& o, const std::vector<glm::vec3>& kept);

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace nl
