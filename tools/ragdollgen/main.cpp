// Writes the humanoid animation clips, the animator's state machine, the capsule test doll and the
// game dolls (Doll_<look>.json with their list pictures doll_<look>_ui.json):
//   ragdollgen <assets folder>
// Clips are authored here as poses over time and written as sampled keyframes, so they can
// be tuned by editing numbers and regenerating.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../content/DollParts.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr float kPi = 3.14159265f;

struct V3 {
  float x = 0, y = 0, z = 0;
};
// A pose: Euler degrees per bone relative to rest, and the pelvis offset.
struct Pose {
  // A bone missing from the map is at its rest rotation. Clip relies on this to leave out tracks
  // for bones that no sampled pose turns.
  std::map<std::string, V3> rot;
  V3 pelvis;
};
using PoseFn = std::function<Pose(float t)>;

// Clip and Keys walk this list and not the pose maps, so a rotation stored under a name that is
// not here is dropped without a message. The names are also those that Skeleton gives its bones.
const std::vector<std::string> kBones = {"Pelvis",     "Spine",      "Chest",      "Head",       "UpperArm_L", "LowerArm_L",
                                         "Hand_L",     "UpperArm_R", "LowerArm_R", "Hand_R",     "UpperLeg_L", "LowerLeg_L",
                                         "Foot_L",     "UpperLeg_R", "LowerLeg_R", "Foot_R"};

// Rounds to three decimals in double, so that the JSON shows short numbers: 0.3f widened directly
// would print as 0.30000001192092896, while here it becomes 300 / 1000 = 0.3.
double Round(float v) { return std::round(double(v) * 1000.0) / 1000.0; }
Json Arr(const V3& v) { return Json::array({Round(v.x), Round(v.y), Round(v.z)}); }

// Samples fn at even steps over the length, both ends included, then turns the poses into one
// track per bone. The events are (time, function name) pairs and are copied in as given.
Json Clip(const std::string& name, float length, bool loop, float keyStep, const PoseFn& fn,
          const std::vector<std::pair<float, std::string>>& events = {}) {
  Json clip;
  clip["name"] = name;
  clip["length"] = Round(length);
  clip["loop"] = loop;
  std::vector<float> times;
  // The step is adjusted so that a whole number of them fills the length: Walk has 1.0 / 0.0625 =
  // 16 steps and so 17 keys. The minimum of 1 keeps the division by n below valid when the length
  // is shorter than half a step.
  const int n = std::max(1, int(std::round(length / keyStep)));
  // Times are rounded before the poses are sampled, so each pose belongs to the time that is
  // stored: Walk's second key falls at 0.0625, is stored as 0.063 and is evaluated there.
  for (int i = 0; i <= n; ++i) times.push_back(Round(length * float(i) / float(n)));
  std::vector<Pose> poses;
  for (float t : times) poses.push_back(fn(t));
  Json tracks = Json::object();
  for (const auto& bone : kBones) {
    // The pelvis always gets a track because it also carries the position offsets. Another bone
    // gets one as soon as a single pose mentions it.
    bool used = bone == "Pelvis";
    for (const auto& p : poses) used = used || p.rot.count(bone);
    if (!used) continue;
    Json tr;
    tr["times"] = times;
    Json rots = Json::array();
    // Every track has one rotation per time, so a pose that lacks the bone contributes a zero
    // rotation and the arrays stay the same length.
    for (const auto& p : poses) rots.push_back(Arr(p.rot.count(bone) ? p.rot.at(bone) : V3{}));
    tr["rotations"] = rots;
    if (bone == "Pelvis") {
      Json pos = Json::array();
      for (const auto& p : poses) pos.push_back(Arr(p.pelvis));
      tr["positions"] = pos;
    }
    tracks[bone] = tr;
  }
  clip["tracks"] = tracks;
  // The events key is left out altogether when a clip has none.
  if (!events.empty()) {
    Json ev = Json::array();
    for (const auto& [t, f] : events) ev.push_back({{"time", Round(t)}, {"function", f}});
    clip["events"] = ev;
  }
  return clip;
}

// Key poses eased into each other (smoothstep between neighbours).
PoseFn Keys(std::vector<std::pair<float, Pose>> keys) {
  // The returned function owns its copy of the keys, so it outlives the caller's list. The list
  // must not be empty, and its times must rise strictly, since neighbouring times are subtracted
  // and divided by below.
  return [keys](float t) {
    // Outside the key range the first or last pose is held, which also guarantees that the search
    // below finds a key on either side of t.
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].first < t) ++i;
    // When t falls exactly on a key, the search stops at the segment that ends there, so u is 1
    // and the key's own pose comes out.
    const auto& [ta, a] = keys[i];
    const auto& [tb, b] = keys[i + 1];
    float u = (t - ta) / (tb - ta);
    // The easing has zero slope at both ends, so the motion comes to rest on each key. A quarter
    // of the way through a segment, u = 0.25 gives 0.0625 * 2.5 = 0.156.
    u = u * u * (3 - 2 * u);
    Pose out;
    auto mix = [u](const V3& p, const V3& q) { return V3{p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u, p.z + (q.z - p.z) * u}; };
    for (const auto& bone : kBones) {
      // A bone that only one of the two poses sets is blended from or to rest. If neither sets it,
      // it stays out of the result, so Clip can still skip its track.
      const V3 pa = a.rot.count(bone) ? a.rot.at(bone) : V3{};
      const V3 pb = b.rot.count(bone) ? b.rot.at(bone) : V3{};
      if (a.rot.count(bone) || b.rot.count(bone)) out.rot[bone] = mix(pa, pb);
    }
    out.pelvis = mix(a.pelvis, b.pelvis);
    return out;
  };
}

// Sign conventions (rest: standing, arms down, facing +Z, +X to the right):
//   torso bones: +x leans forward, +z leans left;  hanging limbs: -x swings forward;
//   left arm out: -z, right arm out: +z;  knee bend: +x;  elbow bend: -x;  toes down: +x.
Pose Idle(float t) {
  // One breath lasts 3 s, the length main gives the Idle clip, so the last key equals the first
  // and the loop has no jump. Change both numbers together.
  const float b = std::sin(2 * kPi * t / 3.0f);
  Pose p;
  p.pelvis = {0, -0.01f + 0.004f * b, 0};
  p.rot["Spine"] = {1.5f * b, 0, 0};
  p.rot["Chest"] = {1.0f * b, 0, 0};
  // The pitch is the opposite of the chest's, so the head does not nod with the breathing. The yaw
  // is one radian ahead, so at t = 0 it is already 3 * sin(1), about 2.5 degrees; poses built on
  // Idle(0) and leaving the head alone inherit that.
  p.rot["Head"] = {-1.0f * b, 3.0f * std::sin(2 * kPi * t / 3.0f + 1), 0};
  // The two arms have opposite signs because out is -z on the left and +z on the right; both swing
  // between 5.5 and 8.5 degrees from the body.
  p.rot["UpperArm_L"] = {0, 0, -7 - 1.5f * b};
  p.rot["UpperArm_R"] = {0, 0, 7 + 1.5f * b};
  p.rot["LowerArm_L"] = {-10, 0, 0};
  p.rot["LowerArm_R"] = {-10, 0, 0};
  p.rot["UpperLeg_L"] = {-3, 0, -2};
  p.rot["UpperLeg_R"] = {-3, 0, 2};
  p.rot["LowerLeg_L"] = {5, 0, 0};
  p.rot["LowerLeg_R"] = {5, 0, 0};
  p.rot["Foot_L"] = {-2, 0, 0};
  p.rot["Foot_R"] = {-2, 0, 0};
  return p;
}

// One second: two steps, at the stride the ragdoll scales with speed. The stance leg stays
// nearly straight; the swing knee bends to clear the floor; the foot pushes off behind and
// comes down heel first.
Pose Walk(float t) {
  // One turn of the phase takes 1 s, the length of the Walk clip. The right side uses the left's
  // formulas with s and c negated, which is the same as half a turn later.
  const float ph = 2 * kPi * t;
  const float s = std::sin(ph), c = std::cos(ph);
  auto swing = [](float cc) { return std::max(0.0f, cc); };
  Pose p;
  // The height runs at twice the step phase: it peaks at +0.002 when the legs pass each other (t =
  // 0 and 0.5) and drops to -0.022 when they are furthest apart (t = 0.25 and 0.75).
  p.pelvis = {0, -0.01f + 0.012f * std::cos(2 * ph), 0};
  // The pelvis yaws with the stride while spine and chest turn back against it: 5 - 4 - 3 leaves
  // the chest about 2 degrees the other way at full stride.
  p.rot["Pelvis"] = {2, 5 * s, 0};
  p.rot["Spine"] = {2, -4 * s, 0};
  p.rot["Chest"] = {1, -3 * s, 0};
  // At t = 0.25, s is 1 and the left thigh stands at -29 degrees, in front, while the right is at
  // +21, behind.
  p.rot["UpperLeg_L"] = {-4 - 25 * s, 0, 0};
  p.rot["UpperLeg_R"] = {-4 + 25 * s, 0, 0};
  // The left thigh moves forward while c is positive, and just then its knee bends, up to 53
  // degrees at t = 0. With c negative the bend stays at 3. Squaring makes the bend start and end
  // softly.
  p.rot["LowerLeg_L"] = {3 + 50 * swing(c) * swing(c), 0, 0};
  p.rot["LowerLeg_R"] = {3 + 50 * swing(-c) * swing(-c), 0, 0};
  // The first term lifts the toes while the leg swings forward. The second needs both s and c
  // negative, when the left leg is behind and still moving back (t = 0.5 to 0.75), and presses the
  // toes down by up to 12 * 0.5 = 6 degrees at t = 0.625.
  p.rot["Foot_L"] = {-10 * swing(c) + 12 * swing(-s) * swing(-c), 0, 0};
  p.rot["Foot_R"] = {-10 * swing(-c) + 12 * swing(s) * swing(c), 0, 0};
  // Each arm swings against the leg of its own side: at t = 0.25 the left leg is forward and the
  // left arm 20 degrees back.
  p.rot["UpperArm_L"] = {20 * s, 0, -6};
  p.rot["UpperArm_R"] = {-20 * s, 0, 6};
  // The elbow bends further, from 15 to 25 degrees, only in the half of the cycle when its arm is
  // in front.
  p.rot["LowerArm_L"] = {-15 - 10 * std::max(0.0f, -s), 0, 0};
  p.rot["LowerArm_R"] = {-15 - 10 * std::max(0.0f, s), 0, 0};
  return p;
}

// Flailing made of two periods, 1.2 s and 0.6 s. Both fit a whole number of times into the 1.2 s
// clip, so it loops without a jump. The constant phase shifts keep the two arms from mirroring
// each other.
Pose Falling(float t) {
  const float a = 2 * kPi * t / 1.2f, f = 2 * kPi * t / 0.6f;
  Pose p;
  p.rot["Spine"] = {-10, 0, 4 * std::sin(a)};
  p.rot["Chest"] = {-6, 5 * std::sin(a), 0};
  p.rot["Head"] = {-12, 0, 0};
  p.rot["UpperArm_L"] = {40 * std::sin(a), 0, -(70 + 25 * std::sin(f))};
  p.rot["UpperArm_R"] = {-40 * std::sin(a + 0.5f), 0, 70 + 25 * std::sin(f + 1)};
  p.rot["LowerArm_L"] = {-45 - 30 * std::sin(f), 0, 0};
  p.rot["LowerArm_R"] = {-45 - 30 * std::sin(f + 2), 0, 0};
  p.rot["UpperLeg_L"] = {-25 * std::sin(a), 0, -5};
  p.rot["UpperLeg_R"] = {25 * std::sin(a), 0, 5};
  // The sine is smaller than the offset, so the knees stay between 10 and 60 degrees and never
  // bend backwards.
  p.rot["LowerLeg_L"] = {35 + 25 * std::sin(a + 1), 0, 0};
  p.rot["LowerLeg_R"] = {35 - 25 * std::sin(a + 1), 0, 0};
  return p;
}

// The end pose of the Fall clip, in which the torso arches back and the arms spread. Main eases
// into it from Idle(0) over 0.8 s, so bones not named here return to rest.
Pose FallPose() {
  Pose p;
  p.rot["Spine"] = {-22, 0, 0};
  p.rot["Chest"] = {-14, 0, 0};
  p.rot["Head"] = {-20, 0, 0};
  p.rot["UpperArm_L"] = {-30, 0, -80};
  p.rot["UpperArm_R"] = {-30, 0, 80};
  p.rot["LowerArm_L"] = {-35, 0, 0};
  p.rot["LowerArm_R"] = {-35, 0, 0};
  p.rot["UpperLeg_L"] = {-25, 0, 0};
  p.rot["UpperLeg_R"] = {-10, 0, 0};
  p.rot["LowerLeg_L"] = {35, 0, 0};
  p.rot["LowerLeg_R"] = {20, 0, 0};
  return p;
}

Pose Shoot(float t) {
  // Half a sine wave over the first quarter second: the kick peaks at 9 degrees at t = 0.125,
  // putting the upper arm at -94, and is back at zero at 0.25, where the other branch takes over
  // without a step.
  const float recoil = t < 0.25f ? 9.0f * std::sin(kPi * t / 0.25f) : 0.0f;
  Pose p = Idle(t);
  // From here the torso, head and arm rotations of the idle pose are replaced, which leaves only
  // its leg stance and the slight bob of the pelvis.
  p.rot["Spine"] = {4, -6, 0};
  p.rot["Chest"] = {2, -8, 0};
  // The head turns back by 10 degrees against the 14 that spine and chest turn together, so the
  // face stays close to forward.
  p.rot["Head"] = {0, 10, 0};
  p.rot["UpperArm_R"] = {-85 - recoil, 0, 4};
  p.rot["LowerArm_R"] = {-4 - recoil * 0.5f, 0, 0};
  // A positive z on the left arm turns it inward, across the front of the body, towards the raised
  // right arm.
  p.rot["UpperArm_L"] = {-70, 0, 28};
  p.rot["LowerArm_L"] = {-45, 0, 0};
  return p;
}

// An overhead swing of the right arm. The helper varies only arm, elbow and torso twist; the spine
// takes half of the chest's yaw, so the twist is spread over both bones.
PoseFn Swing() {
  auto key = [](float arm, float elbow, float chest) {
    Pose p = Idle(0);
    p.rot["UpperArm_R"] = {arm, 0, 18};
    p.rot["LowerArm_R"] = {elbow, 0, 0};
    p.rot["Chest"] = {4, chest, 0};
    p.rot["Spine"] = {4, chest * 0.5f, 0};
    p.rot["UpperArm_L"] = {-30, 0, -10};
    p.rot["LowerArm_L"] = {-40, 0, 0};
    return p;
  };
  // The blow comes down between 0.35 and 0.55 s, and main places the strike event at 0.45,
  // halfway, where the arm passes -102.5 degrees. The first and last keys are the same pose so
  // that the clip can loop.
  return Keys({{0.0f, key(-140, -60, 15)}, {0.35f, key(-165, -70, 20)}, {0.55f, key(-40, -10, -22)},
               {0.75f, key(-30, -15, -18)}, {1.0f, key(-140, -60, 15)}});
}

// A punch and then a kick with the right side, starting from a guard and returning to it after
// each. Every pose is a changed copy of the guard, so limbs that do not take part keep it.
PoseFn HandAttack() {
  auto guard = [] {
    Pose p = Idle(0);
    p.rot["UpperArm_L"] = {-40, 0, -5};
    p.rot["LowerArm_L"] = {-110, 0, 0};
    p.rot["UpperArm_R"] = {-30, 0, 5};
    p.rot["LowerArm_R"] = {-110, 0, 0};
    return p;
  };
  Pose wind = guard();
  wind.rot["UpperArm_R"] = {-15, 0, 12};
  wind.rot["LowerArm_R"] = {-120, 0, 0};
  wind.rot["Chest"] = {3, 15, 0};
  Pose punch = guard();
  // The arm straightens from an elbow bend of 120 degrees to 4 while the chest turns from +15 to
  // -20, so the shoulder follows the fist.
  punch.rot["UpperArm_R"] = {-90, 0, 2};
  punch.rot["LowerArm_R"] = {-4, 0, 0};
  punch.rot["Chest"] = {5, -20, 0};
  Pose chamber = guard();
  // The knee is drawn up bent at 90 degrees first. The kick pose then raises the thigh further and
  // straightens the knee, which makes the foot snap forward.
  chamber.rot["UpperLeg_R"] = {-50, 0, 0};
  chamber.rot["LowerLeg_R"] = {90, 0, 0};
  Pose kick = guard();
  kick.rot["UpperLeg_R"] = {-80, 0, 0};
  kick.rot["LowerLeg_R"] = {5, 0, 0};
  kick.rot["Spine"] = {-10, 0, 0};
  // The punch lands at 0.35 s and the kick at 1.1 s. Main's two events for this clip use those
  // same times, so moving a key means moving its event. The guard is held over the last 0.2 s.
  return Keys({{0.0f, guard()}, {0.2f, wind}, {0.35f, punch}, {0.7f, guard()}, {0.9f, chamber}, {1.1f, kick},
               {1.4f, guard()}, {1.6f, guard()}});
}

// Builds a pose from nothing and not from Idle, so bones that are not listed are at rest and do
// not take the idle stance.
Pose P(V3 pelvisOffset, std::map<std::string, V3> rot) {
  Pose p;
  p.pelvis = pelvisOffset;
  p.rot = std::move(rot);
  return p;
}

PoseFn GetUpBack() {
  // Turning the pelvis by -90 degrees about X lays the whole body on its back, as the other bones
  // hang from it. The offset -0.88 takes the pelvis from its rest height of 1.0 down to 0.12, the
  // radius of its capsule, so that it rests on the floor.
  const Pose lying = P({0, -0.88f, 0}, {{"Pelvis", {-90, 0, 0}}, {"UpperArm_L", {0, 0, -12}}, {"UpperArm_R", {0, 0, 12}}});
  const Pose curl = P({0, -0.86f, 0}, {{"Pelvis", {-65, 0, 0}}, {"Spine", {25, 0, 0}}, {"Chest", {20, 0, 0}},
                                        {"Head", {15, 0, 0}}, {"UpperLeg_L", {-45, 0, 0}}, {"UpperLeg_R", {-45, 0, 0}},
                                        {"LowerLeg_L", {80, 0, 0}}, {"LowerLeg_R", {80, 0, 0}},
                                        {"UpperArm_L", {-45, 0, -10}}, {"UpperArm_R", {-45, 0, 10}}});
  const Pose sit = P({0, -0.84f, 0.02f}, {{"Pelvis", {-20, 0, 0}}, {"Spine", {25, 0, 0}}, {"Chest", {20, 0, 0}},
                                          {"Head", {10, 0, 0}}, {"UpperLeg_L", {-110, 0, 0}}, {"UpperLeg_R", {-110, 0, 0}},
                                          {"LowerLeg_L", {125, 0, 0}}, {"LowerLeg_R", {125, 0, 0}},
                                          {"UpperArm_L", {-75, 0, -8}}, {"UpperArm_R", {-75, 0, 8}},
                                          {"LowerArm_L", {-20, 0, 0}}, {"LowerArm_R", {-20, 0, 0}}});
  // The turns about X add up along the leg: 30 - 120 + 130 - 35 = 5 degrees, so the soles are
  // almost flat on the floor. A change to one of these angles needs a matching change in another.
  const Pose crouch = P({0, -0.55f, 0.17f}, {{"Pelvis", {30, 0, 0}}, {"Spine", {15, 0, 0}}, {"Chest", {10, 0, 0}},
                                             {"UpperLeg_L", {-120, 0, 0}}, {"UpperLeg_R", {-120, 0, 0}},
                                             {"LowerLeg_L", {130, 0, 0}}, {"LowerLeg_R", {130, 0, 0}},
                                             {"Foot_L", {-35, 0, 0}}, {"Foot_R", {-35, 0, 0}},
                                             {"UpperArm_L", {-60, 0, -8}}, {"UpperArm_R", {-60, 0, 8}},
                                             {"LowerArm_L", {-20, 0, 0}}, {"LowerArm_R", {-20, 0, 0}}});
  Pose stand = Idle(0);
  // The forward offset is the same as in the crouch, so the hips rise straight up in the last
  // segment. The clip therefore ends 0.17 ahead of where it began.
  stand.pelvis = {0, 0, 0.17f};
  return Keys({{0.0f, lying}, {0.5f, curl}, {0.9f, sit}, {1.4f, crouch}, {2.0f, stand}});
}

PoseFn GetUpFront() {
  // The same as lying on the back but turned by +90 degrees, which puts the face down.
  const Pose lying = P({0, -0.88f, 0}, {{"Pelvis", {90, 0, 0}}, {"UpperArm_L", {0, 0, -12}}, {"UpperArm_R", {0, 0, 12}}});
  const Pose push = P({0, -0.78f, 0}, {{"Pelvis", {82, 0, 0}}, {"Spine", {-8, 0, 0}}, {"Chest", {-5, 0, 0}},
                                       {"Head", {-20, 0, 0}}, {"UpperArm_L", {-75, 0, -15}}, {"UpperArm_R", {-75, 0, 15}},
                                       {"LowerArm_L", {-60, 0, 0}}, {"LowerArm_R", {-60, 0, 0}}});
  // On hands and knees. The thighs hang straight down (70 - 70 = 0) with the shins lying back at
  // 90, and the arms are upright as well: 70 + 8 + 8 - 86 = 0.
  const Pose fours = P({0, -0.5f, 0}, {{"Pelvis", {70, 0, 0}}, {"Spine", {8, 0, 0}}, {"Chest", {8, 0, 0}},
                                       {"Head", {-30, 0, 0}}, {"UpperLeg_L", {-70, 0, 0}}, {"UpperLeg_R", {-70, 0, 0}},
                                       {"LowerLeg_L", {90, 0, 0}}, {"LowerLeg_R", {90, 0, 0}},
                                       {"UpperArm_L", {-86, 0, -5}}, {"UpperArm_R", {-86, 0, 5}}});
  // Kneeling on one knee: the right thigh is nearly upright (20 - 15 = 5) with its shin lying
  // back, while the left thigh points forward at 20 - 95 = -75 and its foot stands on the floor.
  const Pose kneel = P({0, -0.42f, 0.1f}, {{"Pelvis", {20, 0, 0}}, {"Spine", {5, 0, 0}}, {"UpperLeg_L", {-95, 0, 0}},
                                           {"LowerLeg_L", {95, 0, 0}}, {"UpperLeg_R", {-15, 0, 0}},
                                           {"LowerLeg_R", {105, 0, 0}}, {"UpperArm_L", {-25, 0, -10}},
                                           {"UpperArm_R", {-25, 0, 10}}});
  Pose stand = Idle(0);
  stand.pelvis = {0, 0, 0.15f};
  // The last key time must equal the length that main passes for this clip, 2.1 s. A shorter clip
  // would stop before standing and a longer one would hold the last pose.
  return Keys({{0.0f, lying}, {0.5f, push}, {1.0f, fours}, {1.5f, kneel}, {2.1f, stand}});
}

// Builds the state machine that picks between the clips. Each state plays the clip of its own
// name, so a state added here needs a clip file that main writes under the same name.
Json Controller() {
  Json c;
  c["parameters"] = {"Walking", "Dragging", "Shoot", "Impact", "Hand_Atk"};
  c["default"] = "Idle";
  Json states = Json::array();
  for (const char* s : {"Idle", "Walk", "Falling", "Fall", "Shoot", "Impact", "Hand_Atk"})
    states.push_back({{"name", s}, {"clip", s}});
  c["states"] = states;
  Json tr = Json::array();
  auto add = [&](const char* from, const char* to, std::map<std::string, bool> when, float duration) {
    tr.push_back({{"from", from}, {"to", to}, {"when", when}, {"duration", duration}});
  };
  add("any", "Falling", {{"Dragging", true}}, 0.25f);
  add("Falling", "Idle", {{"Dragging", false}}, 0.3f);
  // The attacks can be entered from both standing and walking, so the same three transitions are
  // added for each.
  for (const char* s : {"Idle", "Walk"}) {
    add(s, "Shoot", {{"Shoot", true}}, 0.2f);
    add(s, "Impact", {{"Impact", true}}, 0.15f);
    add(s, "Hand_Atk", {{"Hand_Atk", true}}, 0.15f);
  }
  add("Idle", "Walk", {{"Walking", true}}, 0.2f);
  add("Walk", "Idle", {{"Walking", false}}, 0.25f);
  // These three parameters have the names of their states, so one loop serves them all. The way
  // out needs the state's own flag cleared, and the value of Walking then decides between Idle and
  // Walk, so the two conditions cannot hold together.
  for (const char* s : {"Shoot", "Impact", "Hand_Atk"}) {
    add(s, "Idle", {{s, false}, {"Walking", false}}, 0.25f);
    add(s, "Walk", {{s, false}, {"Walking", true}}, 0.25f);
  }
  c["transitions"] = tr;
  // The durations went in as floats, so 0.15f would print with a long tail; they are rounded in
  // one place here.
  for (auto& t : c["transitions"]) t["duration"] = Round(t["duration"].get<float>());
  return c;
}

// ---- the capsule doll ----

Json Body(float mass) { return {{"type", "RigidBody"}, {"mass", Round(mass)}, {"angularDrag", 0.3}, {"drag", 0.05}}; }
// Feet and hands swing fastest and are thin: swept, so a quick stamp does not sink in.
Json SweptBody(float mass) {
  // The mass and damping are those of Body; only the collision mode is added.
  Json b = Body(mass);
  b["collisionDetectionMode"] = "ContinuousDynamic";
  return b;
}
// Direction names the capsule's long axis, 0 for x, 1 for y and 2 for z, and height is the full
// length with the round ends, which is how CapsuleVisual reads them.
Json Capsule(V3 center, float radius, float height, int direction) {
  return {{"type", "CapsuleCollider"}, {"center", Arr(center)}, {"radius", Round(radius)}, {"height", Round(height)}, {"direction", direction}};
}
// The twist runs about X, the axis on which the clips swing limbs and bend knees and elbows, so lo
// and hi are in the clips' own degrees and signs. They have to enclose the clips: the crouch bends
// the knee to 130 under a limit of 140 and sets the foot to -35, exactly its limit.
Json Joint(const std::string& parentPath, float lo, float hi, float abduct, float twist) {
  return {{"type", "CharacterJoint"}, {"connectedBody", {{"ref", parentPath}}}, {"axis", {1, 0, 0}},
          {"swingAxis", {0, 1, 0}}, {"lowTwistLimit", lo}, {"highTwistLimit", hi}, {"swing1Limit", abduct},
          {"swing2Limit", twist}};
}
// What the eye sees of a bone: a primitive stretched over its collider.
Json Visual(const char* primitive, V3 center, V3 scale, V3 color) {
  // The colour is passed as 0 to 1 per channel, and alpha is fixed at 1. DollPreview reuses this
  // for its cubes.
  return {{"name", "Visual"}, {"layer", 8}, {"position", Arr(center)}, {"scale", Arr(scale)},
          {"components", Json::array({{{"type", "MeshFilter"}, {"primitive", primitive}},
                                      {{"type", "MeshRenderer"},
                                       {"material", {{"shader", "Voxel"}, {"colors", {{"_Color", Json::array({Round(color.x), Round(color.y), Round(color.z), 1})}}}}}}})}};
}
Json CapsuleVisual(const Json& capsule, V3 color) {
  // The capsule is shown as a stretched sphere. The thigh, radius 0.07 and height 0.44 along y,
  // becomes a scale of 0.14, 0.44, 0.14.
  const float r = capsule["radius"].get<float>(), h = capsule["height"].get<float>();
  const auto& c = capsule["center"];
  const V3 center{c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
  const int dir = capsule["direction"].get<int>();
  const V3 scale = dir == 0 ? V3{h, 2 * r, 2 * r} : dir == 1 ? V3{2 * r, h, 2 * r} : V3{2 * r, 2 * r, h};
  return Visual("Sphere", center, scale, color);
}
// Puts together one bone object from its parts. The children must be finished before the call,
// because they are copied in, which is why Skeleton builds each limb from its far end inwards.
Json Bone(const std::string& name, V3 pos, Json components, Json children = Json::array(), bool visuals = true) {
  const V3 skin{0.86f, 0.68f, 0.55f}, cloth{0.25f, 0.38f, 0.62f}, dark{0.2f, 0.2f, 0.24f};
  // The colour follows the start of the name: rfind with position 0 tests a prefix, so "Upper"
  // covers both upper arms and upper legs. Head, lower arms and lower legs fall through to skin.
  const V3 color = name.rfind("Upper", 0) == 0 || name == "Pelvis" || name == "Spine" || name == "Chest"
                       ? cloth
                       : name.rfind("Foot", 0) == 0 ? dark : skin;
  // Each collider among the components gets a matching primitive, appended after the child bones.
  // Bodies and joints match no case and add nothing.
  for (const Json& c : components) {
    if (!visuals) break;
    const std::string type = c["type"];
    if (type == "CapsuleCollider") children.push_back(CapsuleVisual(c, color));
    if (type == "SphereCollider") {
      const float d = 2 * c["radius"].get<float>();
      const auto& ce = c["center"];
      children.push_back(Visual("Sphere", {ce[0].get<float>(), ce[1].get<float>(), ce[2].get<float>()}, {d, d, d}, color));
    }
    if (type == "BoxCollider") {
      const auto& ce = c["center"];
      const auto& sz = c["size"];
      children.push_back(Visual("Cube", {ce[0].get<float>(), ce[1].get<float>(), ce[2].get<float>()},
                                {sz[0].get<float>(), sz[1].get<float>(), sz[2].get<float>()}, color));
    }
  }
  Json b = {{"name", name}, {"layer", 8}, {"position", Arr(pos)}, {"components", components}};
  // Left out when empty, so code that reads a bone has to test for the key first, as ForEachBone
  // does.
  if (!children.empty()) b["children"] = children;
  return b;
}

// How a skeleton is dressed: the capsule doll shows its colliders, the game dolls wear voxel
// parts and have a head and feet the size of those parts.
struct SkeletonStyle {
  std::string prefix;  // path from the template root to the pelvis's parent ("" or "Body/")
  // When false, bones get colliders but nothing to draw.
  bool visuals = true;
  float headRadius = 0.11f;
  V3 headCenter{0, 0.13f, 0.01f};
  float footWidth = 0.09f;
};

// Bend limits (twist about X) are the bone's own turn relative to its parent, as in the clips.
Json Skeleton(const SkeletonStyle& st) {
  // Joints refer to their parent by path, so these strings must repeat the names and nesting of
  // the bones built below, behind the prefix.
  const std::string P = st.prefix + "Pelvis", S = P + "/Spine", C = S + "/Chest";
  const bool vis = st.visuals;
  Json arm[2], leg[2];
  // Side 0 is the left, at negative x, and side 1 the right. Only positions are mirrored; both
  // sides get the same joint limits.
  for (int side = 0; side < 2; ++side) {
    const std::string sx = side == 0 ? "_L" : "_R";
    const float x = side == 0 ? -1.0f : 1.0f;
    const std::string ua = C + "/UpperArm" + sx, la = ua + "/LowerArm" + sx;
    // The hand has a collider but neither a body nor a joint, so it is part of the lower arm, and
    // the swept body is on that bone. It does not go through Bone and therefore adds its own
    // visual.
    Json hand = {{"name", "Hand" + sx}, {"layer", 8}, {"position", Arr({0, -0.27f, 0})},
                 {"components", Json::array({{{"type", "SphereCollider"}, {"radius", 0.05}, {"center", Arr({0, -0.03f, 0})}}})}};
    if (vis) hand["children"] = Json::array({Visual("Sphere", {0, -0.03f, 0}, {0.1f, 0.1f, 0.1f}, {0.86f, 0.68f, 0.55f})});
    Json lower = Bone("LowerArm" + sx, {0, -0.29f, 0},
                      Json::array({SweptBody(1.5f), Capsule({0, -0.13f, 0}, 0.045f, 0.26f, 1), Joint(ua, -140, 5, 10, 60)}),
                      Json::array({hand}), vis);
    arm[side] = Bone("UpperArm" + sx, {0.25f * x, 0.24f, 0},
                     Json::array({Body(2.5f), Capsule({0, -0.14f, 0}, 0.05f, 0.3f, 1), Joint(C, -170, 60, 86, 70)}),
                     Json::array({lower}), vis);
    const std::string ul = P + "/UpperLeg" + sx, ll = ul + "/LowerLeg" + sx;
    // The rest heights add up to the floor: pelvis 1.0 - 0.05 - 0.45 - 0.43 leaves the ankle at
    // 0.07, and the box reaches 0.07 below it. Changing one of these lengths lifts the doll or
    // sinks it.
    Json foot = Bone("Foot" + sx, {0, -0.43f, 0},
                     Json::array({SweptBody(1.0f),
                                  {{"type", "BoxCollider"}, {"center", Arr({0, -0.035f, 0.05f})}, {"size", Arr({st.footWidth, 0.07f, 0.24f})}},
                                  Joint(ll, -35, 35, 15, 15)}),
                     Json::array(), vis);
    Json lowerLeg = Bone("LowerLeg" + sx, {0, -0.45f, 0},
                         Json::array({Body(3.5f), Capsule({0, -0.21f, 0}, 0.055f, 0.42f, 1), Joint(ul, -3, 140, 5, 10)}),
                         Json::array({foot}), vis);
    leg[side] = Bone("UpperLeg" + sx, {0.1f * x, -0.05f, 0},
                     Json::array({Body(7.0f), Capsule({0, -0.22f, 0}, 0.07f, 0.44f, 1), Joint(P, -125, 30, 45, 40)}),
                     Json::array({lowerLeg}), vis);
  }
  Json head = Bone("Head", {0, 0.27f, 0},
                   Json::array({Body(5.0f),
                                {{"type", "SphereCollider"}, {"radius", Round(st.headRadius)}, {"center", Arr(st.headCenter)}},
                                Joint(C, -45, 45, 30, 60)}),
                   Json::array(), vis);
  // The torso capsules use direction 0, so they lie across the body and give it its width: 0.38
  // for the chest and 0.26 deep.
  Json chest = Bone("Chest", {0, 0.2f, 0},
                    Json::array({Body(12.0f), Capsule({0, 0.1f, 0}, 0.13f, 0.38f, 0), Joint(S, -25, 30, 15, 25)}),
                    Json::array({head, arm[0], arm[1]}), vis);
  Json spine = Bone("Spine", {0, 0.15f, 0},
                    Json::array({Body(8.0f), Capsule({0, 0.08f, 0}, 0.11f, 0.3f, 0), Joint(P, -25, 35, 20, 25)}),
                    Json::array({chest}), vis);
  // The pelvis is the only one of these bodies without a joint, as it is the root that the others
  // hang from.
  return Bone("Pelvis", {0, 1.0f, 0}, Json::array({Body(10.0f), Capsule({0, 0, 0}, 0.12f, 0.34f, 0)}),
              Json::array({spine, leg[0], leg[1]}), vis);
}

// A light body that neither falls nor turns. The capsule doll uses it as it is; GameDoll adds the
// moving and thinking components to it.
Json WalkingRoot() {
  return {{"name", "Root"},
          {"components", Json::array({{{"type", "RigidBody"}, {"mass", 1.0}, {"useGravity", false},
                                       {"constraints", "FreezeRotation"}}})}};
}

Json Doll() {
  Json doll;
  doll["name"] = "CapsuleDoll";
  doll["tag"] = "doll";
  doll["components"] = Json::array({{{"type", "Animator"}, {"controller", "HumanoidController"}},
                                     {{"type", "RagdollAnimator"}}});
  // The default style has an empty prefix, because here the pelvis sits directly under the
  // template root.
  doll["children"] = Json::array({WalkingRoot(), Skeleton({})});
  return doll;
}

// ---- the game dolls (one per look, see tools/content/DollParts.h)

// What a bone's voxel part is, how it bleeds and what the doll loses with it. Bleeding starts
// below `active` HP at `drain` HP per tick of `delay` s (each part's tick is drawn once from
// delay .. delay + 0.5 s); at `weak` HP any hit tears the part off and below half of it the part
// falls off by itself. Wounded just below `active`, a limb turns weak after about 25 s and falls
// off after about 35 s, the head (whose loss kills) after about a minute, the torso after two.
struct PartRule {
  // The bone is matched against skeleton names, and the part is looked up with DollParts::Find.
  // The break type goes into the template letter for letter, so its spelling is part of the data.
  const char* bone;
  const char* part;
  const char* breakType;
  float active, weak, drain, delay;
  bool deadIfBreak;
};
// The hands have no entry, so they get no voxel part or attachment of their own. Left and right
// limbs share one part name.
const PartRule kPartRules[] = {
    {"Pelvis", "pelvis", "None", 50, 10, 0.5f, 1.0f, false},
    {"Spine", "spine", "None", 50, 10, 0.5f, 1.0f, false},
    {"Chest", "chest", "None", 50, 10, 0.5f, 1.0f, false},
    {"Head", "head", "Head", 60, 20, 1.0f, 1.0f, true},
    {"UpperArm_L", "upperarm", "Shouder_L", 70, 30, 1.0f, 0.6f, false},
    {"UpperArm_R", "upperarm", "Shouder_R", 70, 30, 1.0f, 0.6f, false},
    {"LowerArm_L", "lowerarm", "Elbow_L", 75, 35, 1.0f, 0.5f, false},
    {"LowerArm_R", "lowerarm", "Elbow_R", 75, 35, 1.0f, 0.5f, false},
    {"UpperLeg_L", "upperleg", "Hip_L", 70, 30, 1.0f, 0.6f, false},
    {"UpperLeg_R", "upperleg", "Hip_R", 70, 30, 1.0f, 0.6f, false},
    {"LowerLeg_L", "lowerleg", "Knee_L", 75, 35, 1.0f, 0.5f, false},
    {"LowerLeg_R", "lowerleg", "Knee_R", 75, 35, 1.0f, 0.5f, false},
    {"Foot_L", "foot", "Ankle_L", 75, 35, 1.0f, 0.5f, false},
    {"Foot_R", "foot", "Ankle_R", 75, 35, 1.0f, 0.5f, false},
};

// The values are given by position, so the order of SkeletonStyle's fields matters here. GameDoll
// and DollPreview both use this style, which keeps the picture's parts where the doll's are.
const SkeletonStyle& GameStyle() {
  // The voxel head is a 0.3 cube and the shoe 0.15 wide: colliders that size keep a lying doll
  // from sinking its head or feet into the floor.
  static const SkeletonStyle st{"Body/", false, 0.13f, {0, 0.11f, 0}, 0.12f};
  return st;
}

// Calls fn(bone object, its path from the pelvis's parent, its rest position in the doll) for
// every bone object below `bone`, the bone itself first.
void ForEachBone(Json& bone, const std::string& path, V3 parentPos,
                 const std::function<void(Json&, const std::string&, V3)>& fn) {
  const auto& p = bone["position"];
  // Positions are simply added up, which is right only because no bone of the skeleton has a
  // rotation at rest.
  const V3 pos{parentPos.x + p[0].get<float>(), parentPos.y + p[1].get<float>(), parentPos.z + p[2].get<float>()};
  const std::string here = path + bone["name"].get<std::string>();
  // The callback may add keys to the bone, which can move its stored values, so the position and
  // path are copied beforehand. Children are read afterwards, so ones the callback adds are
  // visited too if they have a position: GameDoll's Attach nodes come through here and match no
  // rule.
  fn(bone, here, pos);
  if (bone.contains("children"))
    for (Json& c : bone["children"])
      if (c.contains("position")) ForEachBone(c, here + "/", pos, fn);
}

// A life-size doll walks at a brisk pace and fights at arm's length (the reaches are between
// the two dolls' walking roots).
constexpr float kWalkSpeed = 2.0f;
constexpr float kFistReach = 0.6f;
constexpr float kBladeReach = 1.2f;

// The bone object at `path` (from the pelvis's parent) below `pelvis`.
Json* FindBone(Json& pelvis, const std::string& prefix, const std::string& path) {
  // Bone objects know only their own names, so the prefix is cut off first: "Body/Pelvis/Spine"
  // becomes "Pelvis/Spine". The first name must be the pelvis itself, and each further one is
  // looked up among the children.
  Json* at = &pelvis;
  std::string rest = path.substr(prefix.size());
  const std::string first = rest.substr(0, rest.find('/'));
  if (first != (*at)["name"]) return nullptr;
  rest = rest.size() > first.size() ? rest.substr(first.size() + 1) : "";
  while (!rest.empty()) {
    const std::string name = rest.substr(0, rest.find('/'));
    rest = rest.size() > name.size() ? rest.substr(name.size() + 1) : "";
    Json* next = nullptr;
    for (Json& c : (*at)["children"])
      if (c["name"] == name) next = &c;
    if (!next) return nullptr;
    at = next;
  }
  // The pointer leads into the JSON tree and is good only until an array above it grows, so
  // AddActing uses each result before looking up the next.
  return at;
}

// Hands and feet strike; the right hand holds; a grab zone about the hips, reaching the floor
// in front, picks up what the doll walks onto. Triggers ignore the finger's rays, so they
// never stand in the way of grabbing a bone. They go after the attachment among a bone's
// children, which the neighbour search reads first.
void AddActing(Json& pelvis, const std::string& prefix, const std::string& handR, const std::string& pelvisPath,
               const std::vector<std::string>& strikers) {
  // The paths were collected in GameDoll's walk. One that leads nowhere is skipped and its trigger
  // left out.
  for (const std::string& path : strikers) {
    Json* bone = FindBone(pelvis, prefix, path);
    if (!bone) continue;
    // A foot's trigger is a little larger, sits 0.1 ahead over the toes and is the one that knocks
    // down.
    const bool foot = (*bone)["name"].get<std::string>().rfind("Foot", 0) == 0;
    const V3 center = foot ? V3{0, -0.03f, 0.1f} : V3{0, -0.03f, 0};
    (*bone)["children"].push_back(
        {{"name", "AttackTrigger"}, {"layer", "Ignore_raycast"}, {"tag", "ragdoll"},
         {"components", Json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", foot ? 0.09 : 0.08},
                                      {"center", Arr(center)}},
                                     {{"type", "RagdollAttackTrigger"}, {"knockDown", foot}}})}});
  }
  // The node's name is used again in the transEquipAttach reference below, so the two must change
  // together.
  if (Json* hand = FindBone(pelvis, prefix, handR))
    (*hand)["children"].push_back({{"name", "EquipAttach"}, {"position", Arr({0, -0.05f, 0.02f})}});
  // The hips are at height 1.0 and the sphere's centre is 0.5 below them with a radius of 0.6, so
  // it reaches 0.1 under the floor and 0.8 ahead of the body.
  if (Json* hips = FindBone(pelvis, prefix, pelvisPath))
    (*hips)["children"].push_back(
        {{"name", "GrabZone"}, {"layer", "Ignore_raycast"}, {"tag", "ragdoll"},
         {"components", Json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.6},
                                      {"center", Arr({0, -0.5f, 0.2f})}},
                                     {{"type", "RagdollEquipment"},
                                      {"colliderTrigger", {{"ref", pelvisPath + "/GrabZone"}}},
                                      {"transEquipAttach", {{"ref", handR + "/EquipAttach"}}}}})}});
}

Json GameDoll(const DollParts::Look& look) {
  // Starts from the bare skeleton, hangs a voxel part on each bone that has a rule, then adds the
  // triggers, and last wraps it in the Body node, whose components refer to bones by the paths
  // gathered on the way.
  const SkeletonStyle& st = GameStyle();
  Json pelvis = Skeleton(st);
  Json attaches = Json::array();
  std::string footL, footR;
  std::string handPath[2], pelvisPath;
  std::vector<std::string> strikers;
  ForEachBone(pelvis, st.prefix, {0, 0, 0}, [&](Json& bone, const std::string& path, V3) {
    const std::string name = bone["name"];
    bone["tag"] = "ragdoll";
    if (name == "Foot_L") footL = path;
    if (name == "Foot_R") footR = path;
    // The comparison serves as the index: 0 for the left hand, 1 for the right.
    if (name == "Hand_R" || name == "Hand_L") handPath[name == "Hand_R"] = path;
    if (name == "Pelvis") pelvisPath = path;
    if (name.rfind("Hand", 0) == 0 || name.rfind("Foot", 0) == 0) strikers.push_back(path);
    const PartRule* rule = nullptr;
    for (const PartRule& r : kPartRules)
      if (name == r.bone) rule = &r;
    // Hands leave here, since they have no rule. Their tag and paths are set above, so those lines
    // must stay before this return.
    if (!rule) return;
    // The table must name a part that Find knows, as the result is dereferenced below.
    const DollParts::Part* part = DollParts::Find(rule->part);
    const std::string attach = path + "/Attach";
    Json model = {{"name", "Model"}, {"tag", "ragdoll_voxel"}, {"layer", 8},
                  {"components", Json::array({{{"type", "VoxelObject"},
                                               {"path", "models/" + DollParts::ModelFile(look, *part)},
                                               {"objectScale", Round(DollParts::kCell)},
                                               {"pivotType", "Center"},
                                               {"createCollider", false},
                                               {"useLayerParent", true},
                                               {"destructible", true},
                                               {"destructionType", "PreCalculatedFragments"},
                                               {"material", "Voxel"},
                                               {"totalMass", 1},
                                               {"destructionGS", {{"collisionForce", 0.4}, {"timeRemoveDestroy", 10}}}}})}};
    Json bind = {{"type", "RagdollAttachBone"},
                 {"actionDragDoll", {{"ref", "Body"}}},
                 {"target", {{"ref", attach + "/Model"}}},
                 {"break_Type", rule->breakType},
                 {"hp_path", 100},
                 {"is_dead_if_break", rule->deadIfBreak},
                 {"min_active_decrease_hp", Round(rule->active)},
                 {"min_deactive_decrease_hp", Round(rule->weak)},
                 {"hp_drain_effect", Round(rule->drain)},
                 {"delay_time_drain_hp", Round(rule->delay)}};
    // The node sits at the part's centre relative to the bone, and the model below it has a centre
    // pivot, so the voxel box is centred on that point.
    Json node = {{"name", "Attach"}, {"tag", "ragdoll"}, {"layer", 8},
                 {"position", Arr({part->center.x, part->center.y, part->center.z})},
                 {"components", Json::array({bind})}, {"children", Json::array({model})}};
    // The attachment goes first: the neighbour search reads a bone's children in order.
    Json children = Json::array({node});
    if (bone.contains("children"))
      for (auto& c : bone["children"]) children.push_back(c);
    bone["children"] = children;
    attaches.push_back({{"ref", attach}});
  });
  // This has to come after the walk, which fills the paths, and before the pelvis is copied into
  // the body node below.
  AddActing(pelvis, st.prefix, handPath[1], pelvisPath, strikers);
  // The ground mask is every layer except 8, the one the doll's bones are on, so the doll does not
  // take its own limbs for ground when it gets up.
  Json drag = {{"type", "ActionDragDoll"},
               {"ragdoll", {{"ref", "Body"}}},
               {"rtBalancePoint", {{"ref", "Body/Pelvis"}}},
               {"boneLeftFoot", {{"ref", footL}}},
               {"boneRightFoot", {{"ref", footR}}},
               {"groundMaskForGetup", ~(1u << 8)},
               {"animate", true},
               {"ragdollAttachBones", attaches}};
  // Contacts on every limb reach the damage receiver beside the posture. Its own bones and
  // the finger's ray layer are left out: nothing there can hurt.
  Json damage = {{"type", "ActionRagdollDamageReciver"},
                 {"layerMaskRecive", ~((1u << 8) | (1u << 3))},
                 {"scale_ApplyDamage", 0.05},
                 {"actionDragDoll", {{"ref", "Body"}}},
                 {"clipDrop", "sounds/doll_drop.wav"},
                 {"clipHit", "sounds/doll_hit.wav"}};
  Json walkRoot = WalkingRoot();
  walkRoot["tag"] = "ragdoll";
  walkRoot["layer"] = 8;
  // The doll walks and thinks from its walking root: it is where the doll stands.
  walkRoot["components"].push_back({{"type", "RagdollMove"}, {"rig", {{"ref", "Body/Root"}}}, {"moveSpeed", kWalkSpeed}});
  walkRoot["components"].push_back({{"type", "RagdollAI"},
                                    {"radiusNoneWeapon", kFistReach},
                                    {"radiusStabbing", kBladeReach},
                                    {"radiusFirearm", 48}});
  Json body = {{"name", "Body"}, {"tag", "ragdoll"}, {"layer", 8},
               {"components", Json::array({{{"type", "Animator"}, {"controller", "HumanoidController"}},
                                           {{"type", "RagdollAnimator"},
                                            {"includeFeet", false},
                                            {"eventTarget", {{"ref", "Body"}}}},
                                           drag, damage,
                                           {{"type", "RagdollAnimTrigger"}}})},
               {"children", Json::array({walkRoot, pelvis})}};
  // The look called "green" gets the value "Gray" for color_HP, and the others get "Red".
  const bool gray = std::string(look.name) == "green";
  Json doll;
  doll["name"] = std::string("Doll_") + look.name;
  doll["tag"] = "ragdoll";
  doll["layer"] = 8;
  // Turned to face the sandbox camera, which looks along +Z.
  doll["rotation"] = Json::array({0, 180, 0});
  doll["components"] = Json::array({{{"type", "RagdollController"},
                                     {"color_HP", gray ? "Gray" : "Red"},
                                     {"hipSpring", 10000},
                                     {"actionDragDoll", {{"ref", "Body"}}}}});
  doll["children"] = Json::array({body});
  return doll;
}

// The list's picture and drag preview of a doll: its voxel parts in their rest places, each
// part merged into boxes of one colour, as plain cubes (an icon is drawn the moment its
// template is built, before any voxel mesh could be).
Json DollPreview(const DollParts::Look& look) {
  const auto palette = DollParts::Palette(look);
  Json boxes = Json::array();
  // This skeleton is built only for its rest positions; nothing of it goes into the result.
  Json pelvis = Skeleton(GameStyle());
  ForEachBone(pelvis, "", {0, 0, 0}, [&](Json& bone, const std::string&, V3 pos) {
    const std::string name = bone["name"];
    const PartRule* rule = nullptr;
    for (const PartRule& r : kPartRules)
      if (name == r.bone) rule = &r;
    if (!rule) return;
    const DollParts::Part& part = *DollParts::Find(rule->part);
    const glm::ivec3 s = part.size;
    auto at = [&](int x, int y, int z) { return part.cell(look, x, y, z); };
    auto inside = [&](int x, int y, int z) { return DollParts::Cells::Inside(s, x, y, z); };
    std::vector<char> used(size_t(s.x * s.y * s.z), 0);
    // Cells are numbered with x running fastest, then y, then z.
    auto idx = [&](int x, int y, int z) { return size_t((z * s.y + y) * s.x + x); };
    // A cell fits a box of colour c when it has that colour or is hidden inside the part.
    auto fits = [&](int x, int y, int z, int c) {
      // Hidden cells count as any colour, so a box can grow through the inside of a part, which
      // makes for fewer and larger boxes.
      return !used[idx(x, y, z)] && at(x, y, z) != 0 && (at(x, y, z) == c || inside(x, y, z));
    };
    for (int z = 0; z < s.z; ++z)
      for (int y = 0; y < s.y; ++y)
        for (int x = 0; x < s.x; ++x) {
          const int c = at(x, y, z);
          // Boxes start only at visible cells, so hidden cells that no box has swallowed are
          // simply left out.
          if (!c || used[idx(x, y, z)] || inside(x, y, z)) continue;
          // The box grows greedily: first along x, then by whole rows along y, then by whole slabs
          // along z. The order matters, since each test uses the extent already settled.
          int x1 = x, y1 = y, z1 = z;
          while (x1 + 1 < s.x && fits(x1 + 1, y, z, c)) ++x1;
          auto rowFits = [&](int yy, int zz) {
            for (int xx = x; xx <= x1; ++xx)
              if (!fits(xx, yy, zz, c)) return false;
            return true;
          };
          while (y1 + 1 < s.y && rowFits(y1 + 1, z)) ++y1;
          auto slabFits = [&](int zz) {
            for (int yy = y; yy <= y1; ++yy)
              if (!rowFits(yy, zz)) return false;
            return true;
          };
          while (z1 + 1 < s.z && slabFits(z1 + 1)) ++z1;
          // Marking the cells stops later boxes from overlapping this one, hidden cells included.
          for (int zz = z; zz <= z1; ++zz)
            for (int yy = y; yy <= y1; ++yy)
              for (int xx = x; xx <= x1; ++xx) used[idx(xx, yy, zz)] = 1;
          // The centre is the middle of the cell range measured from the middle of the part. Cells
          // 2 to 4 of a part 10 wide give (2 + 4 + 1) / 2 - 5 = -1.5 cells.
          const float k = DollParts::kCell;
          // File x right, y back to front (low y is the front, +Z), z up.
          const V3 center{pos.x + part.center.x + (float(x + x1 + 1) * 0.5f - float(s.x) * 0.5f) * k,
                          pos.y + part.center.y + (float(z + z1 + 1) * 0.5f - float(s.z) * 0.5f) * k,
                          pos.z + part.center.z - (float(y + y1 + 1) * 0.5f - float(s.y) * 0.5f) * k};
          const glm::u8vec4 col = palette[size_t(c)];
          // The extents count both end cells, hence the + 1, and y and z change places as they do
          // in the centre.
          Json cube = Visual("Cube", center, {float(x1 - x + 1) * k, float(z1 - z + 1) * k, float(y1 - y + 1) * k},
                             {float(col.r) / 255.0f, float(col.g) / 255.0f, float(col.b) / 255.0f});
          // The running number of boxes keeps the names unique across the whole figure.
          cube["name"] = name + "_" + std::to_string(boxes.size());
          cube.erase("layer");
          boxes.push_back(cube);
        }
  });
  // Turned by the same half turn as the doll itself, so that the picture shows its front.
  Json figure = {{"name", "Figure"}, {"rotation", Json::array({0, 180, 0})}, {"children", boxes}};
  return {{"name", std::string("Doll_") + look.name + "_Preview"},
          {"layer", "Ignore_raycast"},
          {"components", Json::array({{{"type", "ItemSlotDragDrop"},
                                       {"offsetY_drop", 0.1},
                                       {"targetAlpha", 0.5},
                                       {"matTransparent", "VoxelPreview"}}})},
          {"children", Json::array({figure})}};
}

bool Write(const std::filesystem::path& path, const Json& j) {
  std::ofstream out(path);
  if (!out) {
    std::fprintf(stderr, "ragdollgen: cannot write %s\n", path.string().c_str());
    return false;
  }
  out << j.dump(1) << "\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage returns 2, while a file that could not be written leads to 1 at the end.
  if (argc != 2) {
    std::fprintf(stderr, "usage: ragdollgen <assets folder>\n");
    return 2;
  }
  const std::filesystem::path assets = argv[1];
  // The error code is not looked at: if a folder cannot be made, opening the files in it fails and
  // Write reports that.
  std::error_code ec;
  std::filesystem::create_directories(assets / "animations", ec);
  std::filesystem::create_directories(assets / "templates", ec);
  const std::filesystem::path a = assets / "animations";
  // The &= evaluates its right side even when ok is already false, so one failed file does not
  // stop the rest from being written.
  bool ok = true;
  // The lengths of the looping clips belong to the periods inside their pose functions: 3 s for
  // Idle, 1 s for Walk and 1.2 s for Falling.
  ok &= Write(a / "Idle.json", Clip("Idle", 3.0f, true, 0.25f, Idle));
  ok &= Write(a / "Walk.json", Clip("Walk", 1.0f, true, 0.0625f, Walk));
  ok &= Write(a / "Falling.json", Clip("Falling", 1.2f, true, 0.1f, Falling));
  ok &= Write(a / "Fall.json", Clip("Fall", 0.8f, false, 0.1f, Keys({{0.0f, Idle(0)}, {0.8f, FallPose()}})));
  ok &= Write(a / "Shoot.json", Clip("Shoot", 1.0f, true, 0.05f, Shoot));
  // The hand that swings a blade strikes as it comes down; the blade itself cuts on contact.
  ok &= Write(a / "Impact.json", Clip("Impact", 1.0f, true, 0.05f, Swing(), {{0.45f, "SetAttackHand"}}));
  ok &= Write(a / "Hand_Atk.json",
              Clip("Hand_Atk", 1.6f, true, 0.05f, HandAttack(), {{0.35f, "SetAttackHand"}, {1.1f, "SetAttackFoot"}}));
  ok &= Write(a / "GetUp_Back.json", Clip("GetUp_Back", 2.0f, false, 0.1f, GetUpBack()));
  ok &= Write(a / "GetUp_Front.json", Clip("GetUp_Front", 2.1f, false, 0.1f, GetUpFront()));
  ok &= Write(a / "HumanoidController.json", Controller());
  ok &= Write(assets / "templates" / "capsule_doll.json", Doll());
  // Each look gives two templates: the doll under "Doll_" and its list picture under "doll_" with
  // "_ui" at the end.
  for (const DollParts::Look* look : DollParts::kLooks) {
    ok &= Write(assets / "templates" / (std::string("Doll_") + look->name + ".json"), GameDoll(*look));
    ok &= Write(assets / "templates" / (std::string("doll_") + look->name + "_ui.json"), DollPreview(*look));
  }
  // A floor for scenarios in the sandbox scene: its top matches the scene's ground.
  ok &= Write(assets / "templates" / "ragdoll_floor.json",
              Json{{"name", "RagdollFloor"}, {"layer", 6},
                   {"components", Json::array({{{"type", "BoxCollider"}, {"size", Json::array({40, 1, 40})}}})}});
  return ok ? 0 : 1;
}
