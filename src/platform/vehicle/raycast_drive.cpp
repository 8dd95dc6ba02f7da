// The vehicle's motion on Bullet's raycast vehicle: four suspension rays,
// rear-wheel drive whose force comes from the engine torque and fades out at
// the top speed (raised by a boost), brakes, a handbrake on the rear wheels,
// and steering that narrows with speed. Every force is per second of game
// time, so a halved step drives the same.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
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
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  explicit WheelRaycaster(btDynamicsWorld* world) : world_(world) {}
  void set_chassis(const btCollisionObject* c) { chassis_ = c; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Nearest cb(from, to, chassis_);
    world_->rayTest(from, to, cb);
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
  btDynamicsWorld* world_;
  const btCollisionObject* chassis_ = nullptr;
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

void VehicleController::drive_step() {
  RigidBody* rb = body();
  auto* world = physics::BulletWorld::of(engine());
  if (!rb || !world || !rb->is_active_and_enabled()) return;
  if (!get_component<BoxCollider>()) {
    auto& chassis = object().add_component<BoxCollider>();
    chassis.size = chassis_size;
    chassis.center = chassis_center;
  }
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
  const float target = steer * (kMaxSteer + (kMinSteer - kMaxSteer) * fade);
  steer_angle += std::clamp(target - steer_angle, -kSteerRate * dt, kSteerRate * dt);
  drive->setSteeringValue(steer_angle, 0);
  drive->setSteeringValue(steer_angle, 1);

  const btVector3 v = chassis->getLinearVelocity();
  chassis->applyCentralForce(-v * v.length() * kDrag);
}

}  // namespace nl
