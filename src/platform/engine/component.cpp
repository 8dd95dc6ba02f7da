/*
 * Passes a component's requests to the engine of its object, which holds the routines and the
 * destruction queue. Switching enabled_ also delivers the matching hook within the call, except
 * while a build is open or once the component is destroyed.
 */
#include "platform/engine/component.hpp"

#include "platform/engine/engine.hpp"

namespace nl {

Engine& Component::engine() const { return object_->engine(); }

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  Engine& eng = engine();
  eng.mark_dirty();
  if (eng.build_depth_ > 0 || destroyed_) return;
  // A component not yet created is left to activate_subtree, which runs on_create before
  // on_enable.
  if (e && created_ && !enable_delivered_ && object_->active_in_hierarchy()) eng.deliver_enable(*this);
  if (!e && enable_delivered_) eng.deliver_disable(*this);
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && object_->active_in_hierarchy();
}

void Component::destroy() { engine().mark_destroy(*this); }

RoutineId Component::start(Routine r) { return engine().start_routine(*this, std::move(r)); }
void Component::stop(RoutineId id) { engine().stop_routine(*this, id); }
void Component::stop_all_routines() { engine().stop_routines_of(*this); }

}  // namespace nl
