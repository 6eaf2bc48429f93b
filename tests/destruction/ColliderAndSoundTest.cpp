// Bullets and blades entering a voxel collider; the sound manager's play and stop rules.
#include <gtest/gtest.h>

#include "destruction/SoundManager.h"
#include "destruction/VoxelCollider.h"
#include "destruction/VoxelFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"

namespace VoxelTests {
namespace {

using VoxelDestruction::SoundManager;
using VoxelDestruction::VoxelCollider;

// What a striking item carries: its destruction strength.
class Striker : public Component {
 public:
  // Handed out by pointer through `destructStrength`, so the collider can set it to 0 once the
  // strike is delivered. The default of 3 is worth 3 x 30 = 90 cells.
  float damage_action = 3;
};

// Calls the voxel collider's trigger handler by hand, so a strike happens exactly when a test
// wants it and as often as it wants. `Target` makes an 8^3 model of 512 cells, `Body` the thing
// that hits it, and the cells lost tell how much strength arrived.
class VoxelColliderTest : public VoxelWorldTest {
 protected:
  void SetUp() override {
    VoxelWorldTest::SetUp();
    // Returns null for an object without a Striker; a blade's strength may then come from an
    // ancestor.
    VoxelCollider::destructStrength = [](GameObject& o) -> float* {
      auto* s = o.GetComponent<Striker>();
      return s ? &s->damage_action : nullptr;
    };
  }
  void TearDown() override {
    // The hook is static and would outlive the test, so it is taken out again before the world is
    // torn down.
    VoxelCollider::destructStrength = nullptr;
    VoxelWorldTest::TearDown();
  }
  VoxelObject* Target(const std::string& tag) {
    const std::string path = WriteModel("target", {{{8, 8, 8}, Box({8, 8, 8})}});
    GameObject* holder = GameObject::Create("Holder");
    GameObject* o = GameObject::Create("Model", holder);
    // The tag goes on the model's own object, not on its holder; together with the striker's tag
    // it decides whether a strike counts.
    o->SetTag(tag);
    auto* v = o->AddComponent<VoxelObject>();
    v->path = path;
    v->destructible = true;
    v->addVoxelCollider = true;
    v->useTriggerCollider = true;
    // Not the default on purpose of the check that it reaches the voxel collider. The cell counts
    // expected below are strength x 30, without this factor.
    v->collisionScale = 2;
    v->destructionType = VoxelDestruction::DestructionType::PassiveVoxelRemoval;
    // These tests have no sound manager, and a model that has clips without one logs a complaint.
    v->destructionSS->collisionClip.clear();
    // Gives the model time to build its child and voxel collider, which the tests fetch straight
    // away.
    Frames(3);
    return v;
  }
  static Collider& Body(const std::string& name, const std::string& tag, const Vector3& pos, GameObject* parent = nullptr) {
    GameObject* b = GameObject::Create(name, parent);
    b->SetTag(tag);
    b->transform().SetPosition(pos);
    return *b->AddComponent<SphereCollider>();
  }
};

TEST_F(VoxelColliderTest, ABulletDeliversItsStrengthOnce) {
  VoxelObject* v = Target("ragdoll_voxel");
  auto* vc = v->modelChild()->GetComponent<VoxelCollider>();
  ASSERT_NE(vc, nullptr);
  EXPECT_FLOAT_EQ(vc->collisionScale, 2);
  Collider& bullet = Body("Bullet", "bullet", Vector3(3, 4, -8));
  auto* strike = bullet.gameObject()->AddComponent<Striker>();
  Frames(1);
  LogCapture log;
  vc->OnTriggerEnter(bullet);
  // The same bullet enters again with no frame in between, so its strength has to be used up
  // inside the first call.
  vc->OnTriggerEnter(bullet);
  Frames(3);
  EXPECT_TRUE(log.Contains("bullet target doll"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2) << "each pass is logged; the second carries strength 0";
  EXPECT_TRUE(log.ContainsSubstring("Point of contact: "));
  EXPECT_EQ(512 - v->GetVoxelCount(), 90) << "strength 3 once: floor(3 x 30)";
  // The spent strength is written back to the item itself, which is why the second pass carried
  // nothing.
  EXPECT_FLOAT_EQ(strike->damage_action, 0);
  EXPECT_FLOAT_EQ(vc->damage, 0);
  ASSERT_FALSE(v->lastPointDestruction.empty());
  EXPECT_NEAR(v->lastPointDestruction[0].z, -7.0f, 0.01f) << "the near face (grid y runs toward -z), where the ray met it";
}

TEST_F(VoxelColliderTest, ABladeStrikesWhereTheRayFromTheModelMeetsIt) {
  VoxelObject* v = Target("ragdoll_voxel");
  auto* vc = v->modelChild()->GetComponent<VoxelCollider>();
  GameObject* handle = GameObject::Create("Sword");
  // The strength sits on the handle, while the blade, its child, has none of its own.
  handle->AddComponent<Striker>()->damage_action = 1;
  Collider& blade = Body("Blade", "stabbing", Vector3(-0.5f, 0.5f, -6), handle);
  Frames(1);
  LogCapture log;
  vc->OnTriggerEnter(blade);
  Frames(3);
  EXPECT_TRUE(log.Contains("Stabbing target doll"));
  EXPECT_EQ(512 - v->GetVoxelCount(), 30) << "the strength of the blade's nearest ancestor with one";
}

// The ray from the model toward the blade is meant to find the model's surface, not the blade:
// a blade whose own surface is far from every voxel still carves where the ray leaves the model.
TEST_F(VoxelColliderTest, ABladeFarFromTheVoxelsStillStrikesTheModelsSurface) {
  VoxelObject* v = Target("ragdoll_voxel");
  auto* vc = v->modelChild()->GetComponent<VoxelCollider>();
  // The model's face is at z = -7, so this blade is 23 units away from it.
  Collider& blade = Body("Blade", "stabbing", Vector3(-0.5f, 0.5f, -30));
  blade.gameObject()->AddComponent<Striker>()->damage_action = 1;
  Frames(1);
  vc->OnTriggerEnter(blade);
  Frames(3);
  // The same 1 x 30 cells as for a blade close by: distance takes nothing off.
  EXPECT_EQ(512 - v->GetVoxelCount(), 30);
  ASSERT_FALSE(v->lastPointDestruction.empty());
  EXPECT_NEAR(v->lastPointDestruction.back().z, -7.0f, 0.01f) << "the model's face toward the blade";
}

TEST_F(VoxelColliderTest, OnlyTheListedTagPairsCount) {
  // Tagged "ragdoll" where the tests above use "ragdoll_voxel"; bullets count on both, blades only
  // on the latter.
  VoxelObject* doll = Target("ragdoll");
  auto* vc = doll->modelChild()->GetComponent<VoxelCollider>();
  Collider& blade = Body("Blade", "stabbing", Vector3(3, 4, -8));
  blade.gameObject()->AddComponent<Striker>();
  // Same place and same default strength as the blade, so only the tag can make the difference.
  Collider& bullet = Body("Bullet", "bullet", Vector3(3, 4, -8));
  bullet.gameObject()->AddComponent<Striker>();
  Frames(1);
  LogCapture log;
  vc->OnTriggerEnter(blade);
  Frames(3);
  EXPECT_EQ(doll->GetVoxelCount(), 512) << "blades only count on doll voxels";
  vc->OnTriggerEnter(bullet);
  Frames(3);
  EXPECT_TRUE(log.Contains("bullet target doll aaaa"));
  // The bullet's full 90 cells also show that the model could be carved all along, so the blade
  // was turned away for its tag.
  EXPECT_EQ(512 - doll->GetVoxelCount(), 90);
}

// Each playing sound is an object of its own, named after the sound, so the tests count players by
// counting objects.
class SoundManagerTest : public VoxelWorldTest {
 protected:
  SoundManager* Manager() {
    auto* m = GameObject::Create("Sounds")->AddComponent<SoundManager>();
    VoxelDestruction::Sound s;
    s.name = "Destruction1";
    s.clip = AudioClip::LoadFile(std::filesystem::path(ORVIK_ASSET_ROOT) / "sounds/Destruction1.wav");
    s.volume = 0.5f;
    // A spread around 1: 0.2 allows pitches from 0.8 to 1.2.
    s.pitchRandomize = 0.2f;
    m->sounds.push_back(s);
    return m;
  }
  static int Sources() { return CountNamed("Destruction1 source"); }
};

TEST_F(SoundManagerTest, PlayAndStopRules) {
  SoundManager* m = Manager();
  ASSERT_EQ(SoundManager::instance.Get(), m);
  // The last argument says whether a sound may overlap itself: false skips the call while one is
  // playing, true adds a second player.
  m->Play("Destruction1", "Player", false);
  m->Play("Destruction1", "Player", false);
  EXPECT_EQ(Sources(), 1) << "skipped while the first plays";
  m->Play("Destruction1", "Player", true);
  EXPECT_EQ(Sources(), 2);
  m->Stop("Destruction1", "Game");
  Frames(1);
  EXPECT_TRUE(m->IsPlaying("Destruction1")) << "another owner's sound plays on";
  // One call ends both of this owner's players, the first and the overlapping one.
  m->Stop("Destruction1", "Player");
  Frames(1);
  EXPECT_FALSE(m->IsPlaying("Destruction1"));
  EXPECT_EQ(Sources(), 0);

  m->Play("Destruction1", "Game");
  const float length = m->sounds[0].clip->length();
  // Steps of 0.02 s until the clip has run out, with 0.1 s and 3 frames to spare: a clip of 1 s
  // gives 55 + 3 = 58 frames.
  Frames(static_cast<int>((length + 0.1f) / 0.02f) + 3);
  EXPECT_FALSE(m->IsPlaying("Destruction1")) << "a one-shot player removes itself";

  LogCapture log;
  // Started again so that the array checks below have one name that plays and one that is unknown.
  m->Play("Destruction1", "Game");
  EXPECT_FALSE(m->IsPlaying("Nope"));
  EXPECT_TRUE(log.Contains("Sound whit name Nope not found!"));
  EXPECT_FALSE(m->IsPlayingArray({"Nope", "Destruction1"})) << "stops at the first unknown name";
  // Order matters: the playing name comes first and answers before the unknown one is reached.
  EXPECT_TRUE(m->IsPlayingArray({"Destruction1", "Nope"}));
}

TEST_F(SoundManagerTest, OneManagerPerRun) {
  SoundManager* first = Manager();
  GameObject* second = GameObject::Create("More");
  second->AddComponent<SoundManager>();
  // The surplus manager takes its whole object with it, which is looked for a frame later.
  Frames(1);
  EXPECT_EQ(SoundManager::instance.Get(), first);
  EXPECT_EQ(CountNamed("More"), 0);
}

TEST_F(SoundManagerTest, AHitPlaysItsSoundAtThePoint) {
  Manager();
  const std::string path = WriteModel("cube", {{{4, 4, 4}, Box({4, 4, 4})}});
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.destructible = true;
    // Must match the name of a sound in the manager, here the one `Manager` adds.
    o.destructionSS->collisionClip = {"Destruction1"};
    o.destructionType = VoxelDestruction::DestructionType::PassiveVoxelRemoval;
  });
  const Vector3 point = CellPoint(*v, {1, 1, 1});
  v->AddDestruction(50, point, Vector3(0, 0, -1));
  // Looked up without running a frame, so the player has to exist as soon as the hit returns.
  const auto players = Named("Destruction1 source");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_NEAR(glm::distance(players[0]->transform().position(), point), 0, 1e-5f);
  auto* a = players[0]->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(a->volume, 0.5f * 0.5f) << "volume x clamp(50 / 100)";
  EXPECT_GE(a->pitch, 0.8f);
  EXPECT_LE(a->pitch, 1.2f);
}

TEST_F(SoundManagerTest, ClipsWithoutAManagerAreDropped) {
  const std::string path = WriteModel("cube", {{{2, 2, 2}, Box({2, 2, 2})}});
  // Opened before the spawn, because the complaint is logged while the model is being set up.
  LogCapture log;
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.destructible = true;
    o.destructionSS->collisionClip = {"Destruction1"};
  });
  EXPECT_TRUE(log.Contains("You are using collision clips, but there is no Sound Manager in the scene!"));
  EXPECT_TRUE(v->destructionSS->collisionClip.empty());
}

}  // namespace
}  // namespace VoxelTests
