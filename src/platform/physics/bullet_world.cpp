#include "platform/physics/bullet_world.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vector_relational.hpp>

#include "platform/engine/log.hpp"
#include "platform/physics/bullet_entry.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/physics/road_strip_collider.hpp"

namespace nl::physics {
namespace {

// Below these the game did not move the object: a pose written by the world
// and read back through a parent's inverse may differ by rounding.
constexpr float kMovedDistance = 1e-4f;
constexpr float kMovedVelocity = 1e-4f;
// How far (m) a kinematic body's move may differ from its velocity's and still count as carried on by it.
constexpr float kCarriedSlack = 1e-3f;

bool moved(glm::vec3 a, glm::vec3 b, float tol) { return glm::any(glm::greaterThan(glm::abs(a - b), glm::vec3(tol))); }
bool turned(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) < 1.0f - 1e-7f; }

struct Pose {
  glm::vec3 pos;
  glm::quat rot;
  glm::vec3 scale;
};

Pose world_pose(const glm::mat4& m) {
  Pose p;
  p.pos = glm::vec3(m[3]);
  p.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
  const glm::mat3 r{glm::vec3(m[0]) / std::max(p.scale.x, 1e-9f), glm::vec3(m[1]) / std::max(p.scale.y, 1e-9f),
                    glm::vec3(m[2]) / std::max(p.scale.z, 1e-9f)};
  p.rot = glm::normalize(glm::quat_cast(r));
  return p;
}

btTransform bt_pose(glm::vec3 pos, glm::quat rot) { return btTransform(to_bt(rot), to_bt(pos)); }

bool only_boxes(const btCompoundShape& c) {
  for (int i = 0; i < c.getNumChildShapes(); ++i)
    if (c.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  return c.getNumChildShapes() > 0;
}

/// Level geometry of one shape in its own frame stands in the world as that
/// shape: a car meeting it takes the compound-against-one-shape test, far
/// cheaper than the test of two compounds.
btCollisionShape* static_shape(BulletWorld::Entry& e) {
  btCompoundShape& c = *e.compound;
  if (c.getNumChildShapes() != 1) return &c;
  const btTransform& t = c.getChildTransform(0);
  const btMatrix3x3& b = t.getBasis();
  const bool identity = t.getOrigin() == btVector3(0, 0, 0) && b.getRow(0) == btVector3(1, 0, 0) &&
                        b.getRow(1) == btVector3(0, 1, 0) && b.getRow(2) == btVector3(0, 0, 1);
  return identity ? c.getChildShape(0) : &c;
}

void keep_trigger_box(BulletWorld::Entry& e) {
  e.co->getCollisionShape()->getAabb(e.co->getWorldTransform(), e.aabb_lo, e.aabb_hi);
}

}  // namespace

BulletWorld::BulletWorld(Engine& engine, WorldSettings settings) : engine_(engine) {
  // Bullet's default pools hold 4096 contact manifolds and collision
  // algorithms, some 4 MB cleared at every start; a level meets a few dozen at
  // once, and past the pool Bullet takes them from the heap just the same.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(to_bt(settings.gravity));
  engine_.set_physics(this);
  engine_.for_each_object([this](SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components()) {
      if (!c->is_active_and_enabled()) continue;
      if (auto* rb = dynamic_cast<RigidBody*>(c.get())) add_body(*rb);
      else if (auto* col = dynamic_cast<Collider*>(c.get())) add_collider(*col);
    }
  });
}

BulletWorld::~BulletWorld() {
  if (engine_.physics() == this) engine_.set_physics(nullptr);
  while (!order_.empty()) {
    Entry* e = order_.back();
    drop_entry(e->rb ? static_cast<const Component&>(*e->rb) : static_cast<const Component&>(*e->collider));
  }
}

BulletWorld* BulletWorld::of(Engine& engine) { return dynamic_cast<BulletWorld*>(engine.physics()); }

BulletWorld::Entry* BulletWorld::make_entry(const Component& key, SceneObject& o) {
  auto& slot = entries_[&key];
  if (slot) return slot.get();
  slot = std::make_unique<Entry>();
  slot->id = next_id_++;
  slot->object = &o;
  slot->object_ref = Ref<SceneObject>(o);
  order_.push_back(slot.get());
  return slot.get();
}

void BulletWorld::drop_entry(const Component& key) {
  auto it = entries_.find(&key);
  if (it == entries_.end()) return;
  Entry& e = *it->second;
  if (e.action) world_->removeAction(e.action.get());
  if (e.in_world) {
    if (auto* b = btRigidBody::upcast(e.co.get())) world_->removeRigidBody(b);
    else world_->removeCollisionObject(e.co.get());
  }
  order_.erase(std::find(order_.begin(), order_.end(), &e));
  std::erase(occupied_, &e);
  triggers_changed_ = true;
  entries_.erase(it);
}

void BulletWorld::add_body(RigidBody& rb) {
  Entry* e = make_entry(rb, rb.object());
  e->rb = &rb;
  e->kind = Entry::Body;
}

void BulletWorld::remove_body(RigidBody& rb) { drop_entry(rb); }

void BulletWorld::add_collider(Collider& c) {
  Entry* e = make_entry(c, c.object());
  e->collider = &c;
  if (auto* rb = c.object().get_component<RigidBody>()) {
    if (auto it = entries_.find(rb); it != entries_.end()) it->second->dirty = true;
  }
}

void BulletWorld::remove_collider(Collider& c) {
  drop_entry(c);
  if (auto* rb = c.object().get_component<RigidBody>()) {
    if (auto it = entries_.find(rb); it != entries_.end()) it->second->dirty = true;
  }
}

btRigidBody* BulletWorld::bullet_body(RigidBody& rb) {
  auto it = entries_.find(&rb);
  if (it == entries_.end()) return nullptr;
  if (it->second->dirty) build(*it->second);
  return btRigidBody::upcast(it->second->co.get());
}

void BulletWorld::attach_action(RigidBody& rb, std::unique_ptr<btActionInterface> action) {
  auto it = entries_.find(&rb);
  if (it == entries_.end()) return;
  Entry& e = *it->second;
  if (e.action) world_->removeAction(e.action.get());
  e.action = std::move(action);
  if (e.action) world_->addAction(e.action.get());
}

btActionInterface* BulletWorld::action_of(const RigidBody& rb) const {
  auto it = entries_.find(&rb);
  return it == entries_.end() ? nullptr : it->second->action.get();
}

void BulletWorld::rebuild_shape(Entry& e) {
  e.shapes.clear();
  e.compound = std::make_unique<btCompoundShape>();
  auto add_box = [&](const BoxCollider& box, glm::vec3 scale) {
    glm::vec3 half = glm::abs(box.size * scale) * 0.5f;
    e.shapes.push_back(std::make_unique<btBoxShape>(to_bt(glm::max(half, glm::vec3(1e-3f)))));
    e.compound->addChildShape(btTransform(btQuaternion::getIdentity(), to_bt(box.center * scale)), e.shapes.back().get());
  };
  if (e.kind == Entry::Body) {
    for (auto& c : e.object->components()) {
      auto* box = dynamic_cast<BoxCollider*>(c.get());
      if (box && !box->is_trigger && box->is_active_and_enabled()) add_box(*box, e.scale);
    }
    if (e.compound->getNumChildShapes() == 0) {
      // A body with no collider still needs some extent to rest on the ground.
      e.shapes.push_back(std::make_unique<btSphereShape>(0.5f));
      e.compound->addChildShape(btTransform::getIdentity(), e.shapes.back().get());
    }
  } else if (auto* box = dynamic_cast<BoxCollider*>(e.collider)) {
    add_box(*box, e.scale);
  } else if (dynamic_cast<PlaneCollider*>(e.collider)) {
    e.shapes.push_back(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0));
    e.compound->addChildShape(btTransform::getIdentity(), e.shapes.back().get());
  } else if (auto* strip = dynamic_cast<RoadStripCollider*>(e.collider)) {
    if (auto shape = road_strip_shape(*strip, e.pos, e.rot)) {
      e.shapes.push_back(std::move(shape));
      e.compound->addChildShape(btTransform::getIdentity(), e.shapes.back().get());
    }
  }
  e.all_boxes = only_boxes(*e.compound);
}

void BulletWorld::build(Entry& e) {
  e.dirty = false;
  if (e.kind == Entry::Pending) {
    const bool on_body = e.object->get_component<RigidBody>() != nullptr;
    if (e.collider->is_trigger) e.kind = Entry::Trigger;
    else if (on_body) e.kind = Entry::Part;
    else e.kind = Entry::Static;
    if (e.kind == Entry::Part) return;  // its body collects it
  }
  if (e.kind == Entry::Part) return;

  e.world = e.object->world_matrix();
  const Pose p = world_pose(e.world);
  e.pos = p.pos;
  e.rot = p.rot;
  e.scale = p.scale;
  const bool first = !e.co;
  if (!first && e.in_world) {
    if (auto* b = btRigidBody::upcast(e.co.get())) world_->removeRigidBody(b);
    else world_->removeCollisionObject(e.co.get());
    e.in_world = false;
  }
  rebuild_shape(e);
  if (e.kind == Entry::Trigger) {
    // Tested with contactTest each step; never in the world, so it blocks nothing.
    if (first) e.co = std::make_unique<btCollisionObject>();
    e.co->setCollisionShape(e.compound.get());
    e.co->setCollisionFlags(e.co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    e.co->setWorldTransform(bt_pose(e.pos, e.rot));
    e.co->setUserPointer(&e);
    keep_trigger_box(e);
    triggers_changed_ = true;
    return;
  }
  if (e.kind == Entry::Static) {
    btCollisionShape* shape = static_shape(e);
    if (first) e.co = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape));
    auto* b = static_cast<btRigidBody*>(e.co.get());
    b->setCollisionShape(shape);
    b->setWorldTransform(bt_pose(e.pos, e.rot));
    b->setFriction(0.9f);
    b->setUserPointer(&e);
    world_->addRigidBody(b);
    e.in_world = true;
    return;
  }
  // A moving body: mass from the rigid body, pose and velocity from the game.
  if (first) e.co = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, e.compound.get()));
  auto* b = static_cast<btRigidBody*>(e.co.get());
  b->setCollisionShape(e.compound.get());
  b->setUserPointer(&e);
  b->setFriction(0.6f);
  b->setActivationState(DISABLE_DEACTIVATION);
  b->setWorldTransform(bt_pose(e.pos, e.rot));
  b->setInterpolationWorldTransform(b->getWorldTransform());
  e.kinematic = !e.rb->is_kinematic;  // forces set_kinematic to apply the mass either way
  set_kinematic(e, e.rb->is_kinematic);
  if (first) {
    e.vel = e.rb->velocity;
    e.ang = e.rb->angular_velocity;
    b->setLinearVelocity(to_bt(e.vel));
    b->setAngularVelocity(to_bt(e.ang));
  }
}

void BulletWorld::set_kinematic(Entry& e, bool kinematic) {
  auto* b = static_cast<btRigidBody*>(e.co.get());
  if (e.in_world) world_->removeRigidBody(b);
  e.kinematic = kinematic;
  if (kinematic) {
    b->setMassProps(0, btVector3(0, 0, 0));
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    const float mass = e.rb->mass > 0 ? e.rb->mass : 1.0f;
    btVector3 inertia(0, 0, 0);
    e.compound->calculateLocalInertia(mass, inertia);
    b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setMassProps(mass, inertia);
  }
  b->updateInertiaTensor();
  world_->addRigidBody(b);
  b->setActivationState(DISABLE_DEACTIVATION);
  e.in_world = true;
}

void BulletWorld::sync_in(Entry& e, float dt) {
  if (e.kind == Entry::Part || e.kind == Entry::Pending || !e.co) return;
  if (e.kind == Entry::Body) {
    auto* b = static_cast<btRigidBody*>(e.co.get());
    // A body let go takes the game's velocity, whatever it had before it was held.
    const bool let_go = e.kinematic && !e.rb->is_kinematic;
    if (e.rb->is_kinematic != e.kinematic) set_kinematic(e, e.rb->is_kinematic);
    const glm::vec3 pos = e.object->world_position();
    const glm::quat rot = e.object->world_rotation();
    if (e.kinematic || moved(pos, e.pos, kMovedDistance) || turned(rot, e.rot)) {
      e.pos = pos;
      e.rot = rot;
      b->setWorldTransform(bt_pose(pos, rot));
      // Bullet gives a kinematic body the velocity of its move from here, so
      // what meets it is pushed as by a body going at the game's velocity.
      btTransform from = b->getWorldTransform();
      if (e.kinematic) from.setOrigin(from.getOrigin() - to_bt(e.rb->velocity * dt));
      b->setInterpolationWorldTransform(from);
    }
    if (e.kinematic) return;
    if (let_go || moved(e.rb->velocity, e.vel, kMovedVelocity)) b->setLinearVelocity(to_bt(e.rb->velocity));
    if (let_go || moved(e.rb->angular_velocity, e.ang, kMovedVelocity))
      b->setAngularVelocity(to_bt(e.rb->angular_velocity));
    return;
  }
  // Level geometry follows its object (a moved or rescaled zone). Most of it
  // never moves: the same matrix as last time gives the same answer.
  const glm::mat4 m = e.object->world_matrix();
  if (m == e.world) return;
  e.world = m;
  const Pose p = world_pose(m);
  if (moved(p.scale, e.scale, 1e-5f)) {
    build(e);
    return;
  }
  if (moved(p.pos, e.pos, kMovedDistance) || turned(p.rot, e.rot)) {
    e.pos = p.pos;
    e.rot = p.rot;
    e.co->setWorldTransform(bt_pose(p.pos, p.rot));
    if (e.in_world) world_->updateSingleAabb(e.co.get());
    if (e.kind == Entry::Trigger) {
      keep_trigger_box(e);
      triggers_changed_ = true;
    }
  }
}

void BulletWorld::sync_out(Entry& e) {
  if (e.kind != Entry::Body || e.kinematic || !e.co) return;
  auto* b = static_cast<btRigidBody*>(e.co.get());
  const btTransform& t = b->getWorldTransform();
  e.pos = to_glm(t.getOrigin());
  e.rot = glm::normalize(to_glm(t.getRotation()));
  e.vel = to_glm(b->getLinearVelocity());
  e.ang = to_glm(b->getAngularVelocity());
  e.object->set_world_position(e.pos);
  e.object->set_world_rotation(e.rot);
  e.rb->velocity = e.vel;
  e.rb->angular_velocity = e.ang;
  const float bits[] = {e.pos.x, e.pos.y, e.pos.z, e.rot.w, e.rot.x, e.rot.y, e.rot.z, e.vel.x, e.vel.y, e.vel.z};
  for (float f : bits) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    digest_ = (digest_ ^ u) * 1099511628211ull;
  }
}

void BulletWorld::step(float dt) {
  if (!(dt > 0)) return;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    Entry& e = *order_[i];
    if (e.dirty) build(e);
    const glm::vec3 was_at = e.pos;
    const glm::quat was_turned = e.rot;
    sync_in(e, dt);
    // A kinematic body the game carries on at its velocity is drawn moving
    // between its last two poses, as a stepped one is; one put somewhere else is drawn there at once.
    const bool carried = e.kind == Entry::Body && e.kinematic && e.stepped &&
                         !moved(e.pos - was_at, e.rb->velocity * dt, kCarriedSlack);
    e.pos_before = carried ? was_at : e.pos;
    e.rot_before = carried ? was_turned : e.rot;
    e.stepped = e.co != nullptr;
  }
  // One Bullet step of exactly the engine's step: no substeps, no interpolation.
  world_->stepSimulation(dt, 0, dt);
  ++steps_;
  for (Entry* e : order_) sync_out(*e);
  test_triggers();
  collect_contacts();
  step_wall_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  deliver_events();  // game code: not the world's cost
}

bool BulletWorld::between_steps(const Entry& e, float share, glm::vec3& pos, glm::quat& rot) const {
  if (e.kind != Entry::Body || !e.stepped) return false;
  // Held where it stands, or put somewhere new: drawn right there.
  if (e.kinematic && e.pos_before == e.pos && e.rot_before == e.rot) return false;
  const glm::vec3 now = e.object->world_position();
  const glm::quat turn = e.object->world_rotation();
  if (moved(now, e.pos, kMovedDistance) || turned(turn, e.rot)) return false;
  pos = glm::mix(e.pos_before, e.pos, share);
  rot = glm::slerp(e.rot_before, e.rot, share);
  return true;
}

void BulletWorld::pose_for_drawing(float share) {
  pose_for_game();
  for (Entry* e : order_) {
    glm::vec3 pos;
    glm::quat rot;
    if (!between_steps(*e, share, pos, rot)) continue;
    drawn_.push_back({e->object, e->object->transform});
    e->object->set_world_position(pos);
    e->object->set_world_rotation(rot);
  }
}

void BulletWorld::pose_for_game() {
  // Last in, first out: a body carried by another goes back before its carrier does.
  for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) it->object->transform = it->stepped;
  drawn_.clear();
}

void BulletWorld::drawn_pose(const SceneObject& o, float share, glm::vec3& pos, glm::quat& rot) const {
  pos = o.world_position();
  rot = o.world_rotation();
  for (const SceneObject* carrier = &o; carrier; carrier = carrier->parent()) {
    const auto* rb = carrier->get_component<RigidBody>();
    auto it = rb ? entries_.find(rb) : entries_.end();
    if (it == entries_.end()) continue;
    glm::vec3 body_pos;
    glm::quat body_rot;
    if (!between_steps(*it->second, share, body_pos, body_rot)) return;
    // The body's move from its stepped pose to its drawn one carries `o` along.
    const glm::quat turn = body_rot * glm::inverse(it->second->rot);
    pos = body_pos + turn * (pos - it->second->pos);
    rot = glm::normalize(turn * rot);
    return;
  }
}

std::unique_ptr<BulletWorld> attach_bullet_world(Engine& engine, WorldSettings settings) {
  return std::make_unique<BulletWorld>(engine, settings);
}

}  // namespace nl::physics
