// Clips, the state machine and its events, on the real clip files and on small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ragdoll/AnimationClip.h"
#include "engine/ragdoll/AnimationEventReceiver.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/AnimatorController.h"

namespace RagdollTests {

using namespace Engine;

namespace {

// Keeps the names of animation events in the order they arrive. Tests add it to the Animator's own
// object, where the events are delivered.
class EventLog : public Component, public AnimationEventReceiver {
 public:
  std::vector<std::string> calls;
  void OnAnimationEvent(const std::string& function) override { calls.push_back(function); }
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { World::Get().Reset(); }
  void TearDown() override { World::Get().Reset(); }
  // Sets no controller, so a test that does not call SetController runs on the Animator's default
  // one, which starts in Idle and knows parameters such as Walking, Shoot and Dragging.
  static Animator* Make() {
    GameObject* o = GameObject::Create("Doll");
    auto* a = o->AddComponent<Animator>();
    a->SetDriven(true);  // the test moves time itself
    return a;
  }
  // Size of the bone's rotation in degrees, whatever its axis. Two poses with the same bend can
  // therefore still differ.
  static float Bend(const Animator* a, HumanBone b) {
    return glm::degrees(glm::angle(a->pose().rotations[size_t(b)]));
  }
};

}  // namespace

TEST_F(AnimatorTest, EveryPackagedClipLoads) {
  for (const char* name : {"Idle", "Walk", "Falling", "Fall", "Shoot", "Impact", "Hand_Atk", "GetUp_Back", "GetUp_Front"}) {
    auto clip = AnimationClip::Load(name);
    // Asserts instead of expecting, because the clip is read through right after.
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name, name);
    EXPECT_GT(clip->length, 0.5f);
  }
  auto back = AnimationClip::Load("GetUp_Back");
  HumanPose lying, standing;
  back->Sample(0, lying);
  // The clip does not loop, so sampling at its full length gives the last pose and does not wrap
  // round to the first.
  back->Sample(back->length, standing);
  EXPECT_LT(lying.pelvisOffset.y, -0.8f) << "starts on the ground";
  EXPECT_NEAR(standing.pelvisOffset.y, 0.0f, 0.02f) << "ends standing";
  EXPECT_FALSE(back->loop);
}

TEST_F(AnimatorTest, ClipSamplingInterpolatesWrapsAndHolds) {
  std::string error;
  // The knee bends to 90 degrees at 1 s and back by 2 s, while the pelvis sinks by 1 over the
  // whole clip. The two tracks have different key times, so each must be searched on its own.
  auto clip = AnimationClip::Parse(R"({"length": 2, "loop": true, "tracks": {
      "LowerLeg_L": {"times": [0, 1, 2], "rotations": [[0,0,0], [90,0,0], [0,0,0]]},
      "Pelvis": {"times": [0, 2], "rotations": [[0,0,0],[0,0,0]], "positions": [[0,0,0], [0,-1,0]]}}})",
                                   "t.json", error);
  ASSERT_NE(clip, nullptr) << error;
  HumanPose p;
  // Halfway between the knee's first two keys gives 45 degrees. For the pelvis the same moment is
  // a quarter of the way, hence -0.25.
  clip->Sample(0.5f, p);
  EXPECT_NEAR(glm::degrees(glm::angle(p.rotations[size_t(HumanBone::LowerLeg_L)])), 45, 0.5f);
  EXPECT_NEAR(p.pelvisOffset.y, -0.25f, 1e-4f);
  // 2.5 - 2 = 0.5, so the knee must show the same 45 degrees as before.
  clip->Sample(2.5f, p);  // loops
  EXPECT_NEAR(glm::degrees(glm::angle(p.rotations[size_t(HumanBone::LowerLeg_L)])), 45, 0.5f);
  clip->loop = false;
  clip->Sample(7, p);  // holds the end
  EXPECT_NEAR(p.pelvisOffset.y, -1.0f, 1e-4f);
}

TEST_F(AnimatorTest, BrokenClipsAndControllersSayWhy) {
  // A text that must be refused and a piece of the error it must give. The piece is searched for
  // within the message, so the wording around it may change without breaking the test.
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text is meant to break a single rule, so that the message checked belongs to that rule
  // and not to an earlier one.
  const Case clips[] = {
      {"[1]", "not a JSON object"},
      {R"({"length": -1})", "\"length\" must be a positive number"},
      {R"({"tracks": {"Tail": {"times": [0], "rotations": [[0,0,0]]}}})", "track \"Tail\": no such bone"},
      {R"({"tracks": {"Head": {"times": [1, 0], "rotations": [[0,0,0],[0,0,0]]}}})", "\"times\" must be increasing"},
      {R"({"tracks": {"Head": {"times": [0, 1], "rotations": [[0,0,0]]}}})", "\"rotations\" needs one [x, y, z] per time"},
      {R"({"tracks": {"Head": {"times": [0], "positions": [[0,0,0]]}}})", "only the pelvis track may have positions"},
      {R"({"events": [{"time": 1}]})", "each event needs \"time\" and \"function\""},
      {R"({"transforms": [1]})", "\"transforms\" must be an object of child paths"},
      {R"({"transforms": {"Disc": {"times": [0], "rotations": [[0,0]]}}})",
       "transform \"Disc\": \"rotations\" needs one [x, y, z] per time"},
  };
  for (const Case& c : clips) {
    std::string error;
    EXPECT_EQ(AnimationClip::Parse(c.text, "c.json", error), nullptr) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The first entries break the base machine and the later ones a layer. Layers in the messages
  // count from 1, since the base machine is layer 0, and a fault inside a layer is reported with
  // the layer's number and name in front.
  const Case controllers[] = {
      {R"({"states": []})", "needs a non-empty \"states\" array"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state \"A\" is named twice"},
      {R"({"states": [{"name": "A"}], "default": "B"})", "\"default\" names no state"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})", "names an unknown state"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "when": {"Nope": true}}]})",
       "must map declared parameters"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "needs conditions or an exit time"},
      {R"({"states": [{"name": "A"}], "layers": {}})", "\"layers\" must be an array"},
      {R"({"states": [{"name": "A"}], "layers": [{"mask": ["Head"], "states": [{"name": "B"}]}]})", "layer 1 needs a \"name\""},
      {R"({"states": [{"name": "A"}], "layers": [{"name": "L", "states": [{"name": "B"}]}]})",
       "layer 1 \"L\": needs a \"mask\" array of bone names"},
      {R"({"states": [{"name": "A"}], "layers": [{"name": "L", "mask": ["Tail"], "states": [{"name": "B"}]}]})",
       "layer 1 \"L\": mask: no bone \"Tail\""},
      {R"({"states": [{"name": "A"}], "layers": [{"name": "L", "mask": ["Head"], "weight": "full", "states": [{"name": "B"}]}]})",
       "\"weight\" must be a number from 0 to 1"},
      {R"({"states": [{"name": "A"}], "layers": [{"name": "L", "mask": ["Head"], "states": [{"name": "B"}]},
                                                 {"name": "L", "mask": ["Head"], "states": [{"name": "B"}]}]})",
       "layer 2 \"L\": layer names must be unique"},
      // A layer's transitions name its own states, not the base's.
      {R"({"states": [{"name": "A"}], "layers": [{"name": "L", "mask": ["Head"], "states": [{"name": "B"}],
           "transitions": [{"from": "B", "to": "A", "exitTime": 1}]}]})",
       "layer 1 \"L\": transition 0 names an unknown state"},
      {R"({"states": [{"name": "A"}], "layers": [{"name": "L", "mask": ["Head"], "states": []}]})",
       "layer 1 \"L\": needs a non-empty \"states\" array"},
  };
  for (const Case& c : controllers) {
    std::string error;
    EXPECT_EQ(AnimatorController::Parse(c.text, "m.json", error), nullptr) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The capture has to exist before the load, because Load hands back no error text: a missing
  // file shows as a null clip and a line in the log.
  LogCapture log;
  EXPECT_EQ(AnimationClip::Load("NoSuchClip"), nullptr);
  EXPECT_TRUE(log.ContainsSubstring("animations/NoSuchClip.json: no such asset"));
}

TEST_F(AnimatorTest, ParametersDriveTransitionsAndCrossFadesBlend) {
  Animator* a = Make();
  // Nothing is set yet, so the default state stays.
  a->Advance(0.02f);
  EXPECT_EQ(a->currentState(), "Idle");
  a->SetBool("Walking", true);
  a->Advance(0.02f);
  // The target becomes the current state as soon as the fade begins, not when it ends. That is why
  // the name and inTransition are checked together.
  EXPECT_EQ(a->currentState(), "Walk");
  EXPECT_TRUE(a->inTransition());
  // 0.4 s, long enough for the fade into Walk to end.
  for (int i = 0; i < 20; ++i) a->Advance(0.02f);
  EXPECT_FALSE(a->inTransition());
  a->SetBool("Walking", false);
  a->SetBool("Shoot", true);
  a->Advance(0.02f);
  EXPECT_EQ(a->currentState(), "Shoot");
  // "any" transition: dragging flails from any state, even in the middle of a fade.
  EXPECT_TRUE(a->inTransition());
  // Shoot has only just begun to fade in, so this change reaches the Animator in the middle of a
  // fade.
  a->SetBool("Shoot", false);
  a->SetBool("Dragging", true);
  a->Advance(0.02f);
  EXPECT_EQ(a->currentState(), "Falling");
  // A running fade is not cut short by the state's own transitions; they wait for it.
  a->SetBool("Dragging", false);
  a->Advance(0.02f);
  EXPECT_EQ(a->currentState(), "Falling");
  // With the step above this makes 0.28 s, enough for the fade into Falling to finish and for the
  // waiting transition to Idle to be taken.
  for (int i = 0; i < 13; ++i) a->Advance(0.02f);
  EXPECT_EQ(a->currentState(), "Idle");

  // A cross-fade lands halfway between the two poses at half time (eased: exactly at 1/2).
  a->Play("Idle");
  a->SetBool("Shoot", true);  // or the state would leave again once the fade is over
  // Read before the fade starts, as the bend to blend from.
  const float from = Bend(a, HumanBone::UpperArm_R);
  a->CrossFade("Shoot", 0.4f);
  // 10 steps of 0.02 s are half of the 0.4 s fade.
  for (int i = 0; i < 10; ++i) a->Advance(0.02f);
  HumanPose shoot;
  // The new state's clock starts with the fade, so after 0.2 s of fading its clip stands at 0.2 s
  // as well.
  AnimationClip::Load("Shoot")->Sample(0.2f, shoot);
  const float to = glm::degrees(glm::angle(shoot.rotations[size_t(HumanBone::UpperArm_R)]));
  // The mean of two angles equals the angle of the blended rotation only when both turn about the
  // same axis, and Idle's own time moves on too, so the tolerance is wide.
  EXPECT_NEAR(Bend(a, HumanBone::UpperArm_R), (from + to) / 2, 6.0f);
  // Brings the total to 0.5 s, past the end of the fade.
  for (int i = 0; i < 15; ++i) a->Advance(0.02f);
  EXPECT_FALSE(a->inTransition());

  // Play starts from the beginning, or where asked.
  a->Play("Walk", 0, 0.5f);
  // The third argument of Play is a share of the clip's length, not seconds.
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f);
  a->Play("Walk");
  EXPECT_NEAR(a->stateTime(), 0.0f, 1e-6f);

  LogCapture log;
  // Three bad requests: an unknown state, an unknown parameter and a layer that is not there. Each
  // is logged, and the Animator stays in Walk.
  a->Play("Dance");
  a->SetBool("Jump", true);
  a->CrossFade("Idle", 0.1f, 2);
  EXPECT_TRUE(log.ContainsSubstring("no state 'Dance'"));
  EXPECT_TRUE(log.ContainsSubstring("no parameter 'Jump'"));
  EXPECT_TRUE(log.ContainsSubstring("CrossFade on layer 2: the controller has layers 0 to 0"));
  EXPECT_EQ(a->currentState(), "Walk");
}

// An arm layer over a walking base: the base shows through until the layer's state has a clip,
// the layer fades in and out on its parameter, owns only its masked bones, scales by its
// weight, and fires its own clip's events.
TEST_F(AnimatorTest, OverrideLayersBlendOverTheBaseOnTheirMask) {
  std::string error;
  // The state "Empty" has no clip, which is how the layer shows nothing of its own. Walk is the
  // base's default and leaves for Idle while Walking is false.
  auto data = AnimatorController::Parse(R"({"parameters": ["Walking", "Aim"], "default": "Walk",
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}],
      "transitions": [{"from": "Walk", "to": "Idle", "when": {"Walking": false}, "duration": 0.2}],
      "layers": [{"name": "RightArm", "mask": ["UpperArm_R", "LowerArm_R", "Hand_R"], "default": "Empty",
                  "states": [{"name": "Empty"}, {"name": "Aim", "clip": "Shoot"}, {"name": "Punch", "clip": "Hand_Atk"}],
                  "transitions": [{"from": "Empty", "to": "Aim", "when": {"Aim": true}, "duration": 0.2},
                                  {"from": "Aim", "to": "Empty", "when": {"Aim": false}, "duration": 0.2}]}]})",
                                        "layers.json", error);
  ASSERT_NE(data, nullptr) << error;
  EXPECT_EQ(data->layerCount(), 2);
  EXPECT_EQ(data->FindLayer("RightArm"), 1);
  // A name that is a bone but not a layer is not found, and the answer is -1.
  EXPECT_EQ(data->FindLayer("Head"), -1);
  Animator* a = Make();
  auto* events = a->gameObject()->AddComponent<EventLog>();
  a->SetController(data);
  // Set before the first Advance, or the base would leave Walk at once.
  a->SetBool("Walking", true);
  // Samples a clip directly, without an Animator, to get the rotation a bone should have at time
  // t.
  auto clip = [](const char* name, float t, HumanBone b) {
    HumanPose p;
    AnimationClip::Load(name)->Sample(t, p);
    return p.rotations[size_t(b)];
  };
  // Degrees between the shown rotation of a bone and another.
  auto off = [&](HumanBone b, const Quaternion& q) {
    // The inverse of one rotation times the other is the turn between them, so equal rotations
    // give 0 degrees.
    return glm::degrees(glm::angle(glm::inverse(q) * a->pose().rotations[size_t(b)]));
  };
  constexpr HumanBone arm = HumanBone::UpperArm_R, other = HumanBone::UpperArm_L, leg = HumanBone::UpperLeg_L;
  for (int i = 0; i < 10; ++i) a->Advance(0.02f);
  EXPECT_EQ(a->currentState(1), "Empty");
  EXPECT_LT(off(arm, clip("Walk", a->stateTime(), arm)), 0.05f) << "an empty layer lets the base through";

  a->SetBool("Aim", true);
  for (int i = 0; i < 5; ++i) a->Advance(0.02f);  // halfway into the 0.2 s fade
  EXPECT_EQ(a->currentState(1), "Aim");
  EXPECT_TRUE(a->inTransition(1));
  EXPECT_FALSE(a->inTransition(0));
  {
    // Each clip is sampled at its own layer's time, because the layers' clocks run apart: Walk has
    // been playing longer than Aim.
    const Quaternion base = clip("Walk", a->stateTime(), arm), layer = clip("Shoot", a->stateTime(1), arm);
    const float apart = glm::degrees(glm::angle(glm::inverse(base) * layer));
    // If the two rotations were nearly equal, the halfway check would pass without any blending.
    // At 20 degrees apart the arm must be 10 from the base, give or take 1.
    ASSERT_GT(apart, 20.0f) << "the fixture needs the two clips to differ on the arm";
    // Eased fade in at half time: halfway.
    EXPECT_NEAR(off(arm, base), apart / 2, 0.05f * apart);
  }
  // 15 steps since Aim was set, 0.3 s, so the 0.2 s fade is over.
  for (int i = 0; i < 10; ++i) a->Advance(0.02f);
  EXPECT_FALSE(a->inTransition(1));
  EXPECT_LT(off(arm, clip("Shoot", a->stateTime(1), arm)), 0.05f) << "the layer owns its bones";
  EXPECT_LT(off(other, clip("Walk", a->stateTime(), other)), 0.05f) << "and only those";
  EXPECT_LT(off(leg, clip("Walk", a->stateTime(), leg)), 0.05f);
  {
    HumanPose walk;
    AnimationClip::Load("Walk")->Sample(a->stateTime(), walk);
    EXPECT_NEAR(a->pose().pelvisOffset.y, walk.pelvisOffset.y, 1e-5f) << "an unmasked pelvis keeps the base's offset";
  }

  a->SetLayerWeight(1, 0.5f);
  EXPECT_FLOAT_EQ(a->layerWeight(1), 0.5f);
  // Builds a pose with the new weight. The state times are read after this step, so the expected
  // rotations belong to the same moment as the pose.
  a->Advance(0.02f);
  {
    const Quaternion base = clip("Walk", a->stateTime(), arm), layer = clip("Shoot", a->stateTime(1), arm);
    // The fade is complete, so the weight alone decides: 0.5 puts the arm halfway between Walk and
    // Shoot.
    EXPECT_NEAR(off(arm, base), glm::degrees(glm::angle(glm::inverse(base) * layer)) / 2, 0.5f);
  }
  a->SetLayerWeight(1, 1);

  // The base's own transitions go on under the layer.
  a->SetBool("Walking", false);
  // Only the base's parameter changed, so layer 0 moves to Idle while layer 1 stays in Aim.
  a->Advance(0.02f);
  EXPECT_EQ(a->currentState(0), "Idle");
  EXPECT_EQ(a->currentState(1), "Aim");

  a->SetBool("Aim", false);
  // 0.24 s, longer than the 0.2 s fade out. The base's own fade to Idle began a step earlier and
  // is over too, so the arm can be compared with Idle alone.
  for (int i = 0; i < 12; ++i) a->Advance(0.02f);
  EXPECT_EQ(a->currentState(1), "Empty");
  EXPECT_LT(off(arm, clip("Idle", a->stateTime(), arm)), 0.05f) << "faded out";

  // The punch's strike event comes from the layer, at 0.35 s into its clip.
  a->Play("Punch", 1);
  // Drops what arrived before, so the list holds just the punch's events. The loop then stops soon
  // after 0.35 s, well before the clip's next event at about 1.1 s.
  events->calls.clear();
  while (a->stateTime(1) < 0.4f) a->Advance(0.02f);
  EXPECT_EQ(events->calls, std::vector<std::string>{"SetAttackHand"});
  // Direct plays on the layer, and a layer or state that is not there.
  a->Play("Punch", 1, 0.5f);
  EXPECT_NEAR(a->normalizedTime(1), 0.5f, 1e-5f);
  // Checked without an Advance in between, so Play itself must refresh the pose.
  EXPECT_LT(off(arm, clip("Hand_Atk", a->stateTime(1), arm)), 0.05f) << "at once, without a fade";
  LogCapture log;
  // Punch exists on layer 1 alone and Walk on layer 0 alone: states are looked up on the layer
  // asked for, and a name from another layer does not count. The failed calls leave both layers'
  // states as they were.
  a->Play("Punch", 0);
  a->CrossFade("Walk", 0.2f, 1);
  a->Play("Walk", 3);
  EXPECT_TRUE(log.ContainsSubstring("no state 'Punch'"));
  EXPECT_TRUE(log.ContainsSubstring("no state 'Walk' on layer 1"));
  EXPECT_TRUE(log.ContainsSubstring("Play on layer 3: the controller has layers 0 to 1"));
  EXPECT_EQ(a->currentState(0), "Idle");
  EXPECT_EQ(a->currentState(1), "Punch");
}

TEST_F(AnimatorTest, AttackEventsFireAtTheStrikeMoments) {
  Animator* a = Make();
  auto* events = a->gameObject()->AddComponent<EventLog>();
  a->SetBool("Hand_Atk", true);
  std::vector<std::pair<float, std::string>> seen;
  float t = 0;
  for (int i = 0; i < 160; ++i) {  // 3.2 s: two passes of the loop
    // The count before the step marks which calls are new, so that they can be stamped with the
    // time at the end of that step.
    const size_t before = events->calls.size();
    a->Advance(0.02f);
    t += 0.02f;
    for (size_t k = before; k < events->calls.size(); ++k) seen.emplace_back(t, events->calls[k]);
  }
  // Two events in each of two passes. The size is asserted because the lines below index into the
  // list.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].second, "SetAttackHand");
  // An event is seen at the end of the step that passes it, up to 0.02 s late, so the tolerance is
  // a little over one step. The event at 0.35 s shows up at about 0.36.
  EXPECT_NEAR(seen[0].first, 0.35f, 0.025f);
  EXPECT_EQ(seen[1].second, "SetAttackFoot");
  EXPECT_NEAR(seen[1].first, 1.1f, 0.025f);
  EXPECT_EQ(seen[2].second, "SetAttackHand");
  // The same event one pass later: 1.95 - 0.35 = 1.6 s is the length of the loop.
  EXPECT_NEAR(seen[2].first, 1.95f, 0.025f);
}

// A machine's states move its children: a looping spin keyed in thirds turns all the way round
// from the part's own rest rotation, a press head goes down and comes back; a state that does
// not key a part leaves it where it was, a cross-fade eases between the two, and a path that
// names no child is reported once and skipped.
TEST_F(AnimatorTest, TransformTracksMoveTheAnimatorsChildren) {
  std::string error;
  // Keys 120 degrees apart leave no doubt about the direction, since each step is under half a
  // turn. Keys at 0 and 360 alone would be the same rotation, and the disc would stand still.
  auto spin = AnimationClip::Parse(R"({"length": 0.3, "loop": true, "transforms": {
      "Disc": {"times": [0, 0.1, 0.2, 0.3], "rotations": [[0,0,0], [0,0,120], [0,0,240], [0,0,360]]},
      "Frame/Head": {"times": [0, 0.15, 0.3], "positions": [[0,0,0], [0,-1,0], [0,0,0]]},
      "Nowhere": {"times": [0], "positions": [[0,0,0]]}}})", "spin.json", error);
  ASSERT_NE(spin, nullptr) << error;
  // A single key holds its value for the whole state, here 0.5 above the part's rest position.
  auto up = AnimationClip::Parse(R"({"transforms": {"Frame/Head": {"times": [0], "positions": [[0,0.5,0]]}}})",
                                 "up.json", error);
  ASSERT_NE(up, nullptr) << error;
  // Built in code instead of parsed. No default is named, so the first state, "deactive", is the
  // one that starts.
  auto states = std::make_shared<AnimatorController>();
  states->states.resize(2);
  states->states[0].name = "deactive";
  states->states[0].clip = up;
  states->states[1].name = "active";
  states->states[1].clip = spin;

  GameObject* machine = GameObject::Create("Machine");
  GameObject* disc = GameObject::Create("Disc", machine);
  // A rest rotation about another axis than the spin shows whether the track is added to the rest
  // or replaces it.
  const Quaternion tilted = Euler(30, 0, 0);
  disc->transform().SetLocalRotation(tilted);
  // Track paths join child names with a slash from the Animator's object down, so "Frame/Head"
  // finds this one.
  GameObject* head = GameObject::Create("Head", GameObject::Create("Frame", machine));
  head->transform().SetLocalPosition(Vector3(0, 2, 0));
  auto* a = machine->AddComponent<Animator>();
  a->SetDriven(true);
  // Opened before the controller is set, so that a report about the missing child is caught
  // whenever it comes.
  LogCapture log;
  a->SetController(states);
  // Rest height 2 plus the key's 0.5, already in place before any Advance.
  EXPECT_NEAR(head->transform().localPosition().y, 2.5f, 1e-5f) << "the default state keys the head up";

  a->Play("active");
  // The new clip's first key is 0, so the head is back at its rest height of 2. Offsets count from
  // the rest position, not from the 2.5 where the last state left it.
  EXPECT_NEAR(head->transform().localPosition().y, 2.0f, 1e-5f);
  // Takes the rest rotation off from the left, which leaves the turn the track added.
  auto discTurn = [&] { return glm::inverse(tilted) * disc->transform().localRotation(); };
  // Degrees turned about z, 0..360.
  auto turned = [&] {
    const Quaternion q = discTurn();
    // A quaternion and its negative are the same rotation but give angles 360 degrees apart.
    // Adding 720 and taking the remainder maps both to one value from 0 to 360.
    return std::fmod(glm::degrees(2 * std::atan2(q.z, q.w)) + 720.0f, 360.0f);
  };
  // Midway between the keys at 120 and 240 degrees, and right on the head's lowest key, 2 - 1 = 1.
  a->Advance(0.15f);
  EXPECT_NEAR(turned(), 180, 0.5f) << "half way round, from its own rest";
  EXPECT_GT(std::abs(glm::axis(discTurn()).z), 0.99f);
  EXPECT_NEAR(head->transform().localPosition().y, 1.0f, 1e-5f) << "pressed down";
  // Now at 0.25 s: halfway from 240 to 360 degrees is 300. The head is two thirds of the way from
  // -1 back to 0, so it stands at 2 - 1/3.
  a->Advance(0.1f);
  EXPECT_NEAR(turned(), 300, 0.5f) << "kept turning the same way";
  EXPECT_NEAR(head->transform().localPosition().y, 1.0f + 2.0f / 3.0f, 1e-4f) << "coming back up";
  // The clip has been applied several times by now, yet the missing child is logged once.
  EXPECT_EQ(log.Count("Animator on 'Machine': no child 'Nowhere' to move"), 1);

  const Quaternion stopped = disc->transform().localRotation();
  a->CrossFade("deactive", 0.2f);
  // Half of the 0.2 s fade, so the head is midway between about 1.667 and 2.5, near 2.083.
  a->Advance(0.1f);
  EXPECT_NEAR(head->transform().localPosition().y, (1.0f + 2.0f / 3.0f + 2.5f) / 2, 1e-3f) << "half way up";
  a->Advance(0.2f);
  EXPECT_NEAR(head->transform().localPosition().y, 2.5f, 1e-5f);
  // "deactive" has no track for the disc, so the disc must neither spin on nor return to its rest.
  // The limit is in radians, a little under 2 degrees.
  EXPECT_LT(glm::angle(glm::inverse(stopped) * disc->transform().localRotation()), 0.03f)
      << "the switched-off state leaves the disc where it stopped";
  EXPECT_EQ(log.Count("Animator on 'Machine': no child 'Nowhere' to move"), 1);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPose) {
  GameObject* o = GameObject::Create("Doll");
  auto* a = o->AddComponent<Animator>();  // advancing by itself
  // The controller is given by name here, and SetDriven is not called, so World's Step moves the
  // animation. The step that follows runs before Play, to let the Animator start up.
  a->controller = "HumanoidController";
  World::Get().Step(0.02f);
  a->Play("Walk");
  World::Get().Step(0.1f);
  const float t = a->stateTime();
  EXPECT_GT(t, 0.05f);
  a->SetEnabled(false);
  World::Get().Step(0.1f);
  // Compared for equality, not nearness: a disabled Animator must not move at all during the step.
  EXPECT_FLOAT_EQ(a->stateTime(), t);
  a->SetEnabled(true);
  World::Get().Step(0.1f);
  // Enabling goes on from the held time. A restart from zero would reach no more than about the
  // same t after this step of equal length.
  EXPECT_GT(a->stateTime(), t);
}

}  // namespace RagdollTests
