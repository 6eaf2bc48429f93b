#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ragdoll/HumanBones.h"

namespace Engine {

// One pose of the humanoid skeleton: each bone's rotation relative to its parent (identity
// is the standing rest pose of the template) and the pelvis offset from its rest place, in
// the walking root's frame.
struct HumanPose {
  // A child object of the animator moved by a clip's "transforms" track, relative to the
  // child's rest place and rotation.
  struct Part {
    std::string path;  // below the animator's object, "Head" or "Frame/Disc"
    bool hasRotation = false, hasPosition = false;
    Quaternion rotation{1, 0, 0, 0};
    Vector3 position{0};
  };

  Vector3 pelvisOffset{0};
  std::array<Quaternion, HumanBones::Count> rotations;
  std::vector<Part> parts;  // empty for a humanoid clip

  HumanPose() { rotations.fill(Quaternion(1, 0, 0, 0)); }
  // a towards b by t (0..1).
  static HumanPose Blend(const HumanPose& a, const HumanPose& b, float t) {
    HumanPose out;
    out.pelvisOffset = a.pelvisOffset + (b.pelvisOffset - a.pelvisOffset) * t;
    for (size_t i = 0; i < out.rotations.size(); ++i) out.rotations[i] = Slerp(a.rotations[i], b.rotations[i], t);
    if (!a.parts.empty() || !b.parts.empty()) BlendParts(a, b, t, out);
    return out;
  }

 private:
  // A part only one side moves keeps that side's place: the other leaves it where it is.
  static void BlendParts(const HumanPose& a, const HumanPose& b, float t, HumanPose& out) {
    out.parts = a.parts;
    for (const Part& pb : b.parts) {
      Part* pa = nullptr;
      for (Part& p : out.parts)
        if (p.path == pb.path) pa = &p;
      if (!pa) {
        out.parts.push_back(pb);
        continue;
      }
      if (pb.hasRotation) pa->rotation = pa->hasRotation ? Slerp(pa->rotation, pb.rotation, t) : pb.rotation;
      if (pb.hasPosition) pa->position = pa->hasPosition ? pa->position + (pb.position - pa->position) * t : pb.position;
      pa->hasRotation |= pb.hasRotation;
      pa->hasPosition |= pb.hasPosition;
    }
  }
};

}  // namespace Engine
