#include "platform/render/particles.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/physics/road_strip_collider.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/render/vehicle_fx.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_sound.hpp"

namespace nl {
namespace {

// By quality level: the share of each emitter's rate, and how many may live at once.
constexpr float kShare[] = {0.2f, 0.35f, 0.5f, 0.7f, 0.85f, 1.0f};
constexpr std::size_t kCap[] = {150, 300, 600, 1000, 1600, 2400};
// A frame longer than this (a hitch, a breakpoint) ages them no further.
constexpr float kMaxStep = 0.1f;
// Below this time scale the game is frozen (the pause and outcome dialogs): they stand.
constexpr float kFrozenScale = 0.01f;

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color faded(Color c) { return {c.r, c.g, c.b, 0}; }

// Distance across the ground (x, z) from p to the segment a-b.
float ground_distance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec2 q{p.x, p.z}, u{a.x, a.z}, v{b.x, b.z};
  const glm::vec2 d = v - u;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0 ? std::clamp(glm::dot(q - u, d) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(q - (u + d * t));
}

}  // namespace

struct ParticleField::Burst {
  glm::vec3 velocity{0.0f};  // the emitter's own motion, passed on
  glm::vec3 push{0.0f};      // along which they leave
  float scatter = 0;         // random speed on top, any way
  float jitter = 0;          // random offset of where they start
  float life = 1, size = 1, end_size = 1;
  Color start, end;
  float drag = 0, gravity = 0;
  bool glows = false;
};

const ParticleField*& ParticleField::on_screen() {
  static const ParticleField* shown = nullptr;
  return shown;
}

glm::vec3 ParticleField::centre() const {
  glm::vec3 sum(0.0f);
  for (const Particle& p : particles_) sum += p.position;
  return particles_.empty() ? sum : sum / static_cast<float>(particles_.size());
}

float ParticleField::random01() {
  // xorshift64*: the particles' own numbers, never the game's seeded stream.
  seed_ ^= seed_ >> 12;
  seed_ ^= seed_ << 25;
  seed_ ^= seed_ >> 27;
  return static_cast<float>((seed_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1 << 24);
}

glm::vec3 ParticleField::random_dir() {
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 v{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
    const float l = glm::length(v);
    if (l > 0.05f && l <= 1) return v / l;
  }
  return {0, 1, 0};
}

void ParticleField::emit(const Burst& b, glm::vec3 from, glm::vec3 to, float count, std::size_t room) {
  const int n = static_cast<int>(count);
  room = std::min(room, cap_);
  for (int i = 0; i < n && particles_.size() < room; ++i) {
    // Spread along the way the emitter came this frame, the newest at its end.
    const float along = n > 1 ? static_cast<float>(i + 1) / static_cast<float>(n) : 1.0f;
    Particle p;
    p.position = from + (to - from) * along + random_dir() * (b.jitter * random01());
    p.velocity = b.velocity + b.push * (0.8f + 0.4f * random01()) + random_dir() * (b.scatter * random01());
    p.life = b.life * (0.7f + 0.6f * random01());
    // Those emitted earlier in the frame have lived the rest of it already.
    p.age = 0;
    const float grow = 0.8f + 0.4f * random01();
    p.size = b.size * grow;
    p.end_size = b.end_size * grow;
    p.start = b.start;
    p.end = b.end;
    p.drag = b.drag;
    p.gravity = b.gravity;
    p.glows = b.glows;
    particles_.push_back(p);
  }
}

void ParticleField::update(Engine& engine) {
  const Time& time = engine.time();
  if (time.frame() == frame_) return;
  frame_ = time.frame();
  const float dt = time.scale() < kFrozenScale ? 0.0f : std::clamp(time.delta(), 0.0f, kMaxStep);
  const int q = std::clamp(QualitySettings::level, 0, 5);
  const float share = kShare[q];
  cap_ = kCap[q];

  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity *= std::exp(-p.drag * dt);
    p.velocity.y -= p.gravity * dt;
    p.position += p.velocity * dt;
    if (p.position.y < 0.02f && p.velocity.y < 0) {  // sparks skip off the road
      p.position.y = 0.02f;
      p.velocity.y *= -0.3f;
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

  // The emitters are found again only when the scene's objects or components
  // change: a walk of every active component each frame cost more than the particles.
  if (engine.structure_stamp() != structure_) {
    structure_ = engine.structure_stamp();
    all_flames_.clear();
    all_tyres_.clear();
    all_lights_.clear();
    all_roads_.clear();
    engine.for_each_object([&](SceneObject& o) {
      for (const auto& c : o.components()) {
        const std::type_info& t = typeid(*c);
        if (t == typeid(FlameJet)) all_flames_.emplace_back(static_cast<FlameJet*>(c.get()));
        else if (t == typeid(TyreEffects)) all_tyres_.emplace_back(static_cast<TyreEffects*>(c.get()));
        else if (t == typeid(CarLights)) all_lights_.emplace_back(static_cast<CarLights*>(c.get()));
        else if (t == typeid(RoadStripCollider)) all_roads_.emplace_back(static_cast<RoadStripCollider*>(c.get()));
      }
    });
  }
  auto live = [](const auto& all, auto& out) {
    out.clear();
    for (const auto& r : all)
      if (auto* c = r.get(); c && c->is_active_and_enabled()) out.push_back(c);
  };
  live(all_flames_, flames_);
  live(all_tyres_, tyres_);
  live(all_lights_, lights_);
  live(all_roads_, roads_now_);
  if (roads_now_ != road_keys_) {
    road_keys_ = roads_now_;
    roads_.clear();
    road_widths_.clear();
    for (const RoadStripCollider* r : roads_now_) {
      roads_.push_back(r->centre_line());
      road_widths_.push_back(r->width);
    }
  }

  auto carried = [](const SceneObject& o) {
    for (const SceneObject* a = &o; a; a = a->parent())
      if (const auto* rb = a->get_component<RigidBody>()) return rb->velocity;
    return glm::vec3(0.0f);
  };
  // An emitter not seen last frame (a flame lit again) or moved farther than
  // any car drives in one (a car put back on the road) starts where it is,
  // rather than trailing from where it was.
  auto begin = [&](EmitterState& st, glm::vec3 at) {
    if (!st.has_last || st.seen + 1 != frame_ || glm::distance(st.last, at) > 2.0f + 120.0f * dt) st.last = at;
    st.has_last = true;
    st.seen = frame_;
  };
  auto owed = [&](EmitterState& s, float rate) {
    s.owed += rate * share * dt;
    const float whole = std::floor(s.owed);
    s.owed -= whole;
    return whole;
  };

  for (FlameJet* f : flames_) {
    const SceneObject& o = f->object();
    const glm::vec3 at = o.world_position();
    begin(f->state, at);
    Burst b;
    b.velocity = carried(o);
    b.push = o.up() * f->speed;
    b.scatter = 0.8f;
    b.jitter = 0.06f;
    b.life = f->life;
    b.size = f->size;
    b.end_size = f->end_size;
    b.start = f->core;
    b.end = faded(f->edge);
    b.drag = 3;
    b.glows = true;
    emit(b, f->state.last, at, owed(f->state, f->rate));
    f->state.last = at;
  }

  const Color fog = RenderSettings::fog_color;
  for (TyreEffects* e : tyres_) {
    const SceneObject& car = e->object();
    const auto* v = car.get_component<VehicleController>();
    const auto* rb = car.get_component<RigidBody>();
    // A car moved along its lane by hand (far traffic cruising) has no tyres on the road.
    if (!v || !rb || rb->is_kinematic) continue;
    const auto room = static_cast<std::size_t>(static_cast<float>(cap_) * std::clamp(e->budget, 0.0f, 1.0f));
    const glm::vec3 vel = rb->velocity;
    const float kmh = glm::length(vel) * 3.6f;
    float slide = std::clamp((std::abs(glm::dot(vel, car.right())) - e->slide_start) / 5.0f, 0.0f, 1.0f);
    if (v->accepts_control && v->handbrake_input > 0 && kmh > e->handbrake_kmh)
      slide = std::max(slide, 0.7f * std::clamp(v->handbrake_input, 0.0f, 1.0f));
    const glm::mat4 m = car.world_matrix();
    for (int side = 0; side < 2; ++side) {
      const float x = (side == 0 ? -0.5f : 0.5f) * v->track_width;
      const glm::vec3 wheel = glm::vec3(m * glm::vec4(x, 0.1f, -0.5f * v->wheel_base, 1));
      begin(e->smoke_state[side], wheel);
      begin(e->dust_state[side], wheel);
      if (slide > 0) {
        Burst b;
        b.velocity = vel * 0.25f + glm::vec3(0, 0.8f, 0);
        b.scatter = 0.7f;
        b.jitter = 0.15f;
        b.life = 1.3f;
        b.size = 0.6f;
        b.end_size = 2.4f;
        b.start = e->smoke_color;
        b.end = faded(e->smoke_color);
        b.drag = 1.5f;
        b.gravity = -0.2f;
        // A little up, as the dust: a puff half in the road shows where the depth test cuts it.
        const glm::vec3 lift(0, 0.2f, 0);
        emit(b, e->smoke_state[side].last + lift, wheel + lift, owed(e->smoke_state[side], e->smoke_rate * slide),
             room);
      }
      bool off_road = kmh > e->dust_kmh && !roads_.empty();
      for (std::size_t r = 0; r < roads_.size() && off_road; ++r)
        for (std::size_t i = 1; i < roads_[r].size() && off_road; ++i)
          if (ground_distance(wheel, roads_[r][i - 1], roads_[r][i]) < road_widths_[r] * 0.5f + 0.2f) off_road = false;
      if (off_road) {
        Burst b;
        // Kicked up behind the wheel and drifting up.
        b.velocity = vel * 0.15f + glm::vec3(0, 1.2f, 0);
        b.scatter = 1.2f;
        b.jitter = 0.25f;
        b.life = 1.6f;
        b.size = 0.8f;
        b.end_size = 3.2f;
        // Dust takes on the light of the land it rises from.
        b.start = mix(e->dust_color, {fog.r, fog.g, fog.b, e->dust_color.a}, 0.3f);
        b.end = faded(b.start);
        b.drag = 1.5f;
        b.gravity = -0.1f;
        const glm::vec3 lift(0, 0.35f, 0);
        emit(b, e->dust_state[side].last + lift, wheel + lift,
             owed(e->dust_state[side], e->dust_rate * std::min(1.0f, kmh / 60)), room);
      }
      e->smoke_state[side].last = e->dust_state[side].last = wheel;
    }
    if (const auto* sound = car.get_component<VehicleSound>()) {
      const auto hits = static_cast<std::uint64_t>(std::max(sound->impacts, 0));
      const bool seen_before = e->spark_state.has_last;
      e->spark_state.has_last = true;
      if (seen_before && hits > e->spark_state.impacts_seen && sound->last_impact >= e->spark_impulse) {
        // From the car's skin where it faces what it hit, not from inside either body.
        const glm::vec3 centre = car.world_position();
        glm::vec3 toward = sound->impact_point - centre;
        toward.y = 0;
        const glm::vec3 half = v->chassis_size * 0.5f;
        const float across = std::abs(glm::dot(toward, car.right())), along = std::abs(glm::dot(toward, car.forward()));
        const float reach = glm::length(toward);
        const float skin = std::min(across > 1e-3f ? half.x * reach / across : reach, along > 1e-3f ? half.z * reach / along : reach);
        const glm::vec3 at = glm::vec3(centre.x, sound->impact_point.y, centre.z) +
                             (reach > 1e-3f ? toward * (std::min(reach, skin + 0.05f) / reach) : glm::vec3(0.0f));
        Burst b;
        // Thrown up and out from the scrape, back along the car, where the chase camera sees them.
        b.velocity = vel * 0.4f;
        b.push = glm::vec3(0, 5.0f, 0) - car.forward() * 3.5f;
        b.scatter = 4;
        b.jitter = 0.15f;
        b.life = 0.7f;
        b.size = 0.22f;
        b.end_size = 0.08f;
        b.start = {1.0f, 0.95f, 0.75f, 1.0f};
        b.end = {1.0f, 0.5f, 0.1f, 0.2f};
        b.drag = 0.5f;
        b.gravity = 9.8f;
        b.glows = true;
        const float n = std::max(12.0f, static_cast<float>(e->sparks) * share);
        emit(b, at, at, n, room);
      }
      e->spark_state.impacts_seen = hits;
    }
  }

  soft_.clear();
  glowing_.clear();
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    (p.glows ? glowing_ : soft_).push_back({p.position, p.size + (p.end_size - p.size) * t, mix(p.start, p.end, t)});
  }

  for (const CarLights* l : lights_) {
    const SceneObject& car = l->object();
    const SceneObject* body = l->body.get();
    if (!body)
      for (const auto& ch : car.children())
        if (ch->name == "Body") body = ch.get();
    if (!body || !body->active_in_hierarchy()) continue;
    const auto* v = car.get_component<VehicleController>();
    const bool braking = v && v->accepts_control && v->brake_input > 0.05f;
    const float tail = braking ? l->brake_level : l->tail_level;
    const glm::mat4 m = body->world_matrix();
    const glm::vec3 ahead = car.forward();
    for (float x : {-0.3f, 0.3f}) {
      const glm::vec3 head = glm::vec3(m * glm::vec4(x, 0.0f, 0.5f, 1)) + ahead * 0.04f;
      const glm::vec3 back = glm::vec3(m * glm::vec4(x * 1.05f, 0.08f, -0.5f, 1)) - ahead * 0.04f;
      const Color h = l->head_color, r = l->tail_color;
      glowing_.push_back({head, l->size, {h.r, h.g, h.b, 0.9f}});
      glowing_.push_back({head, l->size * 2.5f, {h.r, h.g, h.b, 0.2f}});
      glowing_.push_back({back, l->size * (0.8f + 0.4f * tail), {r.r, r.g * (0.5f + tail), r.b, tail}});
      glowing_.push_back({back, l->size * (1.5f + 1.5f * tail), {r.r, r.g, r.b, 0.3f * tail}});
    }
  }
}

}  // namespace nl
