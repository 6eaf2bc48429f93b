// Saved sandboxes as a player uses them (the SAVES popup on the overlay: save to a slot,
// restart, load it back) and as a damaged or foreign file reaches them; slow motion from its
// switch.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "ListPanelFixture.h"
#include "common/EffectType.h"
#include "common/ProjectilesType.h"
#include "control/SandboxSave.h"
#include "destruction/VoxelObject.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/UiText.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ui/PopupSaveSlots.h"

namespace ListPanelsTest {
namespace {

using Orvik::Controller::RagdollController;
using Orvik::Controller::SandboxSave;
using Orvik::Helper::Effect_Type;
using Orvik::Helper::RagdollAttachBone;
using Json = nlohmann::json;

// A screen point, as DragOut takes it. The three-doll test drops its second doll at x 620 on the
// same height, clear of the first.
const Vector2 kFloor(480, 230);

// One body part as the comparison sees it. The defaults matter: a part without a voxel model keeps
// voxels at 0.
struct PartState {
  float hp = 0;
  bool broken = false, loose = false;
  std::string hangsOn;  // what the part's bone hangs on: a torn-off shin keeps its foot
  std::set<Effect_Type> statuses;
  int voxels = 0;
};
// One doll at one moment, held as plain values rather than pointers, so a snapshot outlives the
// world reset in Restart. The parts are keyed by bone name, which is how the two runs are matched.
struct DollState {
  float hp = 0;
  bool dead = false;
  std::set<int> lost;
  Vector3 pelvis{0};
  std::map<std::string, PartState> parts;
};

class SandboxSavesTest : public ListPanelFixture {
 public:
  // Slots live on disk and outlast a test, so the folder is removed for each one. remove_all
  // accepts a folder that does not exist.
  void SetUp() override {
    ListPanelFixture::SetUp();
    std::filesystem::remove_all(SandboxSave::Folder());
  }

  // Lists the scene's own doll first, then the created ones in list order, each once even if it is
  // found in both places. Snapshots are compared by index, so this order has to stay stable. Dolls
  // already marked for destruction are left out.
  std::vector<RagdollController*> Dolls() const {
    std::vector<RagdollController*> out;
    auto add = [&](GameObject* o) {
      auto* d = o ? o->GetComponent<RagdollController>() : nullptr;
      if (d && !o->isPendingDestroy() && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    };
    add(gc->firstDoll.Get());
    for (auto& o : gc->lstObjCreated) add(o.Get());
    return out;
  }
  // Dolls share bone names, so the doll's ragdoll id goes in front to pick out the right one's
  // part.
  static RagdollAttachBone* Part(RagdollController* d, const std::string& bone) {
    return RagdollAttachBone::GetByID(d->GetRagdollId() + "_" + bone);
  }
  std::vector<DollState> Snapshot() const {
    std::vector<DollState> out;
    for (RagdollController* d : Dolls()) {
      DollState s;
      s.hp = d->hp_total;
      s.dead = d->is_dead;
      for (auto p : d->break_paths) s.lost.insert(static_cast<int>(p));
      if (GameObject* pelvis = d->GetRootBoneDoll()) s.pelvis = pelvis->transform().position();
      // Walks the whole world and not the doll's children, because a torn-off part no longer sits
      // below its doll. Ownership is read from actionDragDoll instead.
      World::Get().ForEachObject([&](GameObject& o) {
        auto* a = o.GetComponent<RagdollAttachBone>();
        if (!a || a->actionDragDoll.Get() != d->GetActionDragDoll() || o.isPendingDestroy()) return;
        PartState p;
        p.hp = a->hp_path;
        p.broken = a->is_break;
        // The part component sits on a child of the bone, so o.parent() is the bone. A bone
        // outside the doll's own hierarchy has come off.
        p.loose = !o.parent()->IsChildOf(d->gameObject());
        // Two levels above the part is whatever the bone hangs on; the name stays empty if the
        // bone has no parent.
        p.hangsOn = o.parent()->parent() ? o.parent()->parent()->name() : "";
        for (auto& [t, _] : a->statusEffectDatas) p.statuses.insert(t);
        if (auto* m = a->Model()) p.voxels = m->GetVoxelCount();
        s.parts[o.parent()->name()] = p;
      });
      out.push_back(std::move(s));
    }
    return out;
  }
  // The game started again: a fresh world, the sandbox loaded anew.
  void Restart() {
    // Only memory is wiped; the save folder stays, which is what lets a slot be loaded in the next
    // run.
    World::Get().Reset();
    Templates::ClearCache();
    TouchInput::Get().Clear();
    ASSERT_NE(SceneManager::LoadScene("SandboxScene"), nullptr);
    Frames(20);
    // The old controller and menu went with the world, so both pointers are fetched again before a
    // test uses them.
    gc = GameController::Get();
    menu = MainMenuController::Get();
    ASSERT_TRUE(gc && menu);
  }
  // Waits for a load's state to land.
  static const SandboxSave::Report& Landed() {
    // A load finishes over several frames. The wait stops after 300, so a load that never ends
    // fails the check below instead of hanging the test.
    SandboxSave* s = SandboxSave::Get();
    for (int i = 0; i < 300 && s->loading(); ++i) Frames(1);
    EXPECT_FALSE(s->loading());
    return s->lastLoad();
  }
  // With the variable set, every shot also runs the game one frame further, so checks after it
  // must not depend on an exact frame.
  static void Shot(const std::string& name) {
    if (const char* dir = std::getenv("ORVIK_SHOT_DIR")) {
      renderer->RequestScreenshot(std::filesystem::path(dir) / name);
      Frames(1);
    }
  }
  std::string Status() const {
    GameObject* popup = menu->gameObject()->Find("Canvas/PopupSaves");
    auto* slots = popup ? popup->GetComponent<Orvik::UI::PopupSaveSlots>() : nullptr;
    return slots ? slots->status() : "<no popup>";
  }
};

TEST_F(SandboxSavesTest, ThreeDamagedDollsComeBackAfterARestart) {
  DragOut("Slot_doll_blue", kFloor);
  DragOut("Slot_doll_green", Vector2(620, 230));
  menu->HideListItem();
  std::vector<RagdollController*> dolls = Dolls();
  ASSERT_EQ(dolls.size(), 3u);
  Frames(40);  // they stand up and their parts are set up
  // One burns and is carved, one loses a shin and is eaten by acid, one loses a forearm and dies.
  const auto flame = gc->GetMatByStatus(Orvik::Data::Projectiles_Type::Flame);
  const auto acid = gc->GetMatByStatus(Orvik::Data::Projectiles_Type::Acid);
  Part(dolls[0], "LowerArm_L")->ApplyDamageStatus(dolls[0], 10, 2, flame, Effect_Type::Flame);
  VoxelDestruction::VoxelObject* chest = Part(dolls[0], "Chest")->Model();
  ASSERT_NE(chest, nullptr);
  // Counted before the carving, as the yardstick for the check that voxels really went.
  const int fullChest = chest->GetVoxelCount();
  chest->AddDestruction(1, chest->modelChild()->transform().position(), Vector3(0, 0, -1));
  Part(dolls[1], "LowerLeg_R")->hp_path = 5;  // bled out: it tears off
  Part(dolls[1], "Spine")->ApplyDamageStatus(dolls[1], 5, 2, acid, Effect_Type::Acid);
  Part(dolls[2], "LowerArm_R")->hp_path = 5;
  // The low hp only takes effect as frames run. The forearm has to be off before the third doll is
  // killed, so that its snapshot holds both the loss and the death.
  Frames(30);
  dolls[2]->SetDead();
  Frames(30);
  const std::vector<DollState> before = Snapshot();
  const int countBefore = gc->count_doll;
  // These three checks guard the test itself: if the damage had not taken, undamaged dolls would
  // compare equal and prove nothing.
  ASSERT_LT(before[0].parts.at("Chest").voxels, fullChest) << "the chest was carved";
  ASSERT_TRUE(before[1].parts.at("LowerLeg_R").loose && before[2].parts.at("LowerArm_R").loose);
  ASSERT_TRUE(before[2].dead && !before[1].dead);

  Press("ButtonSaves");
  Press("ButtonSaveSlot1");
  EXPECT_NE(Status().find("Saved slot 1: 3 objects"), std::string::npos) << Status();
  ASSERT_TRUE(std::filesystem::exists(SandboxSave::SlotFile(1)));
  EXPECT_TRUE(std::filesystem::exists(SandboxSave::ThumbnailFile(1))) << "the slot has its picture";
  // No temporary file may stay behind beside the finished save.
  EXPECT_FALSE(std::filesystem::exists(SandboxSave::SlotFile(1).string() + ".tmp"));
  Shot("saves_popup.png");

  Restart();
  // Only the scene's own doll stands here, so the three found after the load must come from the
  // slot.
  ASSERT_EQ(Dolls().size(), 1u) << "a fresh sandbox";
  Press("ButtonSaves");
  Shot("saves_popup_after_restart.png");
  Press("ButtonLoadSlot1");
  const SandboxSave::Report& r = Landed();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.restored, 3);
  EXPECT_TRUE(r.skipped.empty()) << r.Summary();
  Frames(2);
  EXPECT_NE(Status().find("Loaded slot 1: 3 objects"), std::string::npos) << Status();
  const std::vector<DollState> after = Snapshot();
  // Has to stop the test on a mismatch, as the loop below indexes both lists by the size of the
  // first.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(gc->count_doll, countBefore) << "the corpse is not counted again";
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("doll " + std::to_string(i));
    const DollState &b = before[i], &a = after[i];
    EXPECT_NEAR(a.hp, b.hp, 1.0f);
    EXPECT_EQ(a.dead, b.dead);
    EXPECT_EQ(a.lost, b.lost);
    // Physics runs on between the two snapshots, so the pelvis may drift by up to half a unit.
    EXPECT_LT(glm::distance(a.pelvis, b.pelvis), 0.5f);
    // With equal counts, finding each earlier bone through at() shows that both sets are the same;
    // a missing bone throws and fails the test.
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (const auto& [bone, bp] : b.parts) {
      SCOPED_TRACE(bone);
      const PartState& ap = a.parts.at(bone);
      // Burning and acid go on draining while the load lands.
      EXPECT_NEAR(ap.hp, bp.hp, 6.0f);
      EXPECT_EQ(ap.broken, bp.broken);
      EXPECT_EQ(ap.loose, bp.loose);
      EXPECT_EQ(ap.hangsOn, bp.hangsOn);
      EXPECT_EQ(ap.statuses, bp.statuses);
      // The slack is 2 voxels plus a twentieth, in whole numbers: a part of 200 may differ by 12,
      // an empty one by 2.
      EXPECT_NEAR(ap.voxels, bp.voxels, 2 + bp.voxels / 20);
    }
  }
  Press("ButtonSavesClose");
  Frames(20);
  Shot("restored_scene.png");
}

// A good save of the authored doll and a crate, then damaged one way per case: the load
// takes what it can, names what it skipped and never leaves the sandbox in a broken state.
TEST_F(SandboxSavesTest, ADamagedSaveLoadsWhatItCanAndSaysWhatItSkipped) {
  // Puts a crate beside the authored doll, making it record 1 to the doll's record 0. The
  // quaternion is the identity, w first.
  gc->RestoreCreated("crate", false, Vector3(1, 1, gc->CreationDepth().value_or(0)), Quaternion(1, 0, 0, 0));
  Frames(30);
  const Json base = SandboxSave::Get()->Capture();
  // The damage functions below reach into the records by index, so the layout is checked first:
  // the doll with voxels at 0, the crate with bodies at 1.
  ASSERT_EQ(base["objects"].size(), 2u);
  ASSERT_TRUE(base["objects"][0].contains("doll"));
  ASSERT_FALSE(base["objects"][0]["voxels"].empty());
  ASSERT_FALSE(base["objects"][1]["bodies"].empty());

  // restored counts objects out of two: a spoilt crate record leaves 1, while damage inside a
  // record still gives 2. The says text is looked for in the error of a refused file, otherwise in
  // the landed report's summary.
  const struct {
    const char* what;
    std::function<void(Json&)> damage;
    bool loads;
    int restored;
    const char* says;
  } cases[] = {
      {"not a save at all", [](Json& j) { j = Json::array({1, 2}); }, false, 0, "not a saved sandbox"},
      {"another program's file", [](Json& j) { j["format"] = "someone-else"; }, false, 0, "not a saved sandbox"},
      {"a newer build's", [](Json& j) { j["version"] = 99; }, true, 2, "newer build"},
      {"an older build's, no version", [](Json& j) { j.erase("version"); }, true, 2, "older build"},
      {"a template this build lacks", [](Json& j) { j["objects"][1]["template"] = "crate_mk9"; }, true, 1,
       "no such template"},
      {"a path for a template", [](Json& j) { j["objects"][1]["template"] = "../scenes/SandboxScene"; }, true, 1,
       "no template name"},
      {"a position of words", [](Json& j) { j["objects"][1]["position"] = Json::array({"a", 0, 0}); }, true, 1,
       "no position"},
      {"a position beyond the world", [](Json& j) { j["objects"][1]["position"] = Json::array({1e30, 0, 0}); }, true,
       1, "no position"},
      {"records that are not objects", [](Json& j) { j["objects"] = Json::array({1, "x", nullptr}); }, true, 0,
       "not an object record"},
      {"an absurd grid size", [](Json& j) { j["objects"][0]["voxels"][0]["size"] = Json::array({100000, 100000, 100000}); },
       true, 2, "grid size"},
      {"cells that are not base64", [](Json& j) { j["objects"][0]["voxels"][0]["cells"] = "!!!!"; }, true, 2,
       "not base64"},
      {"another build's model size",
       [](Json& j) {
         // Size and cells change together, 3 x 3 x 3 being 27, so they agree with each other and
         // only the model's size is at odds.
         j["objects"][0]["voxels"][0]["size"] = Json::array({3, 3, 3});
         j["objects"][0]["voxels"][0]["cells"] = "Gw==";  // 27 empty cells
       },
       true, 2, "this build's model is"},
      {"a part and a status unknown",
       [](Json& j) {
         j["objects"][0]["doll"]["parts"][0]["bone"] = "Tail";
         // The braces nest as array, object, pair: a list holding one status whose type is 9.
         j["objects"][0]["doll"]["parts"][1]["statuses"] = Json::array({{{"type", 9}}});
       },
       true, 2, "status this build does not know"},
      {"a lost part unknown", [](Json& j) { j["objects"][0]["doll"]["break_paths"] = Json::array({55}); }, true, 2,
       "lost part this build does not know"},
      {"values of the wrong type",
       [](Json& j) {
         j["objects"][0]["doll"]["is_dead"] = "yes";
         j["objects"][0]["doll"]["hp_total"] = "full";
       },
       true, 2, "its health"},
      {"a body without a rotation", [](Json& j) { j["objects"][1]["bodies"][0]["rotation"] = Json::array({0, 0, 0, 0}); },
       true, 2, "its pose"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so faults do not add up. The sandbox itself is not
    // restarted: a load starts from what the case before it left.
    Json file = base;
    c.damage(file);
    const SandboxSave::Report r = SandboxSave::Get()->LoadJson(file);
    EXPECT_EQ(r.ok, c.loads) << r.Summary();
    if (!r.ok) {
      EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
      // Both refused cases come first in the table, while the authored doll is still standing.
      EXPECT_FALSE(Dolls().empty()) << "a refused file leaves the sandbox as it was";
      continue;
    }
    const SandboxSave::Report& landed = Landed();
    EXPECT_EQ(landed.restored, c.restored);
    EXPECT_NE(landed.Summary().find(c.says), std::string::npos) << landed.Summary();
    EXPECT_LE(gc->count_doll, gc->max_doll);
    // A health value of the wrong type must not end up as NaN or infinity in a live doll.
    for (RagdollController* d : Dolls()) EXPECT_TRUE(std::isfinite(d->hp_total));
  }

  // Damaged files on disk: the slot says so and nothing is cleared.
  const std::string good = base.dump();
  const struct {
    const char* what;
    // A std::string because the noise contains zero bytes. Its length of 11, eight bytes and three
    // zeros, is given outright, as a plain literal would end at the first zero.
    std::string bytes;
  } files[] = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"binary noise", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    // SetUp removed the folder and Capture only fills memory, while ofstream creates no folders
    // itself.
    std::filesystem::create_directories(SandboxSave::Folder());
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // Load reads it. Binary mode keeps the line-end bytes unchanged.
    std::ofstream(SandboxSave::SlotFile(2), std::ios::binary) << f.bytes;
    const size_t objects = gc->lstObjCreated.size();
    const SandboxSave::Report r = SandboxSave::Get()->Load(2);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("damaged"), std::string::npos) << r.error;
    EXPECT_EQ(gc->lstObjCreated.size(), objects);
    EXPECT_FALSE(SandboxSave::ReadSlotInfo(2).error.empty()) << "the popup shows the slot as unreadable";
  }
}

TEST_F(SandboxSavesTest, SlowMotionEasesThePaceAndThePitchAndSurvivesAPause) {
  auto& audio = Engine::AudioSystem::Get();
  Press("ToggleSlowMotion");
  Frames(30);  // the ease is over
  EXPECT_FLOAT_EQ(Time::timeScale, 0.3f);
  EXPECT_FLOAT_EQ(menu->TimeScale, 0.3f);
  EXPECT_LT(audio.pitchScale(), 0.7f);
  // The menu's pace keeper brings back the slowed pace, not the normal one.
  Time::timeScale = 1.0f;
  // A single frame is enough for the pace to be put back.
  Frames(1);
  EXPECT_FLOAT_EQ(Time::timeScale, 0.3f);
  Press("ButtonPause");
  EXPECT_EQ(Time::timeScale, 0.0f);
  Press("ButtonResume");
  EXPECT_FLOAT_EQ(Time::timeScale, 0.3f) << "resuming keeps slow motion";
  Press("ToggleSlowMotion");
  Frames(30);
  // The normal pace is 1.5, not 1, whereas the normal pitch scale is 1.
  EXPECT_FLOAT_EQ(Time::timeScale, 1.5f);
  EXPECT_FLOAT_EQ(audio.pitchScale(), 1.0f);
  // Leaving for the title drops it at once.
  Press("ToggleSlowMotion");
  // Slow motion has to be fully in before leaving, or the checks at the end would show nothing.
  Frames(30);
  Press("ButtonPause");
  Press("ButtonPauseHome");
  // Far fewer than the 30 frames given to the ease above, so pace and pitch must not be easing
  // back.
  Frames(10);
  EXPECT_FLOAT_EQ(Time::timeScale, 1.5f);
  EXPECT_FLOAT_EQ(menu->TimeScale, 1.5f);
  EXPECT_FLOAT_EQ(audio.pitchScale(), 1.0f);
}

}  // namespace
}  // namespace ListPanelsTest
