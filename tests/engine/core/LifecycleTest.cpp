/*
 * Pins down the order in which the world delivers component hooks, and how objects are activated,
 * destroyed, reparented and searched. Recorder components write their hooks to one shared journal;
 * a test steps the world by a frame and compares what Take returns with an exact list. World,
 * journal and clock are global, so SetUp resets the world, empties the journal and fixes the
 * physics step before each test. Order matters in these lists: a hook that comes early, late or
 * twice fails the comparison.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/Recorder.h"

using Engine::GameObject;
using Engine::World;
using TestSupport::Journal;
using TestSupport::Recorder;
using Events = std::vector<std::string>;

namespace {

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Journal().clear();
    // Frame depends on this value: its 0.02 s step has to equal one fixed step.
    Engine::Time::fixedDeltaTime = 0.02f;
  }
  void TearDown() override { World::Get().Reset(); }
  // One frame of 0.02 s game time: exactly one fixed step.
  static void Frame() { World::Get().Step(0.02f); }
  // Returns the journal and empties it, so each call sees just the hooks since the previous one.
  // Tests also call it to throw away setup hooks.
  static Events Take() {
    Events e = Journal();
    Journal().clear();
    return e;
  }
};

struct ActivationCase {
  const char* name;
  std::function<void()> build;   // creates objects and recorders
  Events afterBuild;             // hooks delivered while building
  Events firstFrame;             // hooks delivered by the first frame
};

// Each case builds its scene, then checks the hooks delivered during the build apart from those of
// the first frame. Awake and OnEnable belong to the build; Start waits for the frame.
TEST_F(LifecycleTest, ActivationTable) {
  const std::vector<ActivationCase> cases = {
      {"active root",
       [] { GameObject::Create("a")->AddComponent<Recorder>("a"); },
       {"a:Awake", "a:OnEnable"},
       {"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}},
      {"inactive root wakes nothing",
       [] {
         auto* o = GameObject::Create("a");
         o->SetActive(false);
         o->AddComponent<Recorder>("a");
       },
       {},
       {}},
      {"activation wakes the parent's components before the children's",
       [] {
         auto* p = GameObject::Create("p");
         p->SetActive(false);
         auto* c = GameObject::Create("c", p);
         // The child's component is added before the parent's, so the expected order can come only
         // from the hierarchy and not from the order of adding.
         c->AddComponent<Recorder>("c");
         p->AddComponent<Recorder>("p");
         p->SetActive(true);
       },
       {"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"},
       {"p:Start", "c:Start", "p:FixedUpdate", "c:FixedUpdate", "p:Update", "c:Update", "p:LateUpdate",
        "c:LateUpdate"}},
      {"disabled component wakes but never starts",
       [] {
         auto* o = GameObject::Create("a");
         auto* r = o->AddComponent<Recorder>("a");
         // The component has already woken and been enabled by now, so disabling it adds an
         // OnDisable, and the frame then passes it over.
         r->SetEnabled(false);
       },
       {"a:Awake", "a:OnEnable", "a:OnDisable"},
       {}},
      {"inactive child of an active parent stays asleep",
       [] {
         auto* p = GameObject::Create("p");
         auto* c = GameObject::Create("c", p);
         c->SetActive(false);
         c->AddComponent<Recorder>("c");
       },
       {},
       {}},
      {"batch delays waking until it closes",
       [] {
         World::Get().BeginBatch();
         auto* o = GameObject::Create("a");
         o->AddComponent<Recorder>("a");
         // A marker in the journal: the hooks of "a" must come after it although "a" was added
         // before it.
         Journal().push_back("batch open");
         o->AddComponent<Recorder>("b");
         World::Get().EndBatch();
       },
       {"batch open", "a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"},
       {"a:Start", "b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update", "a:LateUpdate",
        "b:LateUpdate"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case built, since SetUp runs once for the whole table.
    World::Get().Reset();
    Journal().clear();
    c.build();
    EXPECT_EQ(Take(), c.afterBuild);
    Frame();
    EXPECT_EQ(Take(), c.firstFrame);
  }
}

TEST_F(LifecycleTest, DeactivateAndReactivateDoNotRepeatAwakeOrStart) {
  auto* o = GameObject::Create("a");
  // With false, the recorder leaves its FixedUpdate, Update and LateUpdate out of the journal,
  // which keeps the expected lists to the hooks that matter.
  o->AddComponent<Recorder>("a", false);
  Frame();
  Take();
  // Both changes happen between frames and still each deliver a hook at once; they do not cancel
  // out.
  o->SetActive(false);
  o->SetActive(true);
  Frame();
  EXPECT_EQ(Take(), (Events{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
  auto* spawner = GameObject::Create("s")->AddComponent<Recorder>("s", false);
  bool spawned = false;
  // The callback runs in every Update, so the flag limits it to a single spawn.
  spawner->onUpdate = [&] {
    if (spawned) return;
    spawned = true;
    GameObject::Create("n")->AddComponent<Recorder>("n");
  };
  Frame();
  // Not started yet, so the new one gets no LateUpdate in the frame that made it.
  EXPECT_EQ(Take(), (Events{"s:Awake", "s:OnEnable", "s:Start", "n:Awake", "n:OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (Events{"n:Start", "n:FixedUpdate", "n:Update", "n:LateUpdate"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent);
  parent->AddComponent<Recorder>("p", false);
  auto* cr = child->AddComponent<Recorder>("c", false);
  Frame();
  Take();
  // Ref turns false once its target is gone, so it can be tested after the frame, when the raw
  // pointers must no longer be used.
  Engine::Ref<GameObject> parentRef(parent);
  Engine::Ref<Recorder> childRef(cr);
  World::Destroy(parent);
  EXPECT_TRUE(parentRef) << "still there until the frame ends";
  EXPECT_TRUE(parent->isPendingDestroy());
  EXPECT_TRUE(Take().empty());
  Frame();
  // The whole subtree is disabled before any of it is destroyed, parent first in both passes.
  EXPECT_EQ(Take(), (Events{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(World::Get().objectCount(), 0u);
}

// Objects destroyed in one frame leave the tree together at its end: each gets its hooks
// once, in the order destroyed, and the siblings that stay keep their order.
TEST_F(LifecycleTest, ManyDestroyedInOneFrameGetTheirHooksOnceAndSiblingsKeepOrder) {
  // Destroying "d" takes d1 and d2 with it. If d1 was destroyed first, its two hooks come first
  // and it is absent from those of "d"; if it is named after "d", the second request adds nothing.
  struct Case {
    const char* name;
    std::vector<const char*> destroy;  // in this order, all in one frame
    Events hooks;
    const char* left;                  // children of "box" afterwards
  };
  const Case cases[] = {
      {"siblings",
       {"b", "d"},
       {"b:OnDisable", "b:OnDestroy", "d:OnDisable", "d1:OnDisable", "d2:OnDisable", "d:OnDestroy", "d1:OnDestroy",
        "d2:OnDestroy"},
       "ace"},
      {"child before its parent",
       {"d1", "d"},
       {"d1:OnDisable", "d1:OnDestroy", "d:OnDisable", "d2:OnDisable", "d:OnDestroy", "d2:OnDestroy"},
       "abce"},
      {"parent before its child",
       {"d", "d1"},
       {"d:OnDisable", "d1:OnDisable", "d2:OnDisable", "d:OnDestroy", "d1:OnDestroy", "d2:OnDestroy"},
       "abce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    auto* box = GameObject::Create("box");
    for (const char* n : {"a", "b", "c", "d", "e"}) GameObject::Create(n, box)->AddComponent<Recorder>(n, false);
    for (const char* n : {"d1", "d2"}) GameObject::Create(n, box->Find("d"))->AddComponent<Recorder>(n, false);
    Frame();
    Take();
    std::vector<GameObject*> doomed;
    // A second character marks a grandchild: "d1" is looked up as "d/d1", while "b" is a direct
    // child of the box. The pointers are gathered before anything is destroyed, so no lookup
    // depends on a half-removed tree.
    for (const char* n : c.destroy) doomed.push_back(n[1] ? box->Find(std::string("d/") + n) : box->Find(n));
    for (GameObject* o : doomed) World::Destroy(o);
    Frame();
    EXPECT_EQ(Take(), c.hooks);
    std::string left;
    for (const auto& ch : box->children()) left += ch->name();
    EXPECT_EQ(left, c.left);
    // The box itself plus its remaining children. "d" is destroyed in each case, so no
    // grandchildren are left to count.
    EXPECT_EQ(World::Get().objectCount(), 1 + left.size());
  }
}

TEST_F(LifecycleTest, DelayedDestructionWaitsInGameTime) {
  Engine::Time::timeScale = 1.5f;
  auto* o = GameObject::Create("a");
  Engine::Ref<GameObject> ref(o);
  World::Destroy(o, 0.3f);  // 0.3 game s = 0.2 real s at 1.5
  // Each step is 0.02 * 1.5 = 0.03 game seconds, so nine steps reach 0.27 and the tenth reaches
  // the delay of 0.3.
  for (int i = 0; i < 9; ++i) World::Get().Step(0.02f);
  EXPECT_TRUE(ref) << "0.27 game seconds in";
  World::Get().Step(0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  auto* o = GameObject::Create("a");
  auto* r = o->AddComponent<Recorder>("a", false);
  Engine::Ref<Recorder> ref(r);
  // This overload takes the component, so the object that holds it stays, now without a Recorder.
  World::Destroy(r);
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(World::Get().objectCount(), 1u);
}

TEST_F(LifecycleTest, ReparentingKeepsOrDropsTheWorldPose) {
  auto* p = GameObject::Create("p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(Engine::Euler(0, 90, 0));
  p->transform().SetLocalScale({2, 2, 2});
  for (bool stays : {true, false}) {
    SCOPED_TRACE(stays);
    auto* c = GameObject::Create("c");
    c->transform().SetPosition({1, 2, 3});
    c->SetParent(p, stays);
    if (stays) {
      EXPECT_NEAR(glm::distance(c->transform().position(), Engine::Vector3(1, 2, 3)), 0, 1e-4);
      // The world size stays 1 under a parent scaled by 2, so the child's local scale must have
      // become 0.5.
      EXPECT_NEAR(c->transform().lossyScale().x, 1, 1e-5);
    } else {
      EXPECT_EQ(c->transform().localPosition(), Engine::Vector3(1, 2, 3));
      // +X under a parent turned 90 degrees about Y points to world -Z (left-handed).
      EXPECT_NEAR(glm::distance(c->transform().position(), Engine::Vector3(10 + 6, 4, -2)), 0, 1e-4);
    }
    EXPECT_EQ(c->Path(), "p/c");
    EXPECT_EQ(p->Find("c"), c);
    // Removed at once, because the loop runs no frame and the next pass adds another "c" under the
    // same parent.
    World::Get().DestroyImmediate(c);
  }
}

TEST_F(LifecycleTest, ComponentLookupCoversInactiveChildrenAndAncestors) {
  auto* root = GameObject::Create("root");
  auto* mid = GameObject::Create("mid", root);
  auto* leaf = GameObject::Create("leaf", mid);
  // This also makes leaf inactive in the hierarchy, although leaf's own flag is untouched.
  mid->SetActive(false);
  auto* r = leaf->AddComponent<Recorder>("leaf", false);
  // The downward search skips inactive objects unless passed true; the upward search finds the
  // inactive leaf's component without asking.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r);
  auto* top = root->AddComponent<Recorder>("root", false);
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r) << "self before ancestors";
  EXPECT_EQ(GameObject::Create("x", leaf)->GetComponentInParent<Recorder>(), r);
  // mid has no Recorder of its own, so the search goes on up to root.
  EXPECT_EQ(mid->GetComponentInParent<Recorder>(), top);
}

TEST_F(LifecycleTest, FrameStepIsCappedAndFixedStepsFollowGameTime) {
  auto* o = GameObject::Create("a");
  int fixed = 0;
  // Counts through a pointer to the test's local variable, so the world must not step once the
  // test body has returned.
  struct Counter : Engine::Component {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void FixedUpdate() override { ++*n; }
  };
  o->AddComponent<Counter>(&fixed);
  Engine::Time::timeScale = 1.5f;
  World::Get().Step(0.1f);  // 0.15 game s: 7 steps, 0.01 carried
  EXPECT_EQ(fixed, 7);
  World::Get().Step(5.0f);  // a stall: capped at 1/3 s of game time
  EXPECT_NEAR(Engine::Time::deltaTime(), 1.0f / 3.0f, 1e-6);
  // The carried 0.01 plus 0.3333 makes 0.3433, which holds 17 steps of 0.02. Without the carry
  // there would be 16.
  EXPECT_EQ(fixed, 7 + 17);
  Engine::Time::timeScale = 0;
  World::Get().Step(0.1f);
  EXPECT_EQ(fixed, 24) << "paused: no physics steps";
}

}  // namespace
