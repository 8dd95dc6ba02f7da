/*
 * Owns the object tree, the routines and the frame loop, and turns changes in them into hook
 * calls. Creating, enabling or moving things marks the list of active components dirty; it is
 * rebuilt when next needed, and the start, physics, frame and after-frame passes work from copies
 * of it. A routine takes its first step when started and is resumed between the frame and
 * after-frame passes. Marked objects and a pending scene load wait for the end of the frame. Hooks
 * may change the tree while it is walked, so loops go by index, copy or Ref and check the flags
 * again.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cxxabi.h>
#include <stdexcept>
#include <unordered_set>

#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"

namespace nl {
namespace {

Engine* g_current = nullptr;
std::uint64_t g_structure_stamps = 0;  // shared by every engine: stamps never repeat

std::string demangled(const Component* c) {
  if (!c) return "?";
  int status = 0;
  const char* raw = typeid(*c).name();
  // __cxa_demangle allocates its result with malloc, hence the free below. If it fails, the raw
  // type name is used.
  char* d = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : raw;
  std::free(d);
  return out;
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(EngineSettings settings) : settings_(settings) {
  note_structure_change();
  time_.set_fixed_step(settings_.fixed_step);
  // A validation engine returns before the static reset and before becoming current, so it can be
  // made beside a running engine without disturbing it.
  if (settings_.validation_only) {
    build_depth_ = 1;  // permanently building: no hook ever runs
    return;
  }
  StaticReset::reset_all();
  g_current = this;
}

Engine::~Engine() {
  // The hooks run by destroy_all can still reach this engine through current(), so the pointer is
  // cleared afterwards, and only if no later engine has taken its place.
  destroy_all();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

Engine* Engine::current_or_null() { return g_current; }

Prefs& Engine::prefs() {
  if (!prefs_) throw std::logic_error("no preference store is attached to the engine");
  return *prefs_;
}

// Exceptions end here as a log line, so one failing hook doesn't keep the rest of a pass or the
// frame from running.
void Engine::guarded(const char* what, const Component* c, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    report_failure(what, c, e.what());
  } catch (...) {
    report_failure(what, c, nullptr);
  }
}

void Engine::report_failure(const char* what, const Component* c, const char* message) {
  if (!message) {
    log::errorf("{} of {} failed with an unknown exception", what, demangled(c));
    return;
  }
  std::string where = c && c->object_ ? c->object_->path() : std::string("?");
  log::errorf("{} of {} on {} failed: {}", what, demangled(c), where, message);
}

// Objects ---------------------------------------------------------------

SceneObject& Engine::create_object(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *obj;
  attach(std::move(obj), parent);
  // During a build no hook runs; the object is noted so that closing the outermost scope can
  // activate it.
  if (build_depth_ > 0) built_.push_back(&ref);
  mark_dirty();
  return ref;
}

SceneObject* Engine::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name == first && !r->destroy_marked_) {
      if (slash == std::string_view::npos) return r.get();
      // Several roots may share a name. For "A/B", an A without a B is passed over and the next A
      // is tried.
      if (SceneObject* f = r->find(path.substr(slash + 1))) return f;
    }
  }
  return nullptr;
}

namespace {
void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
  fn(o);
  for (auto& ch : o.children()) walk(*ch, fn);
}
}  // namespace

void Engine::for_each_object(const std::function<void(SceneObject&)>& fn) const {
  for (auto& r : roots_) walk(*r, fn);
}

void Engine::note_structure_change() { structure_stamp_ = ++g_structure_stamps; }

// Hands ownership of the subtree to the caller. Dropping the result frees it, which destroy_now
// relies on.
std::unique_ptr<SceneObject> Engine::detach(SceneObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &o) {
      std::unique_ptr<SceneObject> out = std::move(*it);
      list.erase(it);
      o.parent_ = nullptr;
      mark_dirty();
      note_structure_change();
      return out;
    }
  }
  throw std::logic_error("object not found in its parent's children");
}

void Engine::attach(std::unique_ptr<SceneObject> o, SceneObject* parent) {
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(o));
  mark_dirty();
  note_structure_change();
}

Engine::BuildScope::BuildScope(Engine& e) : e_(&e) { ++e_->build_depth_; }
// A validation engine starts at depth 1, so closing a scope there never wakes objects.
Engine::BuildScope::~BuildScope() { close(); }

void Engine::BuildScope::close() {
  if (!e_) return;
  Engine& e = *e_;
  // Cleared first, so the destructor does nothing after an explicit close().
  e_ = nullptr;
  // Only the outermost scope wakes objects; an inner one just lowers the depth.
  if (--e.build_depth_ > 0) return;
  std::vector<SceneObject*> built = std::move(e.built_);
  e.built_.clear();
  std::unordered_set<SceneObject*> set(built.begin(), built.end());
  std::vector<Ref<SceneObject>> tops;
  for (SceneObject* o : built) {
    // Activation goes down the tree, so only objects whose parent was not built in the same scope
    // are starting points. If a new root has a new child, only the root is kept. They are held by
    // Ref because hooks of one may destroy another.
    if (!o->parent_ || !set.count(o->parent_)) tops.emplace_back(o);
  }
  for (auto& t : tops) {
    if (SceneObject* o = t.get(); o && o->active_in_hierarchy()) e.activate_subtree(*o);
  }
}

// Activation ------------------------------------------------------------

void Engine::activate_subtree(SceneObject& o) {
  Ref<SceneObject> self(o);
  // Indexed, with the size read again each time, because a hook may add components and move the
  // vector's storage.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    if (!self || !o.active_in_hierarchy()) return;  // a hook deactivated it
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (!c.created_) {
      // Set before the call, so that if on_create leads back here for the same object, the hook
      // does not run a second time.
      c.created_ = true;
      guarded("on_create", &c, [&] { c.on_create(); });
    }
    // Tested after on_create, which may have disabled the component, enabled it already or
    // deactivated the object.
    if (c.enabled_ && !c.enable_delivered_ && o.active_in_hierarchy()) deliver_enable(c);
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) {
    if (!self || !o.active_in_hierarchy()) return;
    SceneObject& ch = *o.children_[i];
    if (ch.active_self_) activate_subtree(ch);
  }
}

void Engine::deactivate_subtree(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.enable_delivered_) deliver_disable(c);
    // Routines stop here even for a disabled component, since disabling alone leaves them running.
    stop_routines_of(c);
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) {
    SceneObject& ch = *o.children_[i];
    // A child with active_self_ off was already inactive, so its subtree has nothing to be told.
    if (ch.active_self_) deactivate_subtree(ch);
  }
}

void Engine::deliver_enable(Component& c) {
  // Set before the hook, so a set_enabled(false) inside on_enable finds it and delivers the
  // matching on_disable.
  c.enable_delivered_ = true;
  if (!c.started_) start_pending_ = true;
  mark_dirty();
  guarded("on_enable", &c, [&] { c.on_enable(); });
}

void Engine::deliver_disable(Component& c) {
  c.enable_delivered_ = false;
  mark_dirty();
  guarded("on_disable", &c, [&] { c.on_disable(); });
}

// Gives hooks their order: an object's components in list order, then its children, depth first.
// An inactive object cuts off its whole subtree.
void Engine::collect_active(SceneObject& o, std::vector<Component*>& out) {
  if (!o.active_self_) return;
  for (auto& c : o.components_) {
    if (c->enable_delivered_ && !c->destroyed_) out.push_back(c.get());
  }
  for (auto& ch : o.children_) collect_active(*ch, out);
}

const std::vector<Component*>& Engine::active_components() {
  if (cache_dirty_) {
    cache_.clear();
    for (auto& r : roots_) collect_active(*r, cache_);
    cache_dirty_ = false;
    // The version tells each hook pass that its own filtered list is out of date.
    ++cache_version_;
  }
  return cache_;
}

std::vector<Component*> Engine::hook_snapshot(HookPass& pass) {
  const std::vector<Component*>& all = active_components();
  // Rebuilt when the active set changed or when the last run found a component that does not
  // override the hook. Otherwise the filtered list is reused.
  if (pass.version != cache_version_ || pass.stale) {
    pass.list.clear();
    for (Component* c : all)
      if (!(c->unused_hooks_ & pass.hook)) pass.list.push_back(c);
    pass.version = cache_version_;
    pass.stale = false;
  }
  return pass.list;  // a copy: hooks may change the active set while the pass runs
}

void Engine::run_hook_pass(HookPass& pass, const char* what, void (Component::*hook)()) {
  for (Component* c : hook_snapshot(pass)) {
    // The list is a snapshot, so an earlier hook in this pass may have disabled or destroyed this
    // component. One enabled after the start phase has not started yet and waits for the next
    // frame.
    if (!c->enable_delivered_ || !c->started_ || c->destroyed_) continue;
    // guarded() in place: a frame makes some hundred hook calls.
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      report_failure(what, c, e.what());
    } catch (...) {
      report_failure(what, c, nullptr);
    }
    // The base version of a hook sets its bit when called. The first such call makes the list
    // stale, and the next snapshot leaves the component out.
    if (c->unused_hooks_ & pass.hook) pass.stale = true;
  }
}

// Frame loop ------------------------------------------------------------

std::function<bool()>& Engine::game_time_hold() {
  static std::function<bool()> hold;
  return hold;
}

void Engine::run_frame() {
  // 1 time
  double dt = settings_.frame_time;
  // A headless run keeps the fixed frame_time, which makes its frames repeatable.
  if (!settings_.headless) {
    double now = now_seconds();
    // A negative last_clock_ means there is no earlier frame to measure from. After that the clamp
    // bounds a stall: with a max_frame_time of 0.1, a 2 s pause advances time by 0.1 s.
    dt = last_clock_ < 0 ? settings_.frame_time : std::clamp(now - last_clock_, 0.0, settings_.max_frame_time);
    last_clock_ = now;
  }
  const std::function<bool()>& hold = game_time_hold();
  bool held = hold && hold();
  in_frame_ = true;
  if (frame_tap_) frame_tap_->frame_time(*this, dt, held);
  time_.advance(dt, held);

  // 2 input and the main-thread queue
  if (frame_tap_ && frame_tap_->replaces_input()) {
    // When the tap supplies the game's input, the real devices are polled into the viewer's input
    // instead, so they don't mix with what feed_input writes to input_.
    Input* viewer = frame_tap_->viewer_input();
    if (viewer && input_source_) input_source_->poll(*this, *viewer);
    if (viewer) viewer->begin_frame();
    frame_tap_->feed_input(*this, input_);
  } else {
    if (input_source_) input_source_->poll(*this, input_);
    input_.begin_frame();
    if (renderer_) renderer_->after_input(*this);
  }
  if (frame_tap_) frame_tap_->after_input(*this);
  drain_posted();

  // 3 start
  if (start_pending_) {
    // Cleared before the loop, so a component enabled from an on_start sets it again and is
    // started next frame.
    start_pending_ = false;
    // Copied because an on_start may dirty the cache, and a rebuild would change the vector under
    // the loop.
    std::vector<Component*> snap = active_components();
    for (Component* c : snap) {
      if (c->enable_delivered_ && !c->started_ && !c->destroyed_) {
        c->started_ = true;
        guarded("on_start", c, [c] { c->on_start(); });
      }
    }
  }

  // 4 physics
  run_physics();

  // 5 UI events
  {
    std::vector<std::function<void()>> events;
    // Swapped out first, so an event queued by a handler runs next frame and doesn't grow the list
    // being walked.
    events.swap(ui_events_);
    for (auto& ev : events) guarded("UI event", nullptr, ev);
  }

  // 6 frame
  run_hook_pass(frame_pass_, "on_frame", &Component::on_frame);

  // 7 routines
  resume_routines();

  // 8 after frame
  run_hook_pass(after_frame_pass_, "after_frame", &Component::after_frame);

  // 9 render
  if (draws_world()) {
    // Drawing poses last only for this block; the destructor puts the game's poses back before the
    // end-of-frame work.
    DrawnPoses drawn(*this);
    renderer_->render(*this);
  } else if (renderer_) {
    renderer_->render(*this);
  }

  // 10 end of frame
  if (frame_tap_) frame_tap_->end_of_frame(*this);
  flush_destroyed();
  // Loading comes after the passes, so a scene change asked for in mid-frame does not remove
  // objects that hooks are still working through.
  apply_pending_load();
  in_frame_ = false;
}

Engine::DrawnPoses::DrawnPoses(Engine& e) {
  // Inside another DrawnPoses, e_ stays null and the destructor does nothing, so only the
  // outermost one poses and restores.
  if (e.drawn_poses_) return;
  e_ = &e;
  e.drawn_poses_ = true;
  if (e.physics_) e.physics_->pose_for_drawing(e.time_.step_remainder());
}

Engine::DrawnPoses::~DrawnPoses() {
  if (!e_) return;
  if (e_->physics_) e_->physics_->pose_for_game();
  e_->drawn_poses_ = false;
}

glm::vec3 Engine::drawn_position(const SceneObject& o) {
  DrawnPoses drawn(*this);
  // The position is copied into the result before drawn is destroyed, so the caller gets the drawn
  // pose and not the game's.
  return o.world_position();
}

void Engine::run_frames(std::uint64_t n) {
  for (std::uint64_t i = 0; i < n && !quit_requested_; ++i) run_frame();
}

// The condition is tested before each frame and once more after the last, so max_frames of 0 still
// tests it once.
bool Engine::run_until(const std::function<bool()>& pred, std::uint64_t max_frames) {
  for (std::uint64_t i = 0; i < max_frames; ++i) {
    if (pred()) return true;
    run_frame();
  }
  return pred();
}

void Engine::run_physics() {
  int steps = 0;
  // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over. The small
  // tolerance keeps rounding from putting off a step that is due.
  while (time_.physics_accumulator_ >= static_cast<double>(time_.fixed_step_) - 1e-9) {
    if (steps >= settings_.max_physics_steps) {
      // At the cap the backlog is dropped and only the part below one step is kept. With a step of
      // 0.02, a cap of 5 and 0.25 accumulated, five steps leave 0.15, which becomes 0.01.
      // Otherwise slow frames would pile up ever more steps.
      time_.physics_accumulator_ = std::fmod(time_.physics_accumulator_, static_cast<double>(time_.fixed_step_));
      break;
    }
    float step = time_.fixed_step_;
    time_.physics_accumulator_ -= static_cast<double>(step);
    time_.in_physics_ = true;
    run_hook_pass(physics_pass_, "on_physics_step", &Component::on_physics_step);
    // Bodies move after the step hooks, so what those hooks set takes effect in the same step.
    if (physics_) physics_->step(step);
    time_.in_physics_ = false;
    ++steps;
  }
  // The tolerance can let a step run slightly early and leave a tiny negative remainder.
  if (time_.physics_accumulator_ < 0) time_.physics_accumulator_ = 0;
}

void Engine::post(std::function<void()> fn) {
  std::lock_guard lock(posted_mu_);
  posted_.push_back(std::move(fn));
}

void Engine::drain_posted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(posted_mu_);
    // Only the swap holds the lock. The work runs outside it, so it may call post() itself without
    // deadlock; what it posts runs next frame.
    work.swap(posted_);
  }
  for (auto& fn : work) guarded("posted work", nullptr, fn);
}

// Takes no lock, unlike post(), so it must be called on the thread that runs the frames.
void Engine::queue_ui_event(std::function<void()> fn) { ui_events_.push_back(std::move(fn)); }

// Events ----------------------------------------------------------------

namespace {
// Trigger, contact and pointer events reach components on objects active in
// the hierarchy whether or not the component is enabled, so that a disabled
// behaviour can enable itself in response.
template <class F>
void deliver_to(Engine& e, SceneObject& target, const char* what, F&& call) {
  if (!target.active_in_hierarchy()) return;
  // Copied because a handler may add components to the target during the loop; those miss this
  // event.
  std::vector<Component*> comps;
  for (auto& c : target.components()) comps.push_back(c.get());
  Ref<SceneObject> alive(target);
  for (Component* c : comps) {
    if (!alive || !target.active_in_hierarchy()) return;
    if (!c->alive()) continue;
    e.guarded(what, c, [&] { call(*c); });
  }
}
}  // namespace

void Engine::dispatch_trigger_enter(SceneObject& trigger, SceneObject& other) {
  // Both sides are told, the trigger first. A handler may end the life of either object, so the
  // Refs are tested before each call that passes one on and before the second side is told.
  Ref<SceneObject> o(other), t(trigger);
  deliver_to(*this, trigger, "on_trigger_enter", [&](Component& c) { if (o) c.on_trigger_enter(other); });
  if (o && t) deliver_to(*this, other, "on_trigger_enter", [&](Component& c) { if (t) c.on_trigger_enter(trigger); });
}

void Engine::dispatch_trigger_exit(SceneObject& trigger, SceneObject& other) {
  Ref<SceneObject> o(other), t(trigger);
  deliver_to(*this, trigger, "on_trigger_exit", [&](Component& c) { if (o) c.on_trigger_exit(other); });
  if (o && t) deliver_to(*this, other, "on_trigger_exit", [&](Component& c) { if (t) c.on_trigger_exit(trigger); });
}

void Engine::dispatch_contact(SceneObject& a, SceneObject& b) {
  Ref<SceneObject> ra(a), rb(b);
  deliver_to(*this, a, "on_contact", [&](Component& c) { if (rb) c.on_contact(b); });
  if (ra && rb) deliver_to(*this, b, "on_contact", [&](Component& c) { if (ra) c.on_contact(a); });
}

void Engine::dispatch_pointer_down(SceneObject& target) {
  deliver_to(*this, target, "on_pointer_down", [](Component& c) { c.on_pointer_down(); });
}

void Engine::dispatch_pointer_up(SceneObject& target) {
  deliver_to(*this, target, "on_pointer_up", [](Component& c) { c.on_pointer_up(); });
}

// Routines --------------------------------------------------------------

void Routine::promise_type::unhandled_exception() noexcept {
  failed = true;
  try {
    // Rethrown so that the handlers below can recover its type. It is logged here and does not
    // leave resume(), so step_routine needs no try of its own.
    throw;
  } catch (const std::exception& e) {
    log::errorf("a routine failed: {}", e.what());
  } catch (...) {
    log::error("a routine failed with an unknown exception");
  }
}

namespace detail {
void suspend_for_frame(Routine::promise_type& p) {
  // The current frame number is kept with each kind of wait, and resume_routines won't resume
  // before a later frame.
  p.wait = {RoutineWait::Kind::Frame, p.engine->time_.frame(), 0, {}};
}
void suspend_for_game_time(Routine::promise_type& p, double s) {
  p.wait = {RoutineWait::Kind::GameTime, p.engine->time_.frame(), p.engine->time_.game_time() + s, {}};
}
void suspend_for_real_time(Routine::promise_type& p, double s) {
  p.wait = {RoutineWait::Kind::RealTime, p.engine->time_.frame(), p.engine->time_.real_time() + s, {}};
}
void suspend_until(Routine::promise_type& p, std::function<bool()> pred) {
  p.wait = {RoutineWait::Kind::Until, p.engine->time_.frame(), 0, std::move(pred)};
}
}  // namespace detail

RoutineId Engine::start_routine(Component& owner, Routine r) {
  // From here the handle belongs to this function, so the refusal below must destroy it.
  Routine::Handle h = r.release();
  if (!h) return {};
  if (owner.destroyed_ || !owner.object_->active_in_hierarchy()) {
    log::warnf("routine of {} on {} not started: the object is inactive", demangled(&owner), owner.object_->path());
    h.destroy();
    return {};
  }
  // Must come before the first step, as the suspend functions read the clock through it.
  h.promise().engine = this;
  // Entries are allocated one by one so that e stays valid if the routine starts others and
  // routines_ grows.
  auto entry = std::make_unique<RoutineEntry>(RoutineEntry{h, &owner, ++next_routine_id_});
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  RoutineId id{e->id};
  step_routine(*e);
  return id;
}

void Engine::step_routine(RoutineEntry& e) {
  e.running = true;
  e.handle.resume();  // exceptions end in unhandled_exception
  e.running = false;
  // A coroutine can't be destroyed while it runs. Stopping a running one only sets cancelled, and
  // it is finished here once resume() returns.
  if (e.cancelled || e.handle.done()) finish_routine(e);
}

void Engine::finish_routine(RoutineEntry& e) {
  if (!e.handle) return;
  // The handle is taken out before destroy() because local destructors may try to stop this
  // routine again; with a null handle that does nothing.
  Routine::Handle h = std::exchange(e.handle, nullptr);
  e.cancelled = true;
  routines_need_compact_ = true;
  h.destroy();  // runs the routine's local destructors
}

void Engine::stop_routine(Component& owner, RoutineId id) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.owner == &owner && e.id == id.value && e.handle) {
      e.cancelled = true;
      if (!e.running) finish_routine(e);
    }
  }
}

void Engine::stop_routines_of(Component& owner) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = *routines_[i];
    // The entry stays in routines_ with a null handle, so indices held by outer loops do not
    // shift.
    if (e.owner == &owner && e.handle && !e.cancelled) {
      e.cancelled = true;
      if (!e.running) finish_routine(e);
    }
  }
}

void Engine::resume_routines() {
  const std::uint64_t frame = time_.frame();
  const double game = time_.game_time(), real = time_.real_time();
  constexpr double kEps = 1e-6;
  // The count is fixed here: routines started during the pass have already taken their first step
  // and wait for a later frame.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (!e->handle || e->cancelled || e->running) continue;
    RoutineWait& w = e->handle.promise().wait;
    // A zero-second wait made in frame 10 therefore resumes in frame 11 at the earliest, so a
    // routine looping on such waits can't hold up the frame.
    if (frame <= w.frame) continue;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::Frame: ready = true; break;
      case RoutineWait::Kind::GameTime: ready = game + kEps >= w.until_time; break;
      case RoutineWait::Kind::RealTime: ready = real + kEps >= w.until_time; break;
      case RoutineWait::Kind::Until: {
        bool result = false;
        // A condition that throws counts as not ready and is asked again next frame. An empty one
        // never becomes ready.
        guarded("routine wait condition", e->owner, [&] { result = w.predicate && w.predicate(); });
        ready = result;
        break;
      }
    }
    // Checked again because the condition may itself have stopped this routine.
    if (ready && e->handle && !e->cancelled) step_routine(*e);
  }
  compact_routines();
}

void Engine::compact_routines() {
  if (!routines_need_compact_) return;
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle; });
  routines_need_compact_ = false;
}

std::size_t Engine::live_routine_count() const {
  std::size_t n = 0;
  for (auto& e : routines_) n += e->handle && !e->cancelled ? 1 : 0;
  return n;
}

std::size_t Engine::live_scene_routine_count() const {
  std::size_t n = 0;
  for (auto& e : routines_) {
    if (!e->handle || e->cancelled) continue;
    // Whether an object outlives a load is decided by its root, so the climb goes to the top.
    const SceneObject* top = e->owner->object_;
    while (top->parent_) top = top->parent_;
    n += top->keep_across_loads ? 0 : 1;
  }
  return n;
}

// End of frame ------------------------------------------------------------

void Engine::mark_destroy(SceneObject& o) {
  // Marking twice queues once, so the object is not destroyed a second time.
  if (o.destroy_marked_) return;
  o.destroy_marked_ = true;
  destroy_objects_.emplace_back(o);
}

void Engine::mark_destroy(Component& c) {
  if (c.destroy_marked_) return;
  c.destroy_marked_ = true;
  destroy_components_.emplace_back(c);
}

void Engine::flush_destroyed() {
  // Hooks run here may destroy more; keep going until nothing is marked.
  for (int round = 0; round < 16 && (!destroy_components_.empty() || !destroy_objects_.empty()); ++round) {
    // Moved out so that marks made by the hooks go into a fresh list for the next round.
    auto comps = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c || c->destroyed_) continue;
      if (c->enable_delivered_) deliver_disable(*c);
      stop_routines_of(*c);
      // Set before the hook, so a set_enabled() call inside on_destroy delivers nothing more.
      c->destroyed_ = true;
      if (c->created_) guarded("on_destroy", c, [c] { c->on_destroy(); });
      // Fetched now because the erase below frees c.
      SceneObject& o = c->object();
      c->end_life();
      std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      mark_dirty();
      note_structure_change();
    }
    auto objs = std::move(destroy_objects_);
    destroy_objects_.clear();
    for (auto& ref : objs) {
      if (SceneObject* o = ref.get()) destroy_now(*o);
    }
  }
  compact_routines();
}

void Engine::destroy_now(SceneObject& o) {
  // The whole subtree gets on_disable before any on_destroy, and lives end only after those hooks,
  // so during on_destroy the other objects of the subtree are still there.
  if (o.active_in_hierarchy()) deactivate_subtree(o);
  run_destroy_hooks(o);
  end_lives(o);
  detach(o);  // the returned owner frees the subtree here
  mark_dirty();
}

void Engine::run_destroy_hooks(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    stop_routines_of(c);
    if (c.destroyed_) continue;
    c.destroyed_ = true;
    if (c.created_) guarded("on_destroy", &c, [&] { c.on_destroy(); });
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) run_destroy_hooks(*o.children_[i]);
}

void Engine::end_lives(SceneObject& o) {
  for (auto& c : o.components_) c->end_life();
  for (auto& ch : o.children_) end_lives(*ch);
  o.end_life();
}

void Engine::apply_pending_load() {
  if (!scenes_.pending_) return;
  int index = *scenes_.pending_;
  // Cleared before loading, so a load requested by the builder or a hook is kept for the next
  // frame's end.
  scenes_.pending_.reset();
  load_scene_now(index);
}

void Engine::load_scene_now(int index) {
  if (index < 0 || index >= static_cast<int>(scenes_.list_.size())) {
    log::errorf("no scene at build index {}", index);
    return;
  }
  flush_destroyed();
  // Collected as Refs first, since destroying changes roots_ and a hook may destroy another root
  // on the list.
  std::vector<Ref<SceneObject>> doomed;
  for (auto& r : roots_) {
    if (!r->keep_across_loads) doomed.emplace_back(r.get());
  }
  // Disable everything leaving before any of it is destroyed.
  for (auto& d : doomed) {
    if (SceneObject* o = d.get(); o && o->active_in_hierarchy()) deactivate_subtree(*o);
  }
  for (auto& d : doomed) {
    if (SceneObject* o = d.get()) destroy_now(*o);
  }
  // Hooks of the old scene may have marked objects that stay, and these go before the new scene is
  // built.
  flush_destroyed();
  if (frame_tap_) frame_tap_->before_build(*this, index);
  const SceneEntry& entry = scenes_.list_[index];
  scenes_.active_ = index;
  ++scenes_.loads_;
  // Holds back hooks until the whole scene exists, so an on_create can find objects built after
  // its own.
  BuildScope scope(*this);
  if (scenes_.builder_) {
    try {
      scenes_.builder_(*this, entry);
    } catch (...) {
      // What was built before the exception is still activated, then the exception goes on to the
      // caller. Closing here keeps that work out of the destructor.
      scope.close();
      throw;
    }
  }
  scope.close();
  log::infof("scene {} loaded", entry.name);
}

void Engine::destroy_all() {
  flush_destroyed();
  std::vector<Ref<SceneObject>> all;
  // Takes every root, including those kept across loads.
  for (auto& r : roots_) all.emplace_back(r.get());
  for (auto& d : all) {
    if (SceneObject* o = d.get(); o && o->active_in_hierarchy()) deactivate_subtree(*o);
  }
  for (auto& d : all) {
    if (SceneObject* o = d.get()) destroy_now(*o);
  }
  // Covers routines still left; entries finished earlier have a null handle and are skipped.
  for (auto& e : routines_) finish_routine(*e);
  routines_.clear();
}

}  // namespace nl
