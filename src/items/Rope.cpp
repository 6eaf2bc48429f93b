#include "items/Rope.h"

#include <algorithm>
#include <cmath>

#include "audio/GameAudio.h"
#include "common/LayerGame.h"
#include "common/TagGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PointJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TetherJoint.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "engine/render/LineRenderer.h"
#include "items/RopeHook.h"
#include "items/RopeSegment.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Action {

using Engine::GameObject;
using Engine::Vector3;
using Orvik::Utils::LayerGame;

ORVIK_REGISTER_COMPONENT(Rope)

namespace {

constexpr int kMinSegments = 2;
constexpr int kMaxSegments = 48;
// Points drawn between two joints; enough for a bend to read as a curve.
constexpr int kSmoothSteps = 3;
// A pull on the rope's length limit above this (newtons) means the rope carries its end.
constexpr float kCarryingForce = 40.0f;

bool Movable(const Engine::RigidBody* b) { return b && !b->isKinematic(); }

Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

RopeAnchor RopeAnchor::On(Engine::RigidBody* b, const Vector3& p) { return {Engine::Ref<Engine::RigidBody>(b), p, true}; }

RopeAnchor RopeAnchor::FromHit(const Engine::RaycastHit& hit, const Vector3& planePoint) {
  if (!hit.collider) return {};
  if (Movable(hit.rigidbody)) return On(hit.rigidbody, hit.point);
  const Vector3 n = Engine::Normalized(hit.normal);
  // A wall that faces the camera holds the rope right in front of it, where the finger was.
  if (glm::dot(n, n) < 0.5f || std::abs(n.z) > 0.7f) return World(planePoint);
  // Floor, ceiling and side walls: the point of that surface level with the tap at the
  // creation plane's depth, reached from the open side.
  Engine::RaycastHit onPlane;
  const uint32_t mask = (1u << LayerGame::Floor) | (1u << LayerGame::Wall_Ceil);
  if (Engine::Physics::Raycast(planePoint + n * 20.0f, -n, &onPlane, 40.0f, mask) && onPlane.collider == hit.collider)
    return World(onPlane.point);
  return World(hit.point);
}

void Rope::LetDollHang(Engine::RigidBody* body) {
  if (!body || body->gameObject()->layer() != LayerGame::Ragdoll_path) return;
  auto* handle = body->gameObject()->GetComponent<DraggerDoll>();
  ActionDragDoll* doll = handle ? handle->Parent.Get() : nullptr;
  Engine::RagdollAnimator* animator = doll ? doll->ragdoll.Get() : nullptr;
  if (animator && !animator->isFreeFall()) animator->SetFreeFall(true);
}

Engine::RigidBody* Rope::Segment(int i) const {
  if (i < 0 || i >= SegmentCount()) return nullptr;
  GameObject* o = segments_[static_cast<size_t>(i)].Get();
  return o ? o->GetComponent<Engine::RigidBody>() : nullptr;
}

bool Rope::Tie(const RopeAnchor& a, const RopeAnchor& b) {
  if (tied || !a.valid || !b.valid) return false;
  if (a.body && a.body.Get() == b.body.Get()) {
    Engine::Log::Warning("Rope: both ends on one body");
    return false;
  }
  const float d = glm::length(b.point - a.point);
  if (!(d > segmentLength * kMinSegments * 0.5f)) {
    Engine::Log::Warning("Rope: the two ends are too close");
    return false;
  }
  return Build(a, b, d * std::max(1.0f, slack), nullptr);
}

bool Rope::Hang(const RopeAnchor& tapped) {
  if (tied || !tapped.valid) return false;
  RopeAnchor top = tapped;
  // Tapped on the room, it hangs from the ceiling above the tap (the camera seldom sees the
  // ceiling itself, so the tap is mostly on the wall behind).
  if (!top.body) {
    Engine::RaycastHit ceiling;
    if (Engine::Physics::Raycast(top.point + Vector3(0, 0.01f, 0), Vector3(0, 1, 0), &ceiling, 30.0f,
                                 1u << LayerGame::Wall_Ceil) &&
        ceiling.normal.y < -0.7f)
      top = RopeAnchor::World(ceiling.point);
  }
  // Down to whatever lies below the top, leaving room for a doll to hang clear of it.
  float room = hangMax + hangClearance;
  Engine::RaycastHit below;
  const uint32_t mask = (1u << LayerGame::Floor) | (1u << LayerGame::Wall_Ceil) | (1u << LayerGame::Item_destructible);
  if (Engine::Physics::Raycast(top.point + Vector3(0, -0.05f, 0), Vector3(0, -1, 0), &below, 50.0f, mask))
    room = below.distance;
  const float len = std::clamp(room - hangClearance, hangMin, hangMax);
  const Vector3 end = top.point + Vector3(0, -len, 0);
  GameObject* hook = templateHook.empty() ? nullptr : Engine::Templates::Instantiate(templateHook, gameObject());
  if (!hook) {
    Engine::Log::Warningf("Rope: no hook template '{}'", templateHook);
    return false;
  }
  hook->transform().SetPosition(end);
  hook->transform().SetRotation(glm::identity<Engine::Quaternion>());
  auto* hookBody = hook->GetComponent<Engine::RigidBody>();
  if (!hookBody) {
    Engine::World::Destroy(hook);
    Engine::Log::Warningf("Rope: hook template '{}' has no RigidBody", templateHook);
    return false;
  }
  hook_ = hook;
  return Build(top, RopeAnchor::On(hookBody, end), len, hookBody);
}

bool Rope::Build(const RopeAnchor& a, const RopeAnchor& b, float len, Engine::RigidBody* hookBody) {
  const Vector3 span = b.point - a.point;
  const float d = glm::length(span);
  const Vector3 dir = d > 1e-4f ? span / d : Vector3(0, -1, 0);
  const int n = std::clamp(static_cast<int>(std::ceil(len / std::max(segmentLength, 0.02f))), kMinSegments, kMaxSegments);
  segLen_ = len / static_cast<float>(n);
  length = len;
  endA = a.point;
  endB = b.point;
  // Slack is laid out as a shallow sag, so the rope starts near its resting shape.
  const float sag = std::sqrt(std::max(0.0f, len * len - d * d)) * 0.5f;
  auto along = [&](float t) { return a.point + span * t + Vector3(0, -sag * 4 * t * (1 - t), 0); };
  const Engine::Quaternion noTurn = glm::identity<Engine::Quaternion>();

  segments_.clear();
  links_.assign(static_cast<size_t>(n + 1), {});
  burnt_.assign(static_cast<size_t>(n), 0.0f);
  lastVelocity_.assign(static_cast<size_t>(n), Vector3(0));
  std::vector<Engine::RigidBody*> bodies;
  for (int i = 0; i < n; ++i) {
    const Vector3 p0 = along(float(i) / n), p1 = along(float(i + 1) / n);
    GameObject* s = GameObject::Create("Link" + std::to_string(i), gameObject());
    s->SetTag(Orvik::Utils::TagGame::None_collision);
    s->SetLayer(LayerGame::Item);
    s->transform().SetPosition((p0 + p1) * 0.5f);
    const Vector3 axis = glm::length(p1 - p0) > 1e-5f ? glm::normalize(p1 - p0) : dir;
    s->transform().SetRotation(Engine::FromToRotation(Engine::Vec3::up, axis) * noTurn);
    auto* c = s->AddComponent<Engine::CapsuleCollider>();
    c->SetDirection(1);
    c->SetRadius(radius);
    c->SetHeight(segLen_ + radius);
    auto* body = s->AddComponent<Engine::RigidBody>();
    body->SetMass(segmentMass);
    body->SetDrag(drag);
    body->SetAngularDrag(angularDrag);
    auto* seg = s->AddComponent<RopeSegment>();
    seg->rope = Engine::Ref<Rope>(this);
    seg->index = i;
    segments_.emplace_back(s);
    bodies.push_back(body);
  }
  auto link = [&](GameObject* on, const Vector3& localAnchor, Engine::RigidBody* to) {
    auto* j = on->AddComponent<Engine::PointJoint>();
    j->solverIterations = solverIterations;
    j->SetAnchor(localAnchor);
    j->SetConnectedBody(to);
    j->SetBreakForce(linkBreakForce);
    return Engine::Ref<Engine::PointJoint>(j);
  };
  const Vector3 down(0, -segLen_ * 0.5f, 0), up(0, segLen_ * 0.5f, 0);
  // Each link's lower end (toward A) sits exactly on the previous link's upper end, so the
  // joints start closed.
  links_[0] = link(segments_[0].Get(), down, a.body.Get());
  auto fixAt = [](Engine::PointJoint* j, const Vector3& worldPoint) {
    j->SetAutoConfigureConnectedAnchor(false);
    j->SetConnectedAnchor(worldPoint);
  };
  if (!a.body) fixAt(links_[0].Get(), a.point);
  for (int i = 1; i < n; ++i) links_[size_t(i)] = link(segments_[size_t(i)].Get(), down, bodies[size_t(i - 1)]);
  links_[size_t(n)] = link(segments_[size_t(n - 1)].Get(), up, b.body.Get());
  if (!b.body) fixAt(links_[size_t(n)].Get(), b.point);

  ends_[0] = {a.body, static_cast<bool>(a.body)};
  ends_[1] = {b.body, static_cast<bool>(b.body)};
  // The rope and what it is tied to pass through each other: links resting on a doll's limb
  // would otherwise nudge it for ever.
  for (Engine::RigidBody* s : bodies) {
    for (const End& e : ends_)
      if (e.body) s->IgnoreCollision(*e.body.Get(), true);
    if (hookBody) s->IgnoreCollision(*hookBody, true);
  }
  if (hookBody)
    if (auto* h = hookBody->gameObject()->GetComponent<RopeHook>()) {
      h->rope = Engine::Ref<Rope>(this);
      for (Engine::RigidBody* s : bodies) h->ignore.emplace_back(s);
    }

  tiedA_ = a;
  MakeHold(a, b, len * holdShare);
  tied = true;
  PlayClip(clipTie);
  Draw();
  return true;
}

void Rope::MakeHold(const RopeAnchor& a, const RopeAnchor& b, float maxDistance) {
  DropHold();
  // On the end that moves; two fixed ends need no limit.
  const RopeAnchor* own = Movable(a.body.Get()) ? &a : Movable(b.body.Get()) ? &b : nullptr;
  if (!own) return;
  const RopeAnchor& other = own == &a ? b : a;
  Engine::RigidBody* body = own->body.Get();
  auto* hold = body->gameObject()->AddComponent<Engine::TetherJoint>();
  hold->maxDistance = maxDistance;
  hold->solverIterations = solverIterations;
  hold->SetAnchor(body->transform().InverseTransformPoint(own->point));
  hold->SetConnectedBody(other.body.Get());
  hold->SetAutoConfigureConnectedAnchor(false);
  hold->SetConnectedAnchor(other.body ? other.body->transform().InverseTransformPoint(other.point) : other.point);
  hold->SetBreakForce(holdBreakForce);
  hold_ = Engine::Ref<Engine::TetherJoint>(hold);
}

void Rope::DropHold() {
  if (Engine::TetherJoint* h = hold_.Get()) {
    h->SetEnabled(false);
    Engine::World::Destroy(h);
  }
  hold_.Reset();
}

void Rope::HoldEndAt(Engine::RigidBody* body, const Vector3& point, float extra) {
  if (!Intact() || !body) return;
  MakeHold(tiedA_, RopeAnchor::On(body, point), length * holdShare + std::max(0.0f, extra));
}

void Rope::Cut(int link) {
  if (link < 0 || link >= static_cast<int>(links_.size())) return;
  Engine::PointJoint* j = links_[size_t(link)].Get();
  if (!j) return;
  j->SetEnabled(false);
  Engine::World::Destroy(j);
  links_[size_t(link)].Reset();
  LinkParted();
}

void Rope::CutNear(int segment, const Vector3& worldPoint) {
  GameObject* s = segment >= 0 && segment < SegmentCount() ? segments_[size_t(segment)].Get() : nullptr;
  if (!s) return;
  const float along = s->transform().InverseTransformPoint(worldPoint).y;
  const int first = along < 0 ? segment : segment + 1;
  // A blade between two links parts that joint; one already parted there, the link's other end.
  if (links_[size_t(first)]) Cut(first);
  else Cut(first == segment ? segment + 1 : segment);
}

void Rope::Burn(int segment) {
  if (segment < 0 || segment >= SegmentCount()) return;
  float& t = burnt_[size_t(segment)];
  const double now = Engine::Time::time();
  // The first flame lights it; it parts once it has been burning long enough.
  if (t <= 0) {
    t = static_cast<float>(now) + burnSeconds;
    return;
  }
  if (now >= t) {
    Cut(segment);
    Cut(segment + 1);
  }
}

void Rope::LinkParted() {
  ++cuts;
  DropHold();
  PlayClip(clipSnap);
}

void Rope::FixedUpdate() {
  if (!tied) return;
  // A joint that broke, or whose body went, leaves its link loose; the end links must not be
  // left pinned to the spot where a vanished body was.
  for (size_t i = 0; i < links_.size(); ++i) {
    Engine::PointJoint* j = links_[i].Get();
    if (!j) continue;
    bool gone = j->broken();
    if (i == 0 && ends_[0].onBody && !ends_[0].body) gone = true;
    if (i + 1 == links_.size() && ends_[1].onBody && !ends_[1].body) gone = true;
    if (i > 0 && i + 1 < links_.size() && !j->connectedBody()) gone = true;
    if (gone) Cut(static_cast<int>(i));
  }
  if (Engine::TetherJoint* h = hold_.Get(); h && h->broken()) Cut(static_cast<int>(links_.size() / 2));
  if (const Engine::TetherJoint* h = hold_.Get(); h && h->currentForce() > kCarryingForce) {
    LetDollHang(h->ownBody());
    LetDollHang(h->connectedBody());
  }
}

void Rope::Update() {
  // The frame's physics steps are done; what changes a link's speed from here to LateUpdate is
  // a push from outside the simulation.
  for (int i = 0; i < SegmentCount(); ++i)
    if (Engine::RigidBody* b = Segment(i)) lastVelocity_[size_t(i)] = b->velocity();
}

void Rope::CheckBlast() {
  // Since Update nothing but a blast (which throws bodies by setting their speed at once)
  // changes a link's speed.
  for (int i = 0; i < SegmentCount(); ++i) {
    Engine::RigidBody* b = Segment(i);
    if (!b) continue;
    const bool struck = glm::length(b->velocity() - lastVelocity_[size_t(i)]) > blastSpeedChange;
    if (struck) Cut(i + (i + 1 < SegmentCount() ? 1 : 0));
  }
}

void Rope::LateUpdate() {
  if (tied) CheckBlast();
  Draw();
}

void Rope::OnDestroy() {
  for (auto& l : links_)
    if (l) l->SetEnabled(false);
  // The limit lives on the tied body, which stays.
  DropHold();
}

std::vector<std::vector<Vector3>> Rope::Pieces() const {
  std::vector<std::vector<Vector3>> pieces;
  std::vector<Vector3> cur;
  const int n = SegmentCount();
  for (int i = 0; i < n; ++i) {
    GameObject* s = segments_[size_t(i)].Get();
    if (!s) {
      if (cur.size() > 1) pieces.push_back(cur);
      cur.clear();
      continue;
    }
    const Vector3 lo = s->transform().TransformPoint(Vector3(0, -segLen_ * 0.5f, 0));
    const Vector3 hi = s->transform().TransformPoint(Vector3(0, segLen_ * 0.5f, 0));
    if (i > 0 && !links_[size_t(i)]) {
      if (cur.size() > 1) pieces.push_back(cur);
      cur.clear();
    }
    if (cur.empty()) {
      // The first point is where the rope is tied, when it still is.
      if (i == 0 && links_[0]) cur.push_back(links_[0]->WorldConnectedAnchor());
      else cur.push_back(lo);
    } else {
      cur.back() = (cur.back() + lo) * 0.5f;
    }
    cur.push_back(hi);
  }
  if (!cur.empty() && n > 0 && links_[size_t(n)]) cur.back() = links_[size_t(n)]->WorldConnectedAnchor();
  if (cur.size() > 1) pieces.push_back(cur);
  return pieces;
}

float Rope::JointGap() const {
  float gap = 0;
  for (const auto& l : links_)
    if (const Engine::PointJoint* j = l.Get()) gap = std::max(gap, glm::length(j->WorldAnchor() - j->WorldConnectedAnchor()));
  return gap;
}

Engine::LineRenderer* Rope::Line(size_t i) {
  while (lines_.size() <= i) {
    GameObject* o = GameObject::Create("Line" + std::to_string(lines_.size()), gameObject());
    o->SetLayer(LayerGame::Ignore_raycast);
    auto* lr = o->AddComponent<Engine::LineRenderer>();
    lr->useWorldSpace = true;
    lr->startWidth = lr->endWidth = width;
    lr->startColor = lr->endColor = color;
    lines_.emplace_back(lr);
  }
  return lines_[i].Get();
}

void Rope::Draw() {
  if (!tied) return;
  const auto pieces = Pieces();
  for (size_t k = 0; k < pieces.size(); ++k) {
    Engine::LineRenderer* lr = Line(k);
    if (!lr) continue;
    const auto& p = pieces[k];
    std::vector<Vector3> smooth;
    smooth.reserve(p.size() * kSmoothSteps + 1);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      const Vector3& p0 = p[i == 0 ? 0 : i - 1];
      const Vector3& p3 = p[std::min(i + 2, p.size() - 1)];
      for (int s = 0; s < kSmoothSteps; ++s) smooth.push_back(CatmullRom(p0, p[i], p[i + 1], p3, float(s) / kSmoothSteps));
    }
    smooth.push_back(p.back());
    lr->SetPositions(smooth);
    lr->gameObject()->SetActive(true);
  }
  for (size_t k = pieces.size(); k < lines_.size(); ++k)
    if (auto* lr = lines_[k].Get()) lr->gameObject()->SetActive(false);
}

void Rope::PlayClip(const Engine::AudioClipRef& clip) {
  if (!clip) return;
  if (auto* audio = Orvik::GameAudio::Get()) {
    const std::string channel = std::to_string(gameObject()->instanceId()) + "_rope";
    audio->PlaySFX(channel, clip, 0.8f, false, false);
    audio->ReleaseChannel(channel);
  }
}

}  // namespace Orvik::Action
