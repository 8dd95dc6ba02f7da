// Trigger volumes and contacts: found after each step, handed to the engine
// after all of them are found, so no hook runs while Bullet's lists are walked.
#include <algorithm>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <LinearMath/btAabbUtil2.h>

#include "platform/physics/bullet_entry.hpp"

namespace nl::physics {
namespace {

// Points Bullet keeps this close (m) count as touching; farther ones are only predicted.
constexpr btScalar kTouching = 0.01f;
// Margin (m) on the boxes compared before a trigger is tested: rounding never hides an overlap.
constexpr btScalar kNearSlack = 0.05f;

using Entry = BulletWorld::Entry;

Entry* entry_of(const btCollisionObject* co) { return co ? static_cast<Entry*>(co->getUserPointer()) : nullptr; }

/// Collects the bodies (not level geometry) that overlap one trigger volume.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  std::vector<Entry*> found;
  explicit OverlapCollector(const btCollisionObject* s) : self(s) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    Entry* e = entry_of(co);
    // A trigger on a moving body does not report the body that carries it.
    return co != self && e && e->kind == Entry::Body && e->object != entry_of(self)->object;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() >= 0) return 0;  // negative distance: inside
    const btCollisionObject* other = a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
    if (Entry* e = entry_of(other)) found.push_back(e);
    return 0;
  }
};

/// Takes note of whether the box test found the boxes inside each other.
struct Penetration final : btDiscreteCollisionDetectorInterface::Result {
  bool inside = false;
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override { inside = inside || depth < 0; }
};

/// Whether any box of the trigger and any box of the body are inside each
/// other: the very test, on the same boxes in the same order, that Bullet's
/// contactTest ends in for two boxes, without its broadphase query and
/// compound bookkeeping (most of the cost of a trigger near a car).
bool boxes_overlap(const Entry& trigger, const Entry& body) {
  const auto* a = static_cast<const btCompoundShape*>(trigger.co->getCollisionShape());
  const auto* b = static_cast<const btCompoundShape*>(body.co->getCollisionShape());
  for (int i = 0; i < a->getNumChildShapes(); ++i) {
    const auto* box_a = static_cast<const btBoxShape*>(a->getChildShape(i));
    const btTransform ta = trigger.co->getWorldTransform() * a->getChildTransform(i);
    btVector3 lo_a, hi_a;
    box_a->getAabb(ta, lo_a, hi_a);
    for (int j = 0; j < b->getNumChildShapes(); ++j) {
      const auto* box_b = static_cast<const btBoxShape*>(b->getChildShape(j));
      btDiscreteCollisionDetectorInterface::ClosestPointInput input;
      input.m_transformA = ta;
      input.m_transformB = body.co->getWorldTransform() * b->getChildTransform(j);
      btVector3 lo_b, hi_b;
      box_b->getAabb(input.m_transformB, lo_b, hi_b);
      if (!TestAabbAgainstAabb2(lo_a, hi_a, lo_b, hi_b)) continue;
      Penetration result;
      btBoxBoxDetector(box_a, box_b).getClosestPoints(input, result, nullptr);
      if (result.inside) return true;
    }
  }
  return false;
}

}  // namespace

void BulletWorld::test_triggers() {
  // Nothing can be inside a trigger whose box misses every moving body's box,
  // so only triggers near a body are tested (most of a level's are far away).
  struct Near {
    Entry* e;
    btVector3 lo, hi;
  };
  std::vector<Near> bodies;
  bool any_odd_shape = false;
  for (Entry* e : order_) {
    if (e->kind != Entry::Body || !e->co || !e->in_world) continue;
    Near b{e, {}, {}};
    e->co->getCollisionShape()->getAabb(e->co->getWorldTransform(), b.lo, b.hi);
    bodies.push_back(b);
    any_odd_shape = any_odd_shape || !e->all_boxes;
  }
  const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
  if (triggers_changed_) {
    triggers_changed_ = false;
    btVector3 first(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), last = -first;
    for (Entry* t : order_) {
      if (t->kind != Entry::Trigger || !t->co) continue;
      first.setMin(t->aabb_lo);
      last.setMax(t->aabb_lo);
    }
    const btVector3 spread = last - first;
    trigger_axis_ = spread.x() >= spread.y() ? (spread.x() >= spread.z() ? 0 : 2) : (spread.y() >= spread.z() ? 1 : 2);
    trigger_spans_.clear();
    widest_trigger_ = 0;
    for (Entry* t : order_) {
      if (t->kind != Entry::Trigger || !t->co) continue;
      // The very sums the box test below compares.
      const btVector3 lo = t->aabb_lo - slack, hi = t->aabb_hi + slack;
      trigger_spans_.push_back({lo[trigger_axis_], hi[trigger_axis_], t});
      widest_trigger_ = std::max(widest_trigger_, hi[trigger_axis_] - lo[trigger_axis_]);
    }
    std::sort(trigger_spans_.begin(), trigger_spans_.end(),
              [](const TriggerSpan& a, const TriggerSpan& b) { return a.lo < b.lo; });
  }
  // The triggers whose boxes may reach a body's, with those that had a body
  // inside, in the order of registration (entry ids grow with it): every other
  // trigger has nothing inside now and had nothing before.
  std::vector<Entry*> look = std::move(occupied_);
  occupied_.clear();
  const int k = trigger_axis_;
  for (const Near& b : bodies) {
    // A span starting more than the widest one before the body's box ends before it.
    auto it = std::lower_bound(trigger_spans_.begin(), trigger_spans_.end(), b.lo[k] - widest_trigger_ - kNearSlack,
                               [](const TriggerSpan& s, btScalar x) { return s.lo < x; });
    for (; it != trigger_spans_.end() && it->lo <= b.hi[k]; ++it)
      if (it->hi >= b.lo[k]) look.push_back(it->e);
  }
  std::sort(look.begin(), look.end(), [](Entry* x, Entry* y) { return x->id < y->id; });
  look.erase(std::unique(look.begin(), look.end()), look.end());

  for (Entry* t : look) {
    if (t->kind != Entry::Trigger || !t->co) continue;
    const btVector3 lo = t->aabb_lo - slack, hi = t->aabb_hi + slack;
    std::vector<Entry*> found;
    bool near = false;
    for (const Near& b : bodies) {
      if (!TestAabbAgainstAabb2(lo, hi, b.lo, b.hi)) continue;
      near = true;
      // A trigger on a moving body does not report the body that carries it.
      if (t->all_boxes && !any_odd_shape && b.e->object != t->object && boxes_overlap(*t, *b.e)) found.push_back(b.e);
    }
    if (near && (!t->all_boxes || any_odd_shape)) {
      OverlapCollector cb(t->co.get());
      world_->contactTest(t->co.get(), cb);
      found = std::move(cb.found);
    }
    if (found.empty() && t->inside.empty()) continue;
    std::sort(found.begin(), found.end(), [](Entry* x, Entry* y) { return x->id < y->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());

    std::vector<std::pair<std::uint64_t, Ref<SceneObject>>> now;
    now.reserve(found.size());
    for (Entry* e : found) now.emplace_back(e->id, e->object_ref);
    // Entered: inside now, not before. Left: inside before, not now, and still
    // a body here (a body switched off or destroyed leaves without an exit).
    std::size_t i = 0, j = 0;
    while (i < now.size() || j < t->inside.size()) {
      if (j == t->inside.size() || (i < now.size() && now[i].first < t->inside[j].first)) {
        events_.push_back({Event::Enter, t->object_ref, now[i].second});
        ++i;
      } else if (i == now.size() || t->inside[j].first < now[i].first) {
        const std::uint64_t gone = t->inside[j].first;
        bool registered = std::any_of(order_.begin(), order_.end(), [gone](Entry* e) { return e->id == gone; });
        if (registered) events_.push_back({Event::Exit, t->object_ref, t->inside[j].second});
        ++j;
      } else {
        ++i;
        ++j;
      }
    }
    t->inside = std::move(now);
    if (!t->inside.empty()) occupied_.push_back(t);
  }
}

void BulletWorld::collect_contacts() {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> now;
  std::vector<std::pair<Entry*, Entry*>> objects;
  const int n = dispatcher_->getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
    Entry* a = entry_of(man->getBody0());
    Entry* b = entry_of(man->getBody1());
    if (!a || !b || (a->kind != Entry::Body && b->kind != Entry::Body)) continue;
    bool touching = false;
    for (int p = 0; p < man->getNumContacts() && !touching; ++p) touching = man->getContactPoint(p).getDistance() < kTouching;
    if (!touching) continue;
    if (a->id > b->id) std::swap(a, b);
    now.emplace_back(a->id, b->id);
    objects.emplace_back(a, b);
  }
  // One contact per pair, however many points or manifolds Bullet holds, and
  // only on the step the two start touching.
  std::vector<std::size_t> idx(now.size());
  for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
  std::sort(idx.begin(), idx.end(), [&](std::size_t x, std::size_t y) { return now[x] < now[y]; });
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sorted;
  sorted.reserve(now.size());
  for (std::size_t k : idx) {
    if (!sorted.empty() && sorted.back() == now[k]) continue;
    sorted.push_back(now[k]);
    if (!std::binary_search(touching_.begin(), touching_.end(), now[k]))
      events_.push_back({Event::Contact, objects[k].first->object_ref, objects[k].second->object_ref});
  }
  touching_ = std::move(sorted);
}

void BulletWorld::deliver_events() {
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& ev : events) {
    // A hook earlier in the list may have destroyed either side.
    SceneObject* a = ev.a.get();
    SceneObject* b = ev.b.get();
    if (!a || !b) continue;
    switch (ev.kind) {
      case Event::Enter: engine_.dispatch_trigger_enter(*a, *b); break;
      case Event::Exit: engine_.dispatch_trigger_exit(*a, *b); break;
      case Event::Contact: engine_.dispatch_contact(*a, *b); break;
    }
  }
}

}  // namespace nl::physics
