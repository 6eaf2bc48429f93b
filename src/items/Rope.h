#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {
class LineRenderer;
class PointJoint;
class RigidBody;
class TetherJoint;
}  // namespace Engine

namespace Orvik::Action {

// What one end of a rope holds: a body at a point on it (a doll bone, an item, a loose piece),
// or a fixed point of the room when `body` is null.
struct RopeAnchor {
  Engine::Ref<Engine::RigidBody> body;
  Engine::Vector3 point{0};
  bool valid = false;

  static RopeAnchor World(const Engine::Vector3& p) { return {{}, p, true}; }
  static RopeAnchor On(Engine::RigidBody* b, const Engine::Vector3& p);
  // A tap's ray hit. A movable body is held where the ray met it. The room holds it at the
  // creation plane's depth (`planePoint`, the tapped point moved there), where the dolls are:
  // right there in front of the wall behind, or on the floor, ceiling or side wall level with
  // it, rather than deep in the room where the ray happened to meet them.
  static RopeAnchor FromHit(const Engine::RaycastHit& hit, const Engine::Vector3& planePoint);
};

// A rope: a chain of short capsule links on ball joints between two anchors, drawn as a smooth
// line through them. A doll's weight is carried by a length limit straight from one end's body
// to the other end, so the chain itself never has to hold a heavy body through many light ones
// (which is what makes chains stretch and shiver). Links part when a blade touches them, when fire
// has burnt them for `burnSeconds`, or when a blast pulls harder than their break force; the
// length limit goes with the first cut.
class Rope : public Engine::Component {
  ORVIK_COMPONENT(Rope)
 public:
  float segmentLength = 0.25f;
  float radius = 0.03f;
  float segmentMass = 0.3f;
  float drag = 0.3f;
  float angularDrag = 2.0f;
  int solverIterations = 30;
  // Rope length over the anchors' distance when it is tied.
  float slack = 1.03f;
  // The length limit's share of the rope's length: a little short, so the chain never goes
  // quite taut and its links never take the load.
  float holdShare = 0.98f;
  // The links carry only themselves and each other (the length limit carries the load).
  float linkBreakForce = 2000;
  float holdBreakForce = 25000;
  float burnSeconds = 1.0f;
  // A link whose speed changed by more than this between the frame's physics and its late
  // update was thrown by a blast, and parts.
  float blastSpeedChange = 4.0f;
  // A hanging rope reaches down to this height above what lies under it, within min..max.
  float hangClearance = 1.4f;
  float hangMin = 1.0f;
  float hangMax = 6.0f;
  std::string templateHook;
  float width = 0.06f;
  Engine::Color color{0.62f, 0.46f, 0.28f, 1};
  Engine::AudioClipRef clipTie;
  Engine::AudioClipRef clipSnap;

  bool tied = false;
  int cuts = 0;
  float length = 0;
  // Where the two ends were tied (world).
  Engine::Vector3 endA{0}, endB{0};

  static void DeclareFields(auto& f) {
    using R = Rope;
    f("segmentLength", &R::segmentLength)("radius", &R::radius)("segmentMass", &R::segmentMass)("drag", &R::drag)(
        "angularDrag", &R::angularDrag)("solverIterations", &R::solverIterations)("slack", &R::slack)("holdShare", &R::holdShare)(
        "linkBreakForce", &R::linkBreakForce)("holdBreakForce", &R::holdBreakForce)("burnSeconds", &R::burnSeconds)(
        "blastSpeedChange", &R::blastSpeedChange)(
        "hangClearance", &R::hangClearance)("hangMin", &R::hangMin)("hangMax", &R::hangMax)(
        "templateHook", &R::templateHook)("width", &R::width)("color", &R::color)("clipTie", &R::clipTie)(
        "clipSnap", &R::clipSnap)("tied", &R::tied)("cuts", &R::cuts)("length", &R::length)("endA", &R::endA)("endB", &R::endB);
  }

  // The first tap of a tied rope; Tie with one anchor then uses it.
  void SetFirstAnchor(const RopeAnchor& a) { first_ = a; }
  const RopeAnchor& FirstAnchor() const { return first_; }
  bool Tie(const RopeAnchor& second) { return Tie(first_, second); }
  // Builds the chain between the two anchors; false (and nothing built) for a bad pair.
  bool Tie(const RopeAnchor& a, const RopeAnchor& b);
  // A rope hanging with a hook at its lower end from `top`, or, tapped on the room, from the
  // ceiling above it.
  bool Hang(const RopeAnchor& top);

  // Parts link `link` (0 holds the first link to anchor A, i joins links i-1 and i, the last
  // holds the last link to anchor B). Out of range or already parted: nothing.
  void Cut(int link);
  // The link between segment `segment` and its neighbour nearer `worldPoint`.
  void CutNear(int segment, const Engine::Vector3& worldPoint);
  // What the far end's length limit holds from now on: `body` at `point`, `extra` metres beyond
  // the rope's own length (a hook's catch below the rope's end). Nothing once the rope is cut.
  void HoldEndAt(Engine::RigidBody* body, const Engine::Vector3& point, float extra);
  // Fire on a segment: it parts once it has burnt for `burnSeconds`.
  void Burn(int segment);

  // A doll hanging by one of its bones hangs limp: standing muscles would fight the rope.
  // Nothing for other bodies.
  static void LetDollHang(Engine::RigidBody* body);

  int SegmentCount() const { return static_cast<int>(segments_.size()); }
  Engine::RigidBody* Segment(int i) const;
  Engine::GameObject* Hook() const { return hook_.Get(); }
  bool Intact() const { return tied && cuts == 0; }
  // The rope's line: anchor A, every joint, anchor B, as far as each piece reaches (one list
  // per unbroken piece).
  std::vector<std::vector<Engine::Vector3>> Pieces() const;
  // How far each remaining end joint's two sides have drifted apart (metres), the largest.
  float JointGap() const;

  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct End {
    Engine::Ref<Engine::RigidBody> body;
    bool onBody = false;
  };
  bool Build(const RopeAnchor& a, const RopeAnchor& b, float len, Engine::RigidBody* hookBody);
  void LinkParted();
  void DropHold();
  void MakeHold(const RopeAnchor& a, const RopeAnchor& b, float maxDistance);
  void Draw();
  void CheckBlast();
  void PlayClip(const Engine::AudioClipRef& clip);
  Engine::LineRenderer* Line(size_t i);

  RopeAnchor first_;
  RopeAnchor tiedA_;
  End ends_[2];
  std::vector<Engine::Ref<Engine::GameObject>> segments_;
  std::vector<Engine::Ref<Engine::PointJoint>> links_;
  std::vector<float> burnt_;
  std::vector<Engine::Vector3> lastVelocity_;
  Engine::Ref<Engine::TetherJoint> hold_;
  Engine::Ref<Engine::GameObject> hook_;
  std::vector<Engine::Ref<Engine::LineRenderer>> lines_;
  float segLen_ = 0.25f;
};

}  // namespace Orvik::Action
