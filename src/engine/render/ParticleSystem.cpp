/*
 * Simulates particles on the CPU as a flat list. Update() feeds game time to Simulate(), which
 * emits bursts and the steady rate, then ages, moves and bounces the live particles, and last
 * notifies the objects that were hit. Positions and velocities stay in the chosen simulation
 * space, while collisions are worked out in world space. A step's events last until the next
 * Simulate() call clears them.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(ParticleSystem)

ParticleSystem::ParticleSystem() { InstanceList<ParticleSystem>::Add(this, registrySlot); }
ParticleSystem::~ParticleSystem() {
  InstanceList<ParticleSystem>::Remove(registrySlot, [](ParticleSystem* p) -> size_t& { return p->registrySlot; });
}

float ParticleSystem::Random01() {
  // Zero marks an unseeded generator. Xorshift would stay at zero forever, so the id-based seed
  // has its low bit forced to 1.
  if (rng_ == 0) rng_ = randomSeed ? randomSeed : static_cast<uint32_t>(instanceId() * 2654435761u) | 1u;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
  // Calling this while already playing does not restart the cycle.
  if (!playing_) {
    time_ = 0;
    nextBurst_ = 0;
    emitAccumulator_ = 0;
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == ParticleSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

void ParticleSystem::Spawn() {
  // Particles over the limit are dropped, not queued for later.
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
  Particle p;
  Vector3 dir(0, 1, 0), pos(0);
  switch (shape) {
    case ParticleShape::Cone: {
      // The square root stops directions bunching around the axis: at 25 degrees, a draw of 0.25
      // tilts by 12.5. The same turn places the particle on the disc, so the spray flares
      // outwards.
      const float ang = std::clamp(shapeAngle, 0.0f, 90.0f) * Deg2Rad * std::sqrt(Random01());
      const float turn = Random01() * 6.2831853f;
      dir = Vector3(std::sin(ang) * std::cos(turn), std::cos(ang), std::sin(ang) * std::sin(turn));
      const float r = shapeRadius * std::sqrt(Random01());
      pos = Vector3(r * std::cos(turn), 0, r * std::sin(turn));
      break;
    }
    case ParticleShape::Sphere: {
      // A uniform z with a uniform turn spreads directions evenly over the sphere.
      const float z = Random01() * 2 - 1, t = Random01() * 6.2831853f, s = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = Vector3(s * std::cos(t), z, s * std::sin(t));
      pos = dir * shapeRadius * Random01();
      break;
    }
    case ParticleShape::Point:
      dir = Vector3(0, 1, 0);
      break;
  }
  const float speed = Range(startSpeed);
  p.position = pos;
  p.velocity = dir * speed;
  if (simulationSpace == ParticleSimulationSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(dir) * speed;
  }
  p.lifetime = std::max(1e-3f, Range(startLifetime));
  p.size = Range(startSize);
  p.color = startColor;
  particles_.push_back(p);
}

bool ParticleSystem::Collide(const Vector3& from, const Vector3& to, ParticleCollisionHit& hit) const {
  bool found = false;
  // Hit fractions lie between 0 and 1, so 2 means nothing found yet.
  float best = 2;
  for (auto& plane : collisionPlanes) {
    const float a = glm::dot(plane.normal, from) - plane.distance;
    const float b = glm::dot(plane.normal, to) - plane.distance;
    // Only a crossing from front to back counts, which also keeps a - b above zero. With a = 3 and
    // b = -1 the hit is at t = 0.75.
    if (a >= 0 && b < 0) {
      const float t = a / (a - b);
      if (t < best) {
        best = t;
        hit.point = from + (to - from) * t;
        hit.normal = Normalized(plane.normal);
        hit.object = plane.object.Get();
        found = true;
      }
    }
  }
  if (collisionQuery) {
    ParticleCollisionHit h;
    if (collisionQuery(from, to, collisionLayerMask, h)) {
      const float len = glm::length(to - from);
      // Turns the hit into a fraction of the step so it compares with the plane hits; on a tie the
      // plane wins.
      const float t = len > 1e-6f ? glm::length(h.point - from) / len : 0;
      if (t < best) {
        hit = h;
        found = true;
      }
    }
  }
  return found;
}

void ParticleSystem::Simulate(float dt) {
  events_.clear();
  if (dt <= 0) return;
  if (playing_) {
    time_ += dt;
    // Bursts are listed in time order.
    for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_; ++nextBurst_)
      Emit(bursts[nextBurst_].count);
    // The fraction carries over between steps: rate 10 with dt 0.25 gives 2.5, so 2 are emitted
    // now and 3 next time.
    emitAccumulator_ += std::max(0.0f, rateOverTime) * dt;
    const int n = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= static_cast<float>(n);
    Emit(n);
    if (time_ >= duration) {
      if (looping) {
        // Keeps the overshoot so that loops do not drift.
        time_ -= duration;
        nextBurst_ = 0;
      } else {
        playing_ = false;
      }
    }
  }
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
  // Turned into local space so particles still fall along world down when the emitter is rotated.
  if (!world) gravity = transform().InverseTransformVector(gravity);
  const bool batch = collision && collisionQuery && collisionBatch && !particles_.empty();
  if (batch) collisionBatch(true);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, so i stays put to process it; list order is not kept.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    const Vector3 next = p.position + p.velocity * dt;
    if (collision) {
      const Vector3 a = world ? p.position : transform().TransformPoint(p.position);
      const Vector3 b = world ? next : transform().TransformPoint(next);
      ParticleCollisionHit hit;
      if (Collide(a, b, hit)) {
        const Vector3 v = world ? p.velocity : transform().TransformVector(p.velocity);
        // Bounce scales the whole velocity, not just the normal part: (2, -4, 0) on a floor at 0.3
        // becomes (0.6, 1.2, 0).
        const Vector3 reflected = (v - 2.0f * glm::dot(v, hit.normal) * hit.normal) * bounce;
        // The small offset leaves the particle in front of the surface, so the next step can
        // detect a crossing again. The rest of this step's motion is dropped.
        const Vector3 landed = hit.point + hit.normal * 0.01f;
        p.position = world ? landed : transform().InverseTransformPoint(landed);
        p.velocity = world ? reflected : transform().InverseTransformVector(reflected);
        // A particle aged past its lifetime here is removed on the next step, as this step's check
        // has already run.
        p.age += p.lifetime * lifetimeLoss;
        if (sendCollisionMessages) events_.push_back({hit.point, hit.normal, v, Ref<GameObject>(hit.object)});
        ++i;
        continue;
      }
    }
    p.position = next;
    ++i;
  }
  if (batch) collisionBatch(false);
  if (events_.empty()) return;
  // Each object touched this step hears about it once, and so does this system's object.
  std::vector<GameObject*> others;
  // Hits on planes without an object still count as events but notify nobody.
  for (auto& e : events_)
    if (GameObject* o = e.colliderObject.Get(); o && std::find(others.begin(), others.end(), o) == others.end())
      others.push_back(o);
  Ref<GameObject> self(gameObject());
  for (GameObject* o : others) {
    Ref<GameObject> other(o);
    for (auto* c : gameObject()->GetComponents<Component>())
      if (c->isActiveAndEnabled()) c->OnParticleCollision(*o);
    if (!other || !self) continue;
    for (auto* c : o->GetComponents<Component>())
      if (c->isActiveAndEnabled()) c->OnParticleCollision(*gameObject());
  }
}

int ParticleSystem::GetCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const {
  out.clear();
  for (auto& e : events_)
    if (e.colliderObject.Get() == &other) out.push_back(e);
  return static_cast<int>(out.size());
}

}  // namespace Engine
