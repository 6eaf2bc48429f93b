/*
 * Checks the registry that hands out visual effects by id. The services template starts a
 * GameEffectController, which builds one inactive template object per listed effect; CreateVFX
 * copies it, places the copy and, given a delay, wakes it later. The copies are expected to remove
 * themselves once played. Tests move time with World::Step and hold objects through Ref, which
 * turns empty when its object is destroyed. World and Time are global, so each test starts from a
 * reset.
 */
#include <gtest/gtest.h>

#include "common/DelayDestroy.h"
#include "common/EffectID.h"
#include "common/GameEffectController.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

using namespace Engine;
using Orvik::Controller::GameEffectController;
using Orvik::Helper::EffectID;
using Orvik::Helper::ID_Effect;

namespace {

// The registry as the game builds it: the persistent services template with every effect.
class EffectRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Time::Reset();
    Time::timeScale = 1.0f;
    services = Templates::Instantiate("services");
    ASSERT_NE(services, nullptr);
    // The registry is ready after the services object has been through one step; Get is checked
    // only then.
    World::Get().Step(0.02f);
    ASSERT_NE(GameEffectController::Get(), nullptr);
  }
  void TearDown() override {
    World::Get().Reset();
    Time::timeScale = 1.0f;
  }
  // The small slack absorbs float rounding: 0.1 s in steps of 0.02 should be five, but a sum
  // landing just under 0.1 would add a sixth.
  static void Seconds(float s, float step = 0.02f) {
    for (float t = 0; t < s - 1e-4f; t += step) World::Get().Step(step);
  }

  GameObject* services = nullptr;
};

TEST_F(EffectRegistryTest, EveryEffectHasATemplateThatPlaysAndRemovesItself) {
  // Walks the enum's own name table, so an effect added there without a working template fails
  // here.
  for (auto& [id, name] : EnumNames<ID_Effect>::entries()) {
    if (id == ID_Effect::None) {
      EXPECT_EQ(GameEffectController::GetVFX(id), nullptr);
      continue;
    }
    SCOPED_TRACE(name);
    GameObject* t = GameEffectController::GetVFX(id);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->activeInHierarchy());  // the registered copy never plays
    EXPECT_EQ(t->GetComponent<EffectID>()->id, id);
    GameObject* fx = GameEffectController::CreateVFX(id, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0), nullptr);
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx, t);
    EXPECT_TRUE(fx->activeInHierarchy());
    // Once the effect removes itself the plain pointer dangles; from then on the Ref alone may be
    // asked.
    Ref<GameObject> ref(fx);
    Seconds(0.1f);
    int particles = 0;
    // Counts the whole subtree, as an effect may emit from child objects and not from its root.
    for (auto* ps : fx->GetComponentsInChildren<ParticleSystem>()) particles += ps->particleCount();
    EXPECT_GT(particles, 0);
    Seconds(5.0f);
    EXPECT_FALSE(ref) << "still alive after 5 s";
  }
}

TEST_F(EffectRegistryTest, UnknownIdCreatesNothing) {
  const size_t before = World::Get().objectCount();
  // 5 is cast to the enum without belonging to an effect. None is tried with a delay as well, to
  // show that no waiting object is made for it either.
  EXPECT_EQ(GameEffectController::CreateVFX(static_cast<ID_Effect>(5), Vector3(0), Quaternion(1, 0, 0, 0), nullptr),
            nullptr);
  EXPECT_EQ(GameEffectController::CreateVFX(ID_Effect::None, Vector3(0), Quaternion(1, 0, 0, 0), nullptr, 0.5f),
            nullptr);
  EXPECT_EQ(World::Get().objectCount(), before);
}

TEST_F(EffectRegistryTest, BadTemplatesAreReportedAndSkipped) {
  GameEffectController* registry = GameEffectController::Get();
  // One missing template, one that exists but has no EffectID, one good effect, and one listed
  // twice. The bad entries must not keep the later ones from being registered.
  registry->effectIDs = {"no_such_effect", "crate", "fx_fire_burn", "fx_dirt_impact", "fx_dirt_impact"};
  LogCapture log;
  registry->GenerateDict();
  EXPECT_TRUE(log.ContainsSubstring("no_such_effect"));
  EXPECT_TRUE(log.Contains("Effect template crate has no EffectID"));
  EXPECT_NE(GameEffectController::GetVFX(ID_Effect::Fire_burn), nullptr);
  EXPECT_EQ(GameEffectController::GetVFX(ID_Effect::Metal_impact), nullptr);  // no longer listed
  // A later template with the same id takes its place; the earlier copy goes.
  World::Get().Step(0.02f);
  int dirt = 0;
  // Each comparison adds 0 or 1. The step above lets the pending removal happen first; with the
  // replaced copy still there the count would be 2.
  for (auto& child : registry->gameObject()->Find("EffectTemplates")->children()) dirt += child->name() == "Dirt_impact";
  EXPECT_EQ(dirt, 1);
  EXPECT_NE(GameEffectController::CreateVFX(ID_Effect::Dirt_impact, Vector3(0), Quaternion(1, 0, 0, 0), nullptr), nullptr);
}

TEST_F(EffectRegistryTest, PositionIsLocalUnderAParentAndWorldWithout) {
  auto* parent = GameObject::Create("Bone");
  auto* atOrigin = GameObject::Create("Origin");
  parent->transform().SetPositionAndRotation(Vector3(5, 1, -2), Euler(0, 90, 0));
  // Differs from the parent's rotation, so the check below can tell a world rotation from one
  // combined with the parent's.
  const Quaternion turn = Euler(-90, 0, 0);
  GameObject* onOrigin = GameEffectController::CreateVFX(ID_Effect::Dirt_impact, Vector3(0), turn, atOrigin);
  EXPECT_EQ(onOrigin->transform().position(), Vector3(0));
  GameObject* onParent = GameEffectController::CreateVFX(ID_Effect::Dirt_impact, Vector3(0), turn, parent);
  EXPECT_EQ(onParent->parent(), parent);
  EXPECT_NEAR(glm::distance(onParent->transform().position(), Vector3(5, 1, -2)), 0, 1e-5);
  GameObject* offset = GameEffectController::CreateVFX(ID_Effect::Dirt_impact, Vector3(0, 0, 1), turn, parent);
  // The parent is turned 90 degrees about y, so an offset of 1 along its z lands at x = 5 + 1 = 6,
  // with y and z unchanged.
  EXPECT_NEAR(glm::distance(offset->transform().position(), Vector3(6, 1, -2)), 0, 1e-5);  // +z local is +x world
  // The absolute value is needed because a quaternion and its negative are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(offset->transform().rotation(), turn)), 1, 1e-5);  // rotation as given, in the world
  GameObject* loose = GameEffectController::CreateVFX(ID_Effect::Dirt_impact, Vector3(0, 0, 1), turn, nullptr);
  EXPECT_EQ(loose->transform().position(), Vector3(0, 0, 1));
  EXPECT_NE(loose, offset);  // each call a new object
}

TEST_F(EffectRegistryTest, DelayedEffectWaitsRealTimeAndStaysOffWhenDestroyedFirst) {
  Time::timeScale = 0.0f;  // paused game: the delay still runs out
  GameObject* later = GameEffectController::CreateVFX(ID_Effect::Blood_impact_small_red, Vector3(0), Quaternion(1, 0, 0, 0),
                                                      nullptr, 0.3f);
  GameObject* doomed = GameEffectController::CreateVFX(ID_Effect::Blood_impact_small_red, Vector3(0), Quaternion(1, 0, 0, 0),
                                                       nullptr, 0.3f);
  ASSERT_NE(later, nullptr);
  Ref<GameObject> laterRef(later), doomedRef(doomed);
  Seconds(0.1f);
  // The object exists from the call on but stays inactive until its delay has passed, so it has
  // emitted nothing yet.
  EXPECT_FALSE(later->activeSelf());
  EXPECT_EQ(later->GetComponent<ParticleSystem>()->particleCount(), 0);
  World::Destroy(doomed);
  // Brings the total to 0.4 s, past the 0.3 s delay, while the time scale is still 0.
  Seconds(0.3f);
  ASSERT_TRUE(laterRef);
  EXPECT_TRUE(later->activeInHierarchy());
  EXPECT_FALSE(doomedRef);
  // Activated in the same frame as a destroy request: the object must not wake.
  GameObject* racing = GameEffectController::CreateVFX(ID_Effect::Metal_impact, Vector3(0), Quaternion(1, 0, 0, 0),
                                                       nullptr, 0.1f);
  // Four steps of 0.02 s. The destroy request then falls just before the fifth, the one in which
  // the 0.1 s delay runs out.
  Seconds(0.08f);
  World::Destroy(racing);
  LogCapture log;
  Seconds(0.1f);
  // Waking an object that is already going away would show up as a logged error.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(EffectRegistryTest, OneRegistryForTheWholeRun) {
  GameObject* second = Templates::Instantiate("services");
  ASSERT_NE(second, nullptr);
  GameEffectController* first = GameEffectController::Get();
  Ref<GameObject> secondRef(second);
  // The second controller finds the first in place during this step, and its whole services object
  // goes.
  World::Get().Step(0.02f);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(GameEffectController::Get(), first);
  EXPECT_EQ(first->gameObject()->scene(), &World::Get().persistentScene());
  // The removal of the second object must leave the first registry's templates usable.
  EXPECT_NE(GameEffectController::GetVFX(ID_Effect::Fire_burn), nullptr);
}

}  // namespace
