#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ragdoll/HumanPose.h"

namespace Engine {

// Keyframed humanoid motion, authored as JSON under assets/animations/:
//   { "name": "Idle", "length": 2.4, "loop": true,
//     "tracks": { "Spine": { "times": [0, 1.2], "rotations": [[2, 0, 0], [0, 0, 0]] },
//                 "Pelvis": { "times": [...], "rotations": [...], "positions": [[0, -0.02, 0], ...] } },
//     "events": [ { "time": 0.3, "function": "SetAttackHand" } ] }
// Rotations are Euler degrees (Z, then X, then Y) relative to the bone's rest pose; positions
// (pelvis only) are offsets from the pelvis rest place. Keys are interpolated linearly.
// A clip may also move the animator's own child objects (a machine's saw disc or press head):
//   "transforms": { "Disc": { "times": [0, 0.1, 0.2, 0.3], "rotations": [[0, 0, 0], [0, 0, 120], ...] },
//                   "Frame/Head": { "times": [...], "positions": [[0, -0.4, 0], ...] } }
// keyed by the child's path below the animator's object: rotations (Euler degrees) turn the
// child from its rest rotation, positions offset it from its rest place. A spin is keyed in
// steps under 180 degrees, since keys are blended the short way round.
class AnimationClip {
 public:
  struct Event {
    float time = 0;
    std::string function;
  };

  std::string name;
  float length = 1.0f;
  bool loop = false;
  std::vector<Event> events;  // sorted by time

  // Pose at `time` seconds (wrapped for looping clips, held at the ends otherwise).
  void Sample(float time, HumanPose& out) const;
  // Parses a clip; on failure returns null and says why in `error`.
  static std::shared_ptr<AnimationClip> Parse(const std::string& text, const std::string& file, std::string& error);
  // Loads "animations/<name>.json" once and keeps it; null (with the message logged) when
  // the file is missing or broken.
  static std::shared_ptr<const AnimationClip> Load(const std::string& name);
  static void ClearCache();

 private:
  struct Track {
    int bone = -1;
    std::vector<float> times;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> positions;
  };
  struct PartTrack {
    std::string path;
    std::vector<float> times;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> positions;
  };
  std::vector<Track> tracks_;
  std::vector<PartTrack> parts_;
};

}  // namespace Engine
