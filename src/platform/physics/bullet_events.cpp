// Trigger volumes and contacts: found after each step, handed to the engine
// after all of them are found, so no hook runs while Bullet's lists are walked.
#include <algorithm>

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

}  // namespace

void BulletWorld::test_triggers() {
  // Nothing can be inside a trigger whose box misses every moving body's box,
  // so only triggers near a body are tested (most of a level's are far away).
  struct Box {
    btVector3 lo, hi;
  };
  std::vector<Box> bodies;
  for (Entry* e : order_) {
    if (e->kind != Entry::Body || !e->co || !e->in_world) continue;
    Box b;
    e->co->getCollisionShape()->getAabb(e->co->getWorldTransform(), b.lo, b.hi);
    bodies.push_back(b);
  }
  const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
  auto near_a_body = [&](const btCollisionObject& co) {
    btVector3 lo, hi;
    co.getCollisionShape()->getAabb(co.getWorldTransform(), lo, hi);
    lo -= slack;
    hi += slack;
    return std::any_of(bodies.begin(), bodies.end(), [&](const Box& b) { return TestAabbAgainstAabb2(lo, hi, b.lo, b.hi); });
  };

  for (Entry* t : order_) {
    if (t->kind != Entry::Trigger || !t->co) continue;
    OverlapCollector cb(t->co.get());
    if (near_a_body(*t->co)) world_->contactTest(t->co.get(), cb);
    std::sort(cb.found.begin(), cb.found.end(), [](Entry* x, Entry* y) { return x->id < y->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());

    std::vector<std::pair<std::uint64_t, Ref<SceneObject>>> now;
    now.reserve(cb.found.size());
    for (Entry* e : cb.found) now.emplace_back(e->id, e->object_ref);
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
