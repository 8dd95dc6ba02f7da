#pragma once
// The engine: objects, the frame loop, routines, scenes and the outside
// systems (physics, rendering, input backend) behind narrow interfaces.
//
// Frame order:
//   1 advance time  2 poll input (the pointer meets the UI; drain the main-thread queue)
//   3 on_start for components not yet started
//   4 physics steps: on_physics_step, world step, then trigger and contact events
//   5 UI events  6 on_frame  7 resume routines  8 after_frame  9 render
//   10 end of frame: destroy what was marked, then a requested scene load
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/prefs.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/scene_manager.hpp"
#include "platform/engine/time.hpp"

namespace nl {

struct EngineSettings {
  /// Headless runs advance a fixed unscaled frame time; windowed runs the clock.
  bool headless = true;
  double frame_time = 1.0 / 60.0;
  /// Windowed frames longer than this (a stall, a debugger) count as this long.
  double max_frame_time = 0.1;
  float fixed_step = 0.02f;
  /// Physics steps per frame at most; the rest of the backlog is dropped.
  int max_physics_steps = 8;
  /// A scratch engine that only builds scenes to check them: it is not the
  /// current engine, resets no statics and runs no hooks.
  bool validation_only = false;
};

/// The physics world, stepped at the fixed step; it reports its trigger and
/// contact events through the engine's dispatch_* calls after each step.
class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  virtual void step(float dt) = 0;
  /// Puts the bodies the steps move where they are drawn this frame: `share`
  /// of the way from their pose before the last step to the pose after it.
  /// A body the game has moved since (a reset, a respawn) stays where the
  /// game put it. pose_for_game() puts every one back on its stepped pose.
  virtual void pose_for_drawing(float share) { (void)share; }
  virtual void pose_for_game() {}
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  /// At the input step, once this frame's input is in: the screen hands the
  /// pointer to the UI it drew, so a button pressed now acts at this frame's
  /// UI step.
  virtual void after_input(Engine& /*engine*/) {}
  virtual void render(Engine& engine) = 0;
  /// Whether render() looks at the world's objects: only then are bodies
  /// put where they are drawn between two steps while it runs.
  virtual bool draws_world() const { return true; }
};

/// Fills the engine's Input from the outside world at the input step.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void poll(Engine& engine, Input& input) = 0;
};

/// Sees, or stands in for, what reaches the game at the frame's first two
/// steps: the frame time and the input. A recording reads them; a replay
/// gives back the recorded ones.
class FrameTap {
 public:
  virtual ~FrameTap() = default;
  /// Step 1, before time advances: the frame's unscaled time and whether
  /// game time is held this frame; a replay puts the recorded ones here.
  virtual void frame_time(Engine& /*engine*/, double& /*dt*/, bool& /*held*/) {}
  /// Whether the input step is the tap's: then the engine polls its source
  /// into `viewer_input()` (the viewer's own keys) and calls feed_input().
  virtual bool replaces_input() const { return false; }
  virtual Input* viewer_input() { return nullptr; }
  virtual void feed_input(Engine& /*engine*/, Input& /*game_input*/) {}
  /// After the input step (its own or the engine's): the input of this frame is in.
  virtual void after_input(Engine& /*engine*/) {}
  /// Step 10, before what was marked is destroyed and a requested load runs.
  virtual void end_of_frame(Engine& /*engine*/) {}
  /// A scene load: the old scene is gone and `index` is about to be built.
  virtual void before_build(Engine& /*engine*/, int /*index*/) {}
};

class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this run (game code reaches time, input and prefs here).
  static Engine& current();
  static Engine* current_or_null();
  /// Asked at the start of every frame: while it answers true, game time
  /// stands still for that frame (Time::held). A platform package that can
  /// cover the game sets it once for the process.
  static std::function<bool()>& game_time_hold();

  const EngineSettings& settings() const { return settings_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  SceneManager& scenes() { return scenes_; }
  Prefs& prefs();
  void set_prefs(Prefs* prefs) { prefs_ = prefs; }
  bool has_prefs() const { return prefs_ != nullptr; }
  void set_physics(PhysicsWorld* p) { physics_ = p; }
  PhysicsWorld* physics() const { return physics_; }
  void set_renderer(Renderer* r) { renderer_ = r; }
  Renderer* renderer() const { return renderer_; }
  /// Whether this frame's world is drawn: looks-only work can skip itself when not.
  bool draws_world() const { return renderer_ && renderer_->draws_world(); }
  void set_input_source(InputSource* s) { input_source_ = s; }
  InputSource* input_source() const { return input_source_; }
  void set_frame_tap(FrameTap* t) { frame_tap_ = t; }
  FrameTap* frame_tap() const { return frame_tap_; }
  /// Whether a frame is running now (false between frames: the console, the autopilot).
  bool in_frame() const { return in_frame_; }
  void set_frame_time(double seconds) { settings_.frame_time = seconds; }

  // Objects -------------------------------------------------------------
  /// A new object, active, at the end of `parent`'s children (or top level).
  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  /// An object by path "Root/Child/…", active or not; nullptr if none.
  SceneObject* find(std::string_view path) const;
  /// Every object, depth first in scene order.
  void for_each_object(const std::function<void(SceneObject&)>& fn) const;
  /// The first component of type T on an object active in the hierarchy, in scene order.
  template <class T>
  T* find_first() const {
    T* found = nullptr;
    for (auto& r : roots_) {
      if (find_first_in<T>(*r, found)) break;
    }
    return found;
  }
  /// Every enabled component of type T on an object active in the hierarchy, in scene order.
  template <class T>
  void for_each_active(const std::function<void(T&)>& fn) {
    std::vector<Component*> snap = active_components();
    for (Component* c : snap)
      if (auto* t = component_cast<T>(c); t && c->enable_delivered_ && !c->destroyed_) fn(*t);
  }
  std::size_t live_object_count() const { return live_objects_; }
  /// Changes whenever an object or a component is added, moved or removed
  /// (not on activation). Unique across the engines of a process, so a cache
  /// keyed on it never matches another engine's tree.
  std::uint64_t structure_stamp() const { return structure_stamp_; }

  /// While a build scope is open, objects and components are added without
  /// hooks; closing it runs on_create / on_enable in scene order for every
  /// object it added that is active in the hierarchy.
  class BuildScope {
   public:
    explicit BuildScope(Engine& e);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    /// Closes the scope early (the destructor then does nothing).
    void close();

   private:
    Engine* e_;
  };

  /// While one lives, the bodies the physics steps move stand where this
  /// frame draws them (between their last two stepped poses, by the share of
  /// a step not yet taken), so motion advances every frame at any frame rate.
  /// Game code never runs inside one: it sees the stepped poses. Nested
  /// scopes do nothing.
  class DrawnPoses {
   public:
    explicit DrawnPoses(Engine& e);
    ~DrawnPoses();
    DrawnPoses(const DrawnPoses&) = delete;
    DrawnPoses& operator=(const DrawnPoses&) = delete;

   private:
    Engine* e_ = nullptr;  // null when an outer scope holds the poses
  };
  /// The world position `o` is drawn at this frame.
  glm::vec3 drawn_position(const SceneObject& o);

  // Frame loop -----------------------------------------------------------
  void run_frame();
  void run_frames(std::uint64_t n);
  /// Runs frames until `pred` holds or `max_frames` have run; true if it held.
  bool run_until(const std::function<bool()>& pred, std::uint64_t max_frames);
  /// Thread-safe: runs `fn` on the main thread at the next input step.
  void post(std::function<void()> fn);
  /// A UI event (button press, slider change), run at the UI step.
  void queue_ui_event(std::function<void()> fn);
  /// Loads a scene between frames, at once (start-up, the console).
  void load_scene_now(int index);
  /// Loads the pending scene request now, if there is one (between frames).
  void apply_pending_load();
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Physics and pointer events, through the same dispatch for every source.
  // Trigger events reach the trigger's components and the other object's.
  void dispatch_trigger_enter(SceneObject& trigger, SceneObject& other);
  void dispatch_trigger_exit(SceneObject& trigger, SceneObject& other);
  /// A contact reaches both bodies' components, each told of the other.
  void dispatch_contact(SceneObject& a, SceneObject& b);
  void dispatch_pointer_down(SceneObject& target);
  void dispatch_pointer_up(SceneObject& target);

  // Routines (use Component::start) -------------------------------------
  std::size_t live_routine_count() const;
  /// Live routines owned by behaviours of the loaded scene, leaving out those
  /// of objects kept across loads (whose work goes on from scene to scene).
  std::size_t live_scene_routine_count() const;

  /// Runs `fn` (a hook) and reports whatever it throws; play goes on.
  void guarded(const char* what, const Component* c, const std::function<void()>& fn);
  /// What guarded() logs when `what` of `c` threw (`message` null: not a std::exception).
  static void report_failure(const char* what, const Component* c, const char* message);

 private:
  friend class SceneObject;
  friend class Component;
  friend class SceneManager;
  friend void detail::suspend_for_frame(Routine::promise_type&);
  friend void detail::suspend_for_game_time(Routine::promise_type&, double);
  friend void detail::suspend_for_real_time(Routine::promise_type&, double);
  friend void detail::suspend_until(Routine::promise_type&, std::function<bool()>);

  template <class T>
  static bool find_first_in(SceneObject& o, T*& found) {
    if (!o.active_self_) return false;
    if (auto* t = o.get_component<T>()) {
      found = t;
      return true;
    }
    for (auto& ch : o.children_)
      if (find_first_in<T>(*ch, found)) return true;
    return false;
  }

  struct RoutineEntry {
    Routine::Handle handle;
    Component* owner;
    std::uint64_t id;
    bool running = false;
    bool cancelled = false;
  };

  // Activation
  void activate_subtree(SceneObject& o);    // o just became active in hierarchy
  void deactivate_subtree(SceneObject& o);  // o just stopped being active in hierarchy
  void deliver_enable(Component& c);
  void deliver_disable(Component& c);
  void mark_dirty() { cache_dirty_ = true; }
  void note_structure_change();
  const std::vector<Component*>& active_components();
  // The active components whose class overrides a per-frame hook.
  struct HookPass {
    std::uint8_t hook;
    std::vector<Component*> list;
    std::uint64_t version = ~std::uint64_t{0};
    bool stale = false;  // a member turned out not to override the hook
  };
  std::vector<Component*> hook_snapshot(HookPass& pass);
  void run_hook_pass(HookPass& pass, const char* what, void (Component::*hook)());
  void collect_active(SceneObject& o, std::vector<Component*>& out);

  // Routines
  RoutineId start_routine(Component& owner, Routine r);
  void stop_routine(Component& owner, RoutineId id);
  void stop_routines_of(Component& owner);
  void resume_routines();
  void step_routine(RoutineEntry& e);
  void finish_routine(RoutineEntry& e);
  void compact_routines();

  // End of frame
  void mark_destroy(SceneObject& o);
  void mark_destroy(Component& c);
  void flush_destroyed();
  void destroy_now(SceneObject& o);       // disable, on_destroy, free: whole subtree
  void run_destroy_hooks(SceneObject& o);
  void end_lives(SceneObject& o);
  std::unique_ptr<SceneObject> detach(SceneObject& o);
  void attach(std::unique_ptr<SceneObject> o, SceneObject* parent);
  void destroy_all();

  void run_physics();
  void drain_posted();

  EngineSettings settings_;
  Time time_;
  Input input_;
  SceneManager scenes_;
  Prefs* prefs_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
  Renderer* renderer_ = nullptr;
  InputSource* input_source_ = nullptr;
  FrameTap* frame_tap_ = nullptr;
  bool in_frame_ = false;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::size_t live_objects_ = 0;
  int build_depth_ = 0;
  std::vector<SceneObject*> built_;  // objects added while building, in order

  std::vector<Component*> cache_;
  bool cache_dirty_ = true;
  std::uint64_t cache_version_ = 0;  // bumped at every rebuild of cache_
  bool start_pending_ = true;        // an enable was delivered to a component not yet started
  HookPass physics_pass_{Component::kPhysicsStepHook, {}};
  HookPass frame_pass_{Component::kFrameHook, {}};
  HookPass after_frame_pass_{Component::kAfterFrameHook, {}};
  std::uint64_t structure_stamp_ = 0;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::uint64_t next_routine_id_ = 0;
  bool routines_need_compact_ = false;

  std::vector<Ref<SceneObject>> destroy_objects_;
  std::vector<Ref<Component>> destroy_components_;

  std::mutex posted_mu_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> ui_events_;
  bool quit_requested_ = false;
  bool drawn_poses_ = false;
  double last_clock_ = -1;
};

}  // namespace nl
