#pragma once
// Components and their hooks. Every component may override any hook; the
// engine's dispatcher calls them in the documented frame order:
//   on_create   once, the first time the object is active in the hierarchy
//   on_enable   each time the component becomes enabled and active
//   on_start    once, before the component's first frame
//   on_physics_step, on_frame, after_frame (enabled and active only)
//   on_trigger_enter / on_trigger_exit, on_contact, on_pointer_down / up
//   on_disable  each time it stops being enabled and active
//   on_destroy  once, at the end of the frame it was destroyed in
#include <cstdint>
#include <string>
#include <typeinfo>

#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"

namespace nl {

class Engine;
class SceneObject;

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  /// Runs on_enable / on_disable within the call when the object is active.
  /// Disabling does not end the component's routines.
  void set_enabled(bool e);
  bool is_active_and_enabled() const;

  /// Marks this component for destruction at the end of the frame.
  void destroy();
  bool destroy_pending() const { return destroy_marked_; }

  /// Starts a routine owned by this component; it runs at once up to its first wait.
  RoutineId start(Routine r);
  void stop(RoutineId id);
  void stop_all_routines();

  template <class T>
  T* get_component() const;

  virtual void on_create() {}
  virtual void on_enable() {}
  // The base step and frame hooks note that they ran: the class does not override
  // them, and the dispatcher leaves the component out of that pass from then on.
  virtual void on_start() {}
  virtual void on_physics_step() { unused_hooks_ |= kPhysicsStepHook; }
  virtual void on_frame() { unused_hooks_ |= kFrameHook; }
  virtual void after_frame() { unused_hooks_ |= kAfterFrameHook; }
  virtual void on_trigger_enter(SceneObject& /*other*/) {}
  virtual void on_trigger_exit(SceneObject& /*other*/) {}
  virtual void on_contact(SceneObject& /*other*/) {}
  virtual void on_pointer_down() {}
  virtual void on_pointer_up() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enable_delivered_ = false;  // on_enable ran and on_disable has not since
  bool destroy_marked_ = false;
  bool destroyed_ = false;
  enum : std::uint8_t { kPhysicsStepHook = 1, kFrameHook = 2, kAfterFrameHook = 4 };
  std::uint8_t unused_hooks_ = 0;
};

/// The game's code calls its components behaviours.
using Behaviour = Component;

/// dynamic_cast<T*>(c), with the component types it failed for kept: a scan
/// past many components of other kinds then costs a comparison for each, not a
/// walk of its class tree (whose type names this platform compares as strings).
/// The answer depends only on the type, so a kept miss is always right.
template <class T>
T* component_cast(Component* c) {
  thread_local const std::type_info* misses[32] = {};
  const std::type_info* type = &typeid(*c);
  const std::uintptr_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) & 31;
  if (misses[slot] == type) return nullptr;
  T* t = dynamic_cast<T*>(c);
  if (!t) misses[slot] = type;
  return t;
}

}  // namespace nl
