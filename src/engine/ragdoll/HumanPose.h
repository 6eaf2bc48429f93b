#pragma once
#include <array>

#include "engine/core/Math.h"
#include "engine/ragdoll/HumanBones.h"

namespace Engine {

// One pose of the humanoid skeleton: each bone's rotation relative to its parent (identity
// is the standing rest pose of the template) and the pelvis offset from its rest place, in
// the walking root's frame.
struct HumanPose {
  Vector3 pelvisOffset{0};
  std::array<Quaternion, HumanBones::Count> rotations;

  HumanPose() { rotations.fill(Quaternion(1, 0, 0, 0)); }
  // a towards b by t (0..1).
  static HumanPose Blend(const HumanPose& a, const HumanPose& b, float t) {
    HumanPose out;
    out.pelvisOffset = a.pelvisOffset + (b.pelvisOffset - a.pelvisOffset) * t;
    for (size_t i = 0; i < out.rotations.size(); ++i) out.rotations[i] = Slerp(a.rotations[i], b.rotations[i], t);
    return out;
  }
};

}  // namespace Engine
