#pragma once
// The physics world on Bullet. The engine steps it at its fixed step in
// scaled game time; each step it
//   1 builds what was registered since the last step and takes up what the
//     game moved (a teleport, a new velocity, a kinematic switch),
//   2 steps Bullet once by exactly that step (so runs repeat byte for byte),
//   3 writes poses and velocities back to the objects and rigid bodies,
//   4 tests every trigger volume near a body against it (Bullet's box test
//     for boxes, its contactTest for other shapes: enter and exit land on the
//     step they happen) and collects the pairs of bodies that started
//     touching, one per pair however many points Bullet has,
//   5 hands all of it to the engine's dispatch_* calls, after the step.
// Rigid bodies and colliders register themselves when enabled.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/handle.hpp"

namespace nl {
class Collider;
class RigidBody;
}  // namespace nl

namespace nl::physics {

struct WorldSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

class BulletWorld final : public PhysicsWorld {
 public:
  /// Attaches itself to `engine` and takes up the bodies and colliders already enabled there.
  explicit BulletWorld(Engine& engine, WorldSettings settings = {});
  /// Detaches itself from the engine. Destroy the world before its engine.
  ~BulletWorld() override;
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  /// The Bullet world attached to `engine`, or nullptr.
  static BulletWorld* of(Engine& engine);

  void step(float dt) override;
  void pose_for_drawing(float share) override;
  void pose_for_game() override;
  /// Where `o` is drawn this frame, `share` of a step past its last stepped
  /// pose: a body, or an object carried by one, between the body's last two
  /// poses; anything else where it is. For what follows a body on screen.
  void drawn_pose(const SceneObject& o, float share, glm::vec3& pos, glm::quat& rot) const;

  // Registration, from the components' on_enable / on_disable.
  void add_body(RigidBody& rb);
  void remove_body(RigidBody& rb);
  void add_collider(Collider& c);
  void remove_collider(Collider& c);

  /// The Bullet body of a registered rigid body, built now if still pending; nullptr otherwise.
  btRigidBody* bullet_body(RigidBody& rb);
  /// Attaches an action (a raycast vehicle) to a body: stepped with the world,
  /// removed and freed with the body.
  void attach_action(RigidBody& rb, std::unique_ptr<btActionInterface> action);
  /// The action attached to a body, or nullptr.
  btActionInterface* action_of(const RigidBody& rb) const;

  btDiscreteDynamicsWorld& dynamics() { return *world_; }
  std::uint64_t steps() const { return steps_; }
  /// Wall-clock seconds spent in step() so far (for the benchmarks).
  double step_wall_seconds() const { return step_wall_seconds_; }
  /// Registered bodies and colliders (one entry per rigid body or per lone collider).
  std::size_t entry_count() const { return order_.size(); }
  /// A digest of every pose and velocity the world wrote back so far: two runs
  /// with the same digest moved every body bit for bit alike (for the benchmarks).
  std::uint64_t motion_digest() const { return digest_; }

  struct Entry;  // one rigid body with its shapes, or one lone collider

 private:
  Entry* make_entry(const Component& key, SceneObject& o);
  void drop_entry(const Component& key);
  void build(Entry& e);
  void rebuild_shape(Entry& e);
  void sync_in(Entry& e, float dt);
  void sync_out(Entry& e);
  void set_kinematic(Entry& e, bool kinematic);
  void test_triggers();
  void collect_contacts();
  void deliver_events();
  /// The drawn pose of a body that the steps move and nothing else has moved since; false otherwise.
  bool between_steps(const Entry& e, float share, glm::vec3& pos, glm::quat& rot) const;

  Engine& engine_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::unordered_map<const Component*, std::unique_ptr<Entry>> entries_;
  std::vector<Entry*> order_;  // by registration: the one order everything is walked in
  std::uint64_t next_id_ = 1;
  std::uint64_t steps_ = 0;
  double step_wall_seconds_ = 0;
  std::uint64_t digest_ = 14695981039346656037ull;

  struct Event {
    enum Kind { Enter, Exit, Contact } kind;
    Ref<SceneObject> a, b;
  };
  std::vector<Event> events_;
  // The trigger volumes by where their boxes start along the axis they are
  // spread over most, to find those near a body without looking at every
  // one; made again once a trigger comes, goes or moves. Triggers with bodies
  // inside are kept apart: their exits.
  struct TriggerSpan {
    btScalar lo, hi;
    Entry* e;
  };
  std::vector<TriggerSpan> trigger_spans_;
  int trigger_axis_ = 0;
  btScalar widest_trigger_ = 0;
  bool triggers_changed_ = true;
  std::vector<Entry*> occupied_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> touching_;  // sorted pairs of entry ids
  struct Drawn {
    SceneObject* object;
    Transform stepped;  // put back bit for bit, so the next step sees no move
  };
  std::vector<Drawn> drawn_;
};

/// Makes a Bullet world and attaches it to the engine (headless and windowed
/// alike). Keep it while the engine runs and destroy it before the engine.
std::unique_ptr<BulletWorld> attach_bullet_world(Engine& engine, WorldSettings settings = {});

}  // namespace nl::physics
