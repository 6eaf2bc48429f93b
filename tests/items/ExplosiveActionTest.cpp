#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ExplosiveFixture.h"
#include "audio/GameAudio.h"
#include "control/GameController.h"
#include "destruction/VoxelObject.h"

namespace ExplosiveTests {
namespace {

// The share of the blast at a distance: whole inside the inner radius, none from the outer one
// on, a straight line between; GetPercentageForce clamps the same line without the shortcut.
TEST(ExplosiveFalloff, FallsLinearlyFromTheInnerToTheOuterRadius) {
  ExplosiveAction e;
  e.minExplosionRadius = 1;
  e.maxExplosionRadius = 3;
  const struct {
    float distance, factor;
  } cases[] = {{0, 1}, {0.5f, 1}, {1, 1}, {1.5f, 0.75f}, {2, 0.5f}, {2.9f, 0.05f}, {3, 0}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(e.Falloff(c.distance), c.factor, 1e-5f);
    EXPECT_NEAR(e.GetPercentageForce(c.distance, 40), 40 * c.factor, 1e-4f);
  }
}

// Every bone in reach gets its own copy of the damage: from the explosive, its share by the
// distance to the bone's nearest point, whole points only, and no ragdoll push beyond half the
// outer radius. The force handed with it falls off the same way; nothing beyond the reach.
TEST_F(ExplosiveTest, EachBoneTakesItsShareOfTheDamageByDistance) {
  Doll doll = SpawnDoll(Vector3(0));
  Run(1.0f);
  Listen({doll});
  ExplosiveAction* bomb = Bomb(Vector3(0.7f, 1.0f, 0), 500, 0.3f, 1.6f);
  bomb->damage.damageValue = 40;
  bomb->damage.activeRagdoll = true;
  bomb->upwardsModifier = 0.7f;
  const Vector3 at = bomb->transform().position();
  bomb->Explode();

  const auto& hits = doll.recorder->hits;
  ASSERT_GE(hits.size(), 4u);
  int partial = 0;
  for (const auto& h : hits) {
    SCOPED_TRACE(h.bone);
    const float d = glm::distance(h.damage.hitPosition, at);
    const float f = bomb->Falloff(d);
    EXPECT_LE(d, 1.6f + 1e-4f);
    EXPECT_EQ(h.damage.damageValue, std::trunc(40 * f));
    EXPECT_NEAR(h.force, 500 * f, 1e-2f);
    EXPECT_FLOAT_EQ(h.upwards, 0.7f);
    EXPECT_EQ(h.damage.activeRagdoll, d <= 0.8f);
    EXPECT_EQ(h.damage.sender.Get(), bomb->gameObject());
    EXPECT_EQ(h.damage.receiver->name(), h.bone);
    EXPECT_EQ(h.posSender, at) << "the receiver pushes from where the explosive stood";
    if (d > 0.3f && h.damage.damageValue > 0 && h.damage.damageValue < 40) ++partial;
  }
  EXPECT_GE(partial, 2) << "bones between the radii take a part of the damage";
  EXPECT_EQ(bomb->damage.damageValue, 40) << "the template itself is never changed";
}

// One blast hurts at most max_path_effect bones of each doll, its nearest ones; seven while the
// sandbox is crowded with four dolls or more. The counts last as long as the explosive, so a
// contact bomb going off again spares the dolls it has already had its share of.
TEST_F(ExplosiveTest, EachDollLosesOnlyItsNearestBonesUpToTheCap) {
  const struct {
    const char* name;
    int max_path_effect;
    bool crowded;
    size_t expected;
  } cases[] = {{"the default", 8, false, 8}, {"a tighter cap", 3, false, 3}, {"a crowded sandbox", 8, true, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.crowded) GameObject::Create("GameController")->AddComponent<Orvik::Controller::GameController>()->count_doll = 4;
    Doll left = SpawnDoll(Vector3(-0.8f, 0, 0)), right = SpawnDoll(Vector3(0.8f, 0, 0.3f));
    Run(1.0f);
    Listen({left, right});
    ExplosiveAction* bomb = Bomb(Vector3(0, 1.2f, 0), 500, 1, 6);
    bomb->max_path_effect = c.max_path_effect;
    const Vector3 at = bomb->transform().position();
    std::map<std::string, std::vector<std::string>> nearest;
    for (const Doll* d : {&left, &right}) {
      auto limbs = d->limbs();
      ASSERT_GT(limbs.size(), c.expected);
      std::sort(limbs.begin(), limbs.end(), [&](LimbContactReporter* a, LimbContactReporter* b) {
        return glm::distance(a->transform().position(), at) < glm::distance(b->transform().position(), at);
      });
      auto& names = nearest[d->recorder->gameObject()->name() + std::to_string(d == &left)];
      for (size_t i = 0; i < c.expected; ++i) names.push_back(limbs[i]->gameObject()->name());
      std::sort(names.begin(), names.end());
    }
    bomb->Explode();
    for (const Doll* d : {&left, &right}) {
      std::vector<std::string> hurt;
      for (const auto& h : d->recorder->hits) hurt.push_back(h.bone);
      std::sort(hurt.begin(), hurt.end());
      EXPECT_EQ(hurt, nearest[d->recorder->gameObject()->name() + std::to_string(d == &left)]);
    }
    const size_t before = left.recorder->hits.size() + right.recorder->hits.size();
    bomb->Explode();
    EXPECT_EQ(left.recorder->hits.size() + right.recorder->hits.size(), before);
  }
}

// With four dolls or more in the sandbox a blast takes fewer pieces out of each doll: fewer
// bones are hurt and each releases fewer fragments. The same blast on the same doll, once in a
// quiet sandbox and once in a crowded one.
TEST_F(ExplosiveTest, ACrowdedSandboxLosesFewerPiecesToABlast) {
  int released[2] = {0, 0};
  for (int crowded = 0; crowded < 2; ++crowded) {
    SCOPED_TRACE(crowded);
    Fresh();
    GameObject::Create("GameController")->AddComponent<Orvik::Controller::GameController>()->count_doll =
        crowded ? 4 : 1;
    Doll doll = SpawnDoll(Vector3(0));
    Run(1.0f);
    auto pieces = [&] {
      int n = 0;
      for (auto* m : doll.root->GetComponentsInChildren<VoxelDestruction::VoxelObject>()) n += m->GetTotalFragmentActive();
      return n;
    };
    const int before = pieces();
    ExplosiveAction* bomb = Bomb(Vector3(0, 1.0f, -0.4f), 1, 1.5f, 3);
    bomb->damage.damageValue = 60;
    bomb->forceMode = ForceMode::Impulse;
    bomb->Explode();
    Run(0.5f);
    released[crowded] = before - pieces();
    EXPECT_GT(released[crowded], 0);
  }
  EXPECT_LT(released[1], released[0]);
}

// Bodies are thrown 0.05 s after the blast, away from it. What belongs to someone else is left
// alone: a doll's walking root, kinematic bodies, an item held by the finger, an item without a
// drag handle; the explosive is not pushed by its own blast.
TEST_F(ExplosiveTest, ThePushComesLaterAndSparesWhatItsOwnerMoves) {
  enum Kind { LooseItem, DraggedItem, ItemWithoutHandle, Kinematic, WalkingRoot, PlainBody };
  const struct {
    Kind kind;
    const char* name;
    bool thrown;
  } cases[] = {{LooseItem, "loose item", true},   {DraggedItem, "dragged item", false},
               {ItemWithoutHandle, "bare item", false}, {Kinematic, "kinematic", false},
               {WalkingRoot, "walking root", false}, {PlainBody, "plain body", true}};
  ExplosiveAction* bomb = Bomb(Vector3(0, 2, 0), 400, 0.5f, 3);
  std::vector<RigidBody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float a = float(i) * 2 * 3.14159f / float(std::size(cases));
    const Vector3 at = Vector3(0, 2, 0) + 1.2f * Vector3(std::cos(a), std::sin(a), 0);
    GameObject* o = Item(cases[i].name, at);
    RigidBody* body = o->GetComponent<RigidBody>();
    switch (cases[i].kind) {
      case DraggedItem: o->GetComponent<DraggerItem>()->wasDragging = true; break;
      case ItemWithoutHandle: World::Destroy(o->GetComponent<DraggerItem>()); break;
      case Kinematic: o->SetTag("Untagged"); body->SetKinematic(true); break;
      case WalkingRoot: o->SetTag("Untagged"); body->SetIgnoresForces(true); break;
      case PlainBody: o->SetTag("Untagged"); break;
      default: break;
    }
    bodies.push_back(body);
  }
  Run(0.1f);
  bomb->Explode();
  Run(0.03f);
  for (RigidBody* b : bodies) EXPECT_LT(glm::length(b->velocity()), 1e-4f) << b->gameObject()->name() << " moved early";
  Run(0.1f);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Vector3 away = glm::normalize(bodies[i]->position() - bomb->transform().position());
    const float speed = glm::dot(bodies[i]->velocity(), away);
    if (cases[i].thrown)
      EXPECT_GT(speed, 0.5f);
    else
      EXPECT_LT(glm::length(bodies[i]->velocity()), 1e-4f);
  }
  EXPECT_LT(glm::length(bomb->GetComponent<RigidBody>()->velocity()), 1e-4f);
}

// However strong the blast, nothing leaves it faster than the throw speed, light or heavy, so
// the room's walls hold what it throws.
TEST_F(ExplosiveTest, ABlastThrowsNothingFasterThanTheThrowSpeed) {
  const Engine::ForceMode modes[] = {ForceMode::Force, ForceMode::Impulse, ForceMode::VelocityChange};
  for (ForceMode mode : modes) {
    SCOPED_TRACE(int(mode));
    Fresh();
    ExplosiveAction* bomb = Bomb(Vector3(0, 2, 0), 100000, 1, 3);
    bomb->forceMode = mode;
    std::vector<RigidBody*> bodies;
    float x = -0.6f;
    for (float mass : {0.02f, 0.5f, 40.0f})
      bodies.push_back(Item("piece", Vector3(x += 0.6f, 2.6f, 0), mass)->GetComponent<RigidBody>());
    Run(0.05f);
    bomb->Explode();
    Run(0.12f);
    for (RigidBody* b : bodies) {
      SCOPED_TRACE(b->mass());
      EXPECT_LE(glm::length(b->velocity()), bomb->maxThrowSpeed * 1.05f);
      EXPECT_GT(glm::length(b->velocity()), bomb->maxThrowSpeed * 0.3f);
    }
  }
}

// One barrel set off sets off the barrels that spread within its reach, and they theirs: three
// in a row all go, one after the other. A barrel that does not spread is only pushed, one out
// of reach stays, one in the finger's hold stays.
TEST_F(ExplosiveTest, ABarrelSetsOffItsSpreadingNeighboursInAChain) {
  auto barrel = [](const char* name, const Vector3& at, ExplosiveSpread spread) {
    GameObject* o = Item(name, at, 8, true);
    auto* e = o->AddComponent<ExplosiveAction>();
    e->method = ExplosiveMethod::remoteTimer;
    e->timeToExplode = 0.2f;
    e->explosiveSpread = spread;
    e->minExplosionRadius = 0.5f;
    e->maxExplosionRadius = 2.2f;
    e->explosionForce = 4000;
    return e;
  };
  ExplosiveAction* chain[] = {barrel("first", Vector3(0, 0.2f, 0), ExplosiveSpread::near),
                              barrel("second", Vector3(1.8f, 0.2f, 0), ExplosiveSpread::near),
                              barrel("third", Vector3(3.6f, 0.2f, 0), ExplosiveSpread::near)};
  ExplosiveAction* inert = barrel("inert", Vector3(5.2f, 0.2f, 0), ExplosiveSpread::none);
  ExplosiveAction* far = barrel("far", Vector3(-6, 0.2f, 0), ExplosiveSpread::near);
  ExplosiveAction* held = barrel("held", Vector3(0, 0.2f, 1.5f), ExplosiveSpread::near);
  held->GetComponent<DraggerItem>()->wasDragging = true;
  std::map<const ExplosiveAction*, double> wentOff;
  for (ExplosiveAction* e : {chain[0], chain[1], chain[2], inert, far, held})
    e->explodeListeners.Subscribe([e, &wentOff] { wentOff.emplace(e, Time::time()); });
  const Engine::Ref<ExplosiveAction> links[] = {chain[0], chain[1], chain[2]};
  Run(0.1f);
  const Vector3 inertAt = inert->transform().position();
  chain[0]->ActiveExplosion();
  Run(2.0f);
  ASSERT_EQ(wentOff.count(chain[0]) + wentOff.count(chain[1]) + wentOff.count(chain[2]), 3u);
  EXPECT_LT(wentOff[chain[0]], wentOff[chain[1]]);
  EXPECT_LT(wentOff[chain[1]], wentOff[chain[2]]);
  EXPECT_EQ(wentOff.count(inert), 0u);
  EXPECT_EQ(wentOff.count(far), 0u);
  EXPECT_EQ(wentOff.count(held), 0u);
  EXPECT_GT(glm::distance(inert->transform().position(), inertAt), 0.05f) << "pushed by the third";
  Run(0.2f);
  for (const auto& e : links) EXPECT_FALSE(e) << "each goes 0.15 s after its blast";
}

// What sets an explosive off, by its method. Times are from the stimulus; -1 is never.
TEST_F(ExplosiveTest, EachMethodGoesOffOnItsOwnTrigger) {
  enum Stimulus { Nothing, Contact, QuietContact, BodyEnters, StaticEnters, Remote };
  const struct {
    ExplosiveMethod method;
    Stimulus stimulus;
    float after;
  } cases[] = {
      {ExplosiveMethod::collisionEnter, Contact, 0},
      {ExplosiveMethod::collisionEnter, QuietContact, -1},
      {ExplosiveMethod::collisionEnter, Remote, -1},
      {ExplosiveMethod::collisionEnterTimer, Contact, 0.5f},
      {ExplosiveMethod::triggerEnter, BodyEnters, 0},
      {ExplosiveMethod::triggerEnter, StaticEnters, -1},
      {ExplosiveMethod::triggerEnterTime, BodyEnters, 0.5f},
      {ExplosiveMethod::remote, Remote, 0},
      {ExplosiveMethod::remote, Contact, -1},
      {ExplosiveMethod::remoteTimer, Remote, 0.5f},
      {ExplosiveMethod::timer, Nothing, 0.5f},
      {ExplosiveMethod::timer, Remote, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Engine::EnumNames<ExplosiveMethod>::entries()[size_t(c.method)].second) + " stimulus " +
                 std::to_string(int(c.stimulus)));
    Fresh();
    ExplosiveAction* e = Bomb(Vector3(0, 1, 0));
    e->method = c.method;
    e->timeToExplode = 0.5f;
    // Held in place, so what strikes it cannot carry it to the floor for a second contact.
    e->GetComponent<RigidBody>()->SetKinematic(true);
    GameObject* sensor = GameObject::Create("Sensor", e->gameObject());
    auto* volume = sensor->AddComponent<BoxCollider>();
    volume->SetSize(Vector3(0.8f));
    volume->SetTrigger(true);
    std::vector<double> times;
    e->explodeListeners.Subscribe([&times] { times.push_back(Time::time()); });
    Run(0.05f);
    const double start = Time::time();
    switch (c.stimulus) {
      case Contact:
      case QuietContact: {
        GameObject* box = Item("box", Vector3(0, 1.26f, 0), 1, false);
        if (c.stimulus == QuietContact) box->SetTag(TagGame::None_collision);
        box->GetComponent<RigidBody>()->SetVelocity(Vector3(0, -2, 0));
        break;
      }
      case BodyEnters:
        Item("box", Vector3(0.9f, 1, 0), 1, false)->GetComponent<RigidBody>()->SetVelocity(Vector3(-3, 0, 0));
        break;
      case StaticEnters: {
        GameObject* wall = GameObject::Create("Wall");
        wall->transform().SetPosition(Vector3(0.5f, 1, 0));
        wall->AddComponent<BoxCollider>()->SetSize(Vector3(0.3f));
        break;
      }
      case Remote: e->ActiveExplosion(); break;
      case Nothing: break;
    }
    Run(1.2f);
    if (c.after < 0) {
      EXPECT_TRUE(times.empty());
      continue;
    }
    // A contact explosive that stays goes off again on each new contact; a timer runs once.
    ASSERT_GE(times.size(), 1u);
    if (c.after > 0) {
      EXPECT_EQ(times.size(), 1u);
    }
    EXPECT_NEAR(times[0] - start, c.after, 0.12);
    EXPECT_TRUE(e->was_explosed);
  }
}

// The countdown reports its progress every frame, in seconds or as a fraction, ending exactly
// at the end; it runs once, a remote explosive goes off once, and an explosive destroyed while
// counting never goes off.
TEST_F(ExplosiveTest, TheCountdownReportsProgressAndDiesWithItsObject) {
  for (bool normalize : {false, true}) {
    SCOPED_TRACE(normalize);
    Fresh();
    ExplosiveAction* e = Bomb(Vector3(0, 1, 0));
    e->method = ExplosiveMethod::remoteTimer;
    e->timeToExplode = 0.6f;
    e->normalizeTime = normalize;
    std::vector<float> progress;
    int explosions = 0;
    e->updateTimerListeners.Subscribe([&](float v) { progress.push_back(v); });
    e->explodeListeners.Subscribe([&] { ++explosions; });
    e->ActiveExplosion();
    e->ActiveExplosion();
    Run(1.0f);
    e->ActiveExplosion();
    Run(0.5f);
    EXPECT_EQ(explosions, 1);
    ASSERT_GE(progress.size(), 20u) << "once a frame";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), normalize ? 1.0f : 0.6f);
    EXPECT_TRUE(e->inTimer);
  }
  ExplosiveAction* doomed = Bomb(Vector3(0, 1, 0));
  doomed->method = ExplosiveMethod::timer;
  doomed->timeToExplode = 0.5f;
  int explosions = 0;
  doomed->explodeListeners.Subscribe([&] { ++explosions; });
  Run(0.2f);
  World::Destroy(doomed->gameObject());
  Run(1.0f);
  EXPECT_EQ(explosions, 0);
}

// A blast carves the destructible scenery in its reach, with the damage times ten, from the
// side facing it; a wall beyond the reach keeps every voxel.
TEST_F(ExplosiveTest, ABlastCarvesTheSceneryInItsReachOnly) {
  Templates::Instantiate("sound_manager");
  GameObject* near = Templates::Instantiate("voxel_wall", nullptr, Vector3(0, 0.9f, 1.2f), Quaternion(1, 0, 0, 0));
  GameObject* far = Templates::Instantiate("voxel_wall", nullptr, Vector3(0, 0.9f, 7.0f), Quaternion(1, 0, 0, 0));
  Run(1.0f);
  auto voxels = [](GameObject* wall) { return wall->GetComponent<VoxelDestruction::VoxelObject>()->GetVoxelCount(); };
  const int nearBefore = voxels(near), farBefore = voxels(far);
  ASSERT_GT(nearBefore, 0);
  ExplosiveAction* bomb = Bomb(Vector3(0, 0.9f, 0.3f), 500, 0.5f, 3.0f);
  bomb->damage.damageValue = 60;
  bomb->Explode();
  Run(1.0f);
  EXPECT_LT(voxels(near), nearBefore - 20) << "a crater";
  EXPECT_EQ(voxels(far), farBefore);
}

// Blast effects and sound channels are bounded: a long run of blasts never keeps more than the
// effect cap alive, and once they are over their effects and channels are gone.
TEST_F(ExplosiveTest, BlastsLeaveBoundedEffectsAndNoLastingChannels) {
  Orvik::GameAudio* audio = Orvik::GameAudio::Get();
  ASSERT_NE(audio, nullptr);
  const size_t channels = audio->sfxChannelCount();
  size_t most = 0;
  for (int i = 0; i < 40; ++i) {
    ExplosiveAction* e = Bomb(Vector3(float(i % 8) - 4, 1, 3));
    e->auto_destroy_bomb = true;
    e->onExplode.push_back({Orvik::Action::ExplosiveCallKind::Effect, {}, Orvik::Helper::ID_Effect::Explosion_blast});
    e->onExplodeOnAir = e->onExplode;
    e->onExplodeOnAir.push_back({Orvik::Action::ExplosiveCallKind::Effect, {}, Orvik::Helper::ID_Effect::Explosion_smoke});
    e->clipExplode = Engine::AudioClip::Load("sounds/explosion");
    e->Explode();
    Run(0.05f);
    most = std::max(most, ExplosiveAction::liveEffectCount());
  }
  EXPECT_LE(most, ExplosiveAction::kMaxLiveEffects);
  EXPECT_GE(most, ExplosiveAction::kMaxLiveEffects / 2) << "the effects were made";
  Run(6.0f);
  EXPECT_EQ(ExplosiveAction::liveEffectCount(), 0u);
  EXPECT_EQ(audio->sfxChannelCount(), channels);
}

// Fire sets off only a charge that spreads to what is near it, and then as its method says:
// a remote timer starts counting.
TEST_F(ExplosiveTest, FireSetsOffOnlyASpreadingCharge) {
  for (ExplosiveSpread spread : {ExplosiveSpread::near, ExplosiveSpread::none}) {
    SCOPED_TRACE(int(spread));
    Fresh();
    ExplosiveAction* e = Bomb(Vector3(0, 1, 0));
    e->method = ExplosiveMethod::remoteTimer;
    e->explosiveSpread = spread;
    e->timeToExplode = 0.3f;
    e->GetComponent<RigidBody>()->SetKinematic(true);
    int went = 0;
    e->explodeListeners.Subscribe([&went] { ++went; });
    Run(0.05f);
    static_cast<Orvik::Action::IgnitedByFire*>(e)->OnFireParticles();
    Run(0.6f);
    EXPECT_EQ(went, spread == ExplosiveSpread::near ? 1 : 0);
  }
}

}  // namespace
}  // namespace ExplosiveTests
