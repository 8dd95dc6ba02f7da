// The vehicle's motion on Bullet's raycast vehicle: four suspension rays,
// rear-wheel drive whose force comes from the engine torque and fades out at
// the top speed (raised by a boost), brakes, a handbrake on the rear wheels,
// and steering that narrows with speed. Every force is per second of game
// time, so a halved step drives the same.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/ground_ray.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/physics/road_strip_collider.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl {
namespace {

constexpr float kTorqueToForce = 2.6f;     // N per N·m at the wheels: gearing over the wheel radius
constexpr float kTopSpeedFade = 0.1f;      // the drive fades out over the last tenth of the top speed
constexpr float kBoostTopSpeed = 0.2f;     // a full boost (2.5) raises the top speed by 30 %
constexpr float kReverseKmh = 30;
constexpr float kBrakeDecel = 9.0f;        // m/s² with the brake fully down
constexpr float kHandbrakeDecel = 12.0f;
constexpr float kRollingDecel = 0.3f;      // coasting slows the car down
constexpr float kDrag = 0.45f;             // N per (m/s)²
constexpr float kMaxSteer = 0.6f;          // rad at standstill
constexpr float kMinSteer = 0.12f;         // rad from kSteerFadeKmh on
constexpr float kSteerFadeKmh = 160;
constexpr float kSteerRate = 3.0f;         // rad/s
constexpr float kSuspensionRest = 0.3f;
constexpr float kGrip = 6.0f;
constexpr float kDriftGrip = 1.8f;

/// The wheel rays: they skip the car's own chassis and anything without contact
/// response, so a ray neither lands on the car itself nor stops short on a zone.
/// A wheel ray is short: the few objects whose broadphase boxes its box
/// touches are each tested on their own, as the world's ray test would, but
/// without walking the ray down the broadphase tree; a lone shape the world
/// holds in a compound is tested directly (the same numbers: its place in the
/// compound is the identity), a road strip through its grid and the ground
/// plane by its few sums.
class WheelRaycaster final : public btVehicleRaycaster {
  // Up to this many objects in the world, looking at each box beats the broadphase tree.
  static constexpr int kFewObjects = 32;

 public:
  explicit WheelRaycaster(btDynamicsWorld* world)
      : world_(world), tree_(dynamic_cast<btDbvtBroadphase*>(world->getBroadphase()) != nullptr) {}
  void set_chassis(const btCollisionObject* c) { chassis_ = c; }

  /// Before a vehicle's four rays: the objects whose boxes come within
  /// `reach` of `centre` (every ray of the step lies inside), in the order the
  /// lookup of a single ray lists them; each ray then looks only at these.
  void gather(const btVector3& centre, btScalar reach) {
    near_.clear();
    gathered_ = tree_;
    if (!tree_) return;
    const btVector3 r(reach, reach, reach);
    find(centre - r, centre + r, Nearest(centre, centre, chassis_));
    for (btCollisionObject* co : candidates_)
      near_.push_back({co, static_cast<btDbvtProxy*>(co->getBroadphaseHandle())->leaf});
  }
  void end_gather() { gathered_ = false; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Nearest cb(from, to, chassis_);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    if (gathered_) {
      // A subset of the gathered objects, in their order: the same list as find() gives.
      candidates_.clear();
      for (const Near& n : near_)
        if (TestAabbAgainstAabb2(lo, hi, n.leaf->volume.Mins(), n.leaf->volume.Maxs())) candidates_.push_back(n.co);
    } else {
      find(lo, hi, cb);
    }
    btTransform ray_from, ray_to;
    ray_from.setIdentity();
    ray_from.setOrigin(from);
    ray_to.setIdentity();
    ray_to.setOrigin(to);
    for (btCollisionObject* co : candidates_) {
      if (cb.m_closestHitFraction == btScalar(0)) break;
      const btCollisionShape* shape = lone_shape(co->getCollisionShape());
      if (!on_level_geometry(*co, *shape, from, to, cb))
        btCollisionWorld::rayTestSingle(ray_from, ray_to, co, shape, co->getWorldTransform(), cb);
    }
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld;
    result.m_hitNormalInWorld.normalize();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  struct Nearest final : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* skip;
    Nearest(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), skip(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return co != skip && co->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
    }
  };
  struct Candidates final : btBroadphaseAabbCallback {
    const Nearest& cb;
    std::vector<btCollisionObject*>& out;
    Candidates(const Nearest& c, std::vector<btCollisionObject*>& o) : cb(c), out(o) { out.clear(); }
    bool process(const btBroadphaseProxy* proxy) override {
      auto* p = const_cast<btBroadphaseProxy*>(proxy);
      if (cb.needsCollision(p)) out.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
      return true;
    }
  };
  /// Reports a hit on level geometry as the world's test of a mesh or plane
  /// does: found in the shape's frame, the normal turned back into the world's.
  struct StripHit final : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback& cb;
    const btCollisionObject* co;
    btTransform world;
    StripHit(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& c,
             const btCollisionObject* o, const btTransform& w)
        : btTriangleRaycastCallback(from, to, c.m_flags), cb(c), co(o), world(w) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = part;
      info.m_triangleIndex = triangle;
      btCollisionWorld::LocalRayResult hit(co, &info, world.getBasis() * normal, fraction);
      return cb.addSingleResult(hit, true);
    }
  };
  /// A road strip or the level's ground plane, tested in its own frame the
  /// way the world's ray test does; false for anything else.
  static bool on_level_geometry(const btCollisionObject& co, const btCollisionShape& shape, const btVector3& from,
                                const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
    const int type = shape.getShapeType();
    if (type != TRIANGLE_MESH_SHAPE_PROXYTYPE && type != STATIC_PLANE_PROXYTYPE) return false;
    const btTransform& world = co.getWorldTransform();
    const btTransform to_local = world.inverse();
    const btVector3 from_l = to_local * from, to_l = to_local * to;
    StripHit hits(from_l, to_l, cb, &co, world);
    hits.m_hitFraction = cb.m_closestHitFraction;
    return type == TRIANGLE_MESH_SHAPE_PROXYTYPE ? physics::strip_raycast(shape, hits)
                                                 : physics::ground_raycast(shape, hits);
  }
  /// The objects the ray callback takes whose broadphase boxes touch lo..hi, into candidates_.
  void find(const btVector3& lo, const btVector3& hi, const Nearest& cb) {
    Candidates found(cb, candidates_);
    const btCollisionObjectArray& all = world_->getCollisionObjectArray();
    if (tree_ && all.size() <= kFewObjects) {
      // The boxes the tree holds (widened for motion), as its own query compares.
      for (int i = 0; i < all.size(); ++i) {
        auto* proxy = static_cast<btDbvtProxy*>(all[i]->getBroadphaseHandle());
        if (proxy && proxy->leaf && TestAabbAgainstAabb2(lo, hi, proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()))
          found.process(proxy);
      }
    } else {
      world_->getBroadphase()->aabbTest(lo, hi, found);
    }
  }
  static const btCollisionShape* lone_shape(const btCollisionShape* s) {
    if (!s->isCompound()) return s;
    const auto* c = static_cast<const btCompoundShape*>(s);
    if (c->getNumChildShapes() != 1) return s;
    const btTransform& t = c->getChildTransform(0);
    const btMatrix3x3& b = t.getBasis();
    const bool identity = t.getOrigin() == btVector3(0, 0, 0) && b.getRow(0) == btVector3(1, 0, 0) &&
                          b.getRow(1) == btVector3(0, 1, 0) && b.getRow(2) == btVector3(0, 0, 1);
    return identity ? c->getChildShape(0) : s;
  }
  btDynamicsWorld* world_;
  bool tree_;  // the broadphase is Bullet's box tree, whose boxes are read directly
  const btCollisionObject* chassis_ = nullptr;
  std::vector<btCollisionObject*> candidates_;
  struct Near {
    btCollisionObject* co;
    const btDbvtNode* leaf;
  };
  std::vector<Near> near_;  // gathered for the vehicle being updated
  bool gathered_ = false;
};

struct RaycasterHolder {
  std::unique_ptr<WheelRaycaster> raycaster;
};

/// The raycast vehicle with the ray caster it needs, owned by the world with the chassis body.
class DriveAction : private RaycasterHolder, public btRaycastVehicle {
 public:
  DriveAction(const btVehicleTuning& tuning, btRigidBody* chassis, btDynamicsWorld* world)
      : RaycasterHolder{std::make_unique<WheelRaycaster>(world)},
        btRaycastVehicle(tuning, chassis, raycaster.get()) {
    raycaster->set_chassis(chassis);
  }
  void updateAction(btCollisionWorld* world, btScalar step) override {
    // A held (kinematic) chassis goes where the game puts it: no wheel can move it.
    if (getRigidBody()->isStaticOrKinematicObject()) return;
    // The rays start at the wheels' hard points and run down their suspension
    // and radius: none reaches farther than this from the chassis's origin.
    btScalar reach = 0;
    for (int i = 0; i < getNumWheels(); ++i) {
      const btWheelInfo& w = getWheelInfo(i);
      reach = std::max(reach, w.m_chassisConnectionPointCS.length() + w.getSuspensionRestLength() + w.m_wheelsRadius);
    }
    raycaster->gather(getChassisWorldTransform().getOrigin(), reach * btScalar(1.01) + btScalar(0.1));
    btRaycastVehicle::updateAction(world, step);
    raycaster->end_gather();
  }
};

DriveAction* make_drive(VehicleController& v, btRigidBody* chassis, physics::BulletWorld& world) {
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 20;
  tuning.m_suspensionCompression = 2.7f;
  tuning.m_suspensionDamping = 4.4f;
  tuning.m_maxSuspensionTravelCm = 30;
  tuning.m_frictionSlip = kGrip;
  tuning.m_maxSuspensionForce = 40000;
  auto drive = std::make_unique<DriveAction>(tuning, chassis, &world.dynamics());
  drive->setCoordinateSystem(0, 1, 2);
  const float x = v.track_width * 0.5f, z = v.wheel_base * 0.5f;
  const float y = v.wheel_radius + kSuspensionRest * 0.8f;
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    const btVector3 at((i % 2 == 0) ? -x : x, y, front ? z : -z);
    btWheelInfo& w = drive->addWheel(at, down, axle, kSuspensionRest, v.wheel_radius, tuning, front);
    w.m_rollInfluence = 0.1f;
  }
  DriveAction* raw = drive.get();
  world.attach_action(*v.body(), std::move(drive));
  return raw;
}

/// Share of the drive left at this speed: all of it until near the top speed, none beyond.
float drive_share(float kmh, float top) {
  if (top <= 0) return 0;
  return std::clamp((top - kmh) / (kTopSpeedFade * top), 0.0f, 1.0f);
}

}  // namespace

float VehicleController::steer_lock() const {
  const float fade = std::clamp(std::abs(speed_kmh()) / kSteerFadeKmh, 0.0f, 1.0f);
  return kMaxSteer + (kMinSteer - kMaxSteer) * fade;
}

void VehicleController::drive_step() {
  RigidBody* rb = body();
  auto* world = physics::BulletWorld::of(engine());
  if (!rb || !world || !rb->is_active_and_enabled()) return;
  if (!object().get_component(chassis_)) {
    auto& chassis = object().add_component<BoxCollider>();
    chassis.size = chassis_size;
    chassis.center = chassis_center;
  }
  // A kinematic body goes where the game puts it: nothing to drive.
  if (rb->is_kinematic) return;
  btRigidBody* chassis = world->bullet_body(*rb);
  if (!chassis) return;
  auto* drive = dynamic_cast<DriveAction*>(world->action_of(*rb));
  if (!drive) drive = make_drive(*this, chassis, *world);

  const float dt = engine().time().fixed_step();
  const float mass = rb->mass > 0 ? rb->mass : 1.0f;
  const float kmh = drive->getCurrentSpeedKmHour();  // signed: negative when reversing

  // A vehicle that does not accept control holds still, whatever its inputs.
  const bool ctl = accepts_control;
  const float throttle = ctl ? std::clamp(throttle_input, 0.0f, 1.0f) : 0.0f;
  const float brake = ctl ? std::clamp(brake_input, 0.0f, 1.0f) : 1.0f;
  const float hand = ctl ? std::clamp(handbrake_input, 0.0f, 1.0f) : 0.0f;
  const float steer = ctl ? std::clamp(steer_input, -1.0f, 1.0f) : 0.0f;
  const float boost = std::clamp(boost_input, 1.0f, 2.5f);
  const float full_drive = std::max(engine_torque, 0.0f) * kTorqueToForce;

  float force = 0;       // total, on the rear wheels
  float brake_decel = 0;  // on every wheel
  if (brake > 0 && kmh > 2) {
    brake_decel = brake * kBrakeDecel;
  } else if (brake > 0 && ctl) {
    force = -brake * 0.5f * full_drive * drive_share(-kmh, kReverseKmh);
  } else if (throttle > 0) {
    force = throttle * boost * full_drive * drive_share(kmh, top_speed * (1 + kBoostTopSpeed * (boost - 1)));
  }
  if (force == 0 && brake_decel == 0) brake_decel = kRollingDecel;
  // Bullet's brake is an impulse per wheel per step.
  const float brake_impulse = brake_decel * mass * 0.25f * dt;
  const float hand_impulse = hand * kHandbrakeDecel * mass * 0.25f * dt;
  for (int i = 0; i < 4; ++i) {
    const bool rear = i >= 2;
    const bool held = rear && hand > 0;
    drive->applyEngineForce(rear && !held ? force * 0.5f : 0.0f, i);
    drive->setBrake(held ? std::max(brake_impulse, hand_impulse) : brake_impulse, i);
    drive->getWheelInfo(i).m_frictionSlip = held ? kDriftGrip : kGrip;
  }

  const float fade = std::clamp(std::abs(kmh) / kSteerFadeKmh, 0.0f, 1.0f);
  const float target = steer * (kMaxSteer + (kMinSteer - kMaxSteer) * fade);  // steer_lock() at this speed
  steer_angle += std::clamp(target - steer_angle, -kSteerRate * dt, kSteerRate * dt);
  drive->setSteeringValue(steer_angle, 0);
  drive->setSteeringValue(steer_angle, 1);

  const btVector3 v = chassis->getLinearVelocity();
  chassis->applyCentralForce(-v * v.length() * kDrag);
}

}  // namespace nl
