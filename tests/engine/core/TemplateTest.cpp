/*
 * Loads object templates and scenes from JSON written to a temporary asset root and checks the
 * resulting objects, the error messages and the world dump. Holder and Partner declare fields of
 * many kinds and refer to each other, which exercises field parsing and reference resolving
 * together. Broken inputs must leave the world as it was and name the place of the mistake. Scene
 * tests then cover loading spread over frames, replacing against adding, and objects that outlive
 * their scene.
 */
#include <gtest/gtest.h>

#include "engine/core/TempAssets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StateDump.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

enum class Mode { Passive, Active, Fragment };

// A plain struct with declared fields of its own, so a list of them can be read inside a
// component; an error within it is reported as "slots.label".
struct Slot {
  std::string label;
  int count = 0;
  static void DeclareFields(auto& f) { f("label", &Slot::label)("count", &Slot::count); }
};

class Holder : public Component {
  ORVIK_COMPONENT(Holder)
 public:
  float strength = 1;
  int hits = 0;
  std::string label;
  Vector3 offset{0};
  Mode mode = Mode::Passive;
  Ref<GameObject> target;
  std::vector<Slot> slots;
  // Left out of DeclareFields, so it is not template data; Awake sets it as evidence for the test.
  bool sawPartnerField = false;
  static void DeclareFields(auto& f) {
    f("strength", &Holder::strength)("hits", &Holder::hits)("label", &Holder::label)("offset", &Holder::offset)(
        "mode", &Holder::mode)("target", &Holder::target)("slots", &Holder::slots);
  }
  void Awake() override;
};

class Partner : public Component {
  ORVIK_COMPONENT(Partner)
 public:
  Ref<Holder> holder;
  float weight = 0;
  static void DeclareFields(auto& f) { f("holder", &Partner::holder)("weight", &Partner::weight); }
};

// Defined after Partner because the body reads its weight, which needs the complete type. In the
// rig, that partner sits on the inactive Hand and has weight 7.5.
void Holder::Awake() {
  // Fields of every component in the template are set before any of them wakes.
  if (auto* p = GetComponentInChildren<Partner>(true)) sawPartnerField = p->weight == 7.5f;
}

}  // namespace

// These names are the JSON spelling of the values: "Fragment" is read into Mode::Fragment, and the
// dump writes the same word back.
ORVIK_ENUM_NAMES(Mode, {Mode::Passive, "Passive"}, {Mode::Active, "Active"}, {Mode::Fragment, "Fragment"})
ORVIK_REGISTER_COMPONENT(Holder)
ORVIK_REGISTER_COMPONENT(Partner)

namespace {

// Reference paths start at the template's root. Holder on the root points down to Hand while
// Partner on Hand points back up to Holder, so neither can be filled in before the other's object
// exists.
const char* kGood = R"({
  "name": "Rig", "tag": "item", "layer": 12, "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [ { "type": "Holder", "strength": 2.5, "hits": 3, "label": "hi", "offset": [0, 1, 0],
                    "mode": "Fragment", "target": {"ref": "Arm/Hand"},
                    "slots": [ {"label": "a", "count": 1}, {"label": "b", "count": 2} ] } ],
  "children": [
    { "name": "Arm", "position": [0, 1, 0], "children": [
      { "name": "Hand", "active": false, "components": [ { "type": "Partner", "holder": {"ref": ""}, "weight": 7.5 } ] } ] },
    { "template": "bolt", "name": "Bolt1", "position": [0, 0, 2] } ]
})";
// Used as a nested template by the rig, which renames it Bolt1 and moves it but leaves the tag and
// the child "Head" to this file.
const char* kBolt = R"({ "name": "Bolt", "tag": "metal", "components": [ { "type": "Partner", "holder": null } ],
  "children": [ { "name": "Head" } ] })";

// The assets member is built with the fixture, before SetUp writes into it, and is removed after
// TearDown. The template cache is cleared at both ends so that one test's parsed files do not
// reach the next.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Templates::ClearCache();
    assets.Write("templates/rig.json", kGood);
    assets.Write("templates/bolt.json", kBolt);
  }
  void TearDown() override {
    World::Get().Reset();
    Templates::ClearCache();
  }
  TestSupport::TempAssets assets;
};

TEST_F(TemplateTest, InstantiateSetsFieldsResolvesReferencesAndNestsTemplates) {
  GameObject* rig = Templates::Instantiate("rig", nullptr, {5, 0, 0}, IdentityRotation());
  ASSERT_NE(rig, nullptr);
  auto* h = rig->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(rig->tag(), "item");
  EXPECT_EQ(rig->layer(), 12);
  EXPECT_EQ(rig->transform().position(), Vector3(5, 0, 0)) << "the given pose wins over the template's";
  EXPECT_FLOAT_EQ(h->strength, 2.5f);
  EXPECT_EQ(h->hits, 3);
  EXPECT_EQ(h->mode, Mode::Fragment);
  ASSERT_EQ(h->slots.size(), 2u);
  EXPECT_EQ(h->slots[1].count, 2);
  EXPECT_EQ(h->target.Get(), rig->Find("Arm/Hand"));
  auto* hand = rig->Find("Arm/Hand");
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_EQ(hand->GetComponent<Partner>()->holder.Get(), h);
  EXPECT_TRUE(h->sawPartnerField);
  EXPECT_FALSE(hand->GetComponent<Partner>()->awoken()) << "inactive objects stay asleep";
  GameObject* bolt = rig->Find("Bolt1");
  ASSERT_NE(bolt, nullptr);
  // The rig gives no tag for Bolt1, so the value comes from the nested file, while the name and
  // position come from the rig.
  EXPECT_EQ(bolt->tag(), "metal");
  EXPECT_NE(bolt->Find("Head"), nullptr);
  EXPECT_EQ(bolt->transform().localPosition(), Vector3(0, 0, 2));

  // Each instance is its own tree: references point inside their own copy.
  GameObject* rig2 = Templates::Instantiate("rig");
  // Both rigs exist at this point, so a reference resolved by a world-wide search could land in
  // the first one.
  EXPECT_EQ(rig2->GetComponent<Holder>()->target.Get(), rig2->Find("Arm/Hand"));
}

struct BadCase {
  const char* name;
  const char* json;
  const char* message;  // part of the error
};

TEST_F(TemplateTest, BrokenTemplatesNameFileObjectAndFieldAndLeaveNothing) {
  const std::vector<BadCase> cases = {
      {"unknown component", R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]})",
       "templates/bad.json: object 'A/B': unknown component 'Nope'"},
      {"unknown field", R"({"name": "A", "components": [{"type": "Holder", "strenght": 1}]})",
       "templates/bad.json: object 'A' field 'strenght': unknown field"},
      {"wrong type", R"({"name": "A", "components": [{"type": "Holder", "hits": "many"}]})",
       "templates/bad.json: object 'A' field 'hits': expected an integer, got a string"},
      {"wrong vector", R"({"name": "A", "components": [{"type": "Holder", "offset": [1, 2]}]})",
       "object 'A' field 'offset': expected [x, y, z]"},
      {"unknown enum name", R"({"name": "A", "components": [{"type": "Holder", "mode": "Wild"}]})",
       "field 'mode': unknown value \"Wild\""},
      {"nested field", R"({"name": "A", "components": [{"type": "Holder", "slots": [{"label": 3}]}]})",
       "field 'slots.label'"},
      {"dangling reference", R"({"name": "A", "components": [{"type": "Holder", "target": {"ref": "Nowhere"}}]})",
       "templates/bad.json: object 'A' field 'target': dangling reference 'Nowhere'"},
      {"reference without the component",
       R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "Partner", "holder": {"ref": "B"}}]})",
       "object 'B' has no Holder"},
      {"unknown object key", R"({"name": "A", "colour": 1})", "templates/bad.json: object 'A': unknown key 'colour'"},
      {"unknown layer", R"({"name": "A", "layer": "Nowhere"})", "unknown layer"},
      {"missing nested template", R"({"name": "A", "children": [{"template": "ghost"}]})", "templates/ghost.json"},
      {"not json", R"({"name": )", "templates/bad.json: not valid JSON"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the same bad.json, so a cached parse would hide the new text.
    Templates::ClearCache();
    assets.Write("templates/bad.json", c.json);
    LogCapture cap;
    // Some cases fail on a child or on a reference, when part of the tree may already exist; an
    // equal count afterwards shows that nothing of it stayed.
    const size_t before = World::Get().objectCount();
    EXPECT_EQ(Templates::Instantiate("bad"), nullptr);
    EXPECT_EQ(World::Get().objectCount(), before);
    // Stops the test here on a mismatch, because the next line reads the first entry. One mistake
    // must give exactly one error.
    ASSERT_EQ(cap.CountLevel(LogLevel::Error), 1);
    EXPECT_NE(cap.Entries()[0].text.find(c.message), std::string::npos) << cap.Entries()[0].text;
    // Validate hands the problem back as text, and it must contain the same message part as the
    // logged error.
    auto err = Templates::Validate("bad");
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find(c.message), std::string::npos);
  }
}

TEST_F(TemplateTest, DumpListsObjectsWithTheirDeclaredFields) {
  Templates::Instantiate("rig");
  Json d = DumpWorld();
  // Points into d, so the dump must stay alive and unchanged while it is used.
  const Json* rig = nullptr;
  for (auto& o : d["objects"])
    if (o["path"] == "Rig") rig = &o;
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ((*rig)["tag"], "item");
  const Json& h = (*rig)["components"][0];
  EXPECT_EQ(h["type"], "Holder");
  EXPECT_EQ(h["mode"], "Fragment");
  // The dump writes the path from the top of the scene, where the template's own "Arm/Hand"
  // started below the rig.
  EXPECT_EQ(h["target"]["ref"], "Rig/Arm/Hand");
  EXPECT_EQ(h["slots"][1]["label"], "b");
}

// Counts wake-ups in a static, shared by all instances, so a test must zero it before loading.
class Tally : public Component {
  ORVIK_COMPONENT(Tally)
 public:
  static inline int awake = 0;
  void Awake() override { ++awake; }
};
ORVIK_REGISTER_COMPONENT(Tally)

TEST_F(TemplateTest, SceneLoadsReplaceOrAddWithProgressAndPersistentObjectsSurvive) {
  std::string objects;
  // Builds o0 to o19 as a comma-separated list; the first gets no comma, since JSON does not allow
  // a leading one.
  for (int i = 0; i < 20; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "o)" + std::to_string(i) + R"(", "components": [{"type": "Tally"}]})";
  assets.Write("scenes/Big.json", R"({"name": "Big", "objects": [)" + objects +
                                      R"(, {"name": "Keeper", "persistent": true}]})");
  assets.Write("scenes/Small.json", R"({"name": "Small", "objects": [{"name": "s"}]})");

  Tally::awake = 0;
  // Big holds 21 objects, the 20 with a Tally plus Keeper, so at 8 a frame it takes at least three
  // frames: 8, 16, 21.
  SceneManager::objectsPerFrame = 8;
  auto load = SceneManager::LoadSceneAsync("Big");
  std::vector<float> progress;
  while (!load->isDone()) {
    World::Get().Step(1 / 60.0f);
    progress.push_back(load->progress());
    // Ends the test if the load never finishes, instead of looping for ever.
    ASSERT_LT(progress.size(), 20u);
    if (!load->isDone()) {
      EXPECT_EQ(Tally::awake, 0) << "nothing wakes before the scene is complete";
    }
  }
  EXPECT_GE(progress.size(), 3u) << "spread over frames";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(Tally::awake, 20);
  EXPECT_EQ(World::Get().activeScene().name(), "Big");
  // Keeper is listed in Big but marked persistent, so it is looked up in the persistent scene.
  EXPECT_NE(World::Get().persistentScene().Find("Keeper"), nullptr);

  SceneManager::LoadScene("Small", LoadSceneMode::Additive);
  EXPECT_NE(World::Get().FindScene("Big"), nullptr);
  SceneManager::LoadScene("Small");
  EXPECT_EQ(World::Get().FindScene("Big"), nullptr);
  // The Small added before is gone as well as Big, leaving just the new one; the persistent scene
  // is not part of this list.
  EXPECT_EQ(World::Get().scenes().size(), 1u);
  EXPECT_NE(World::Get().persistentScene().Find("Keeper"), nullptr) << "persistent objects survive";
}

TEST_F(TemplateTest, ABrokenSceneIsReportedAndTheCurrentSceneStays) {
  assets.Write("scenes/Ok.json", R"({"name": "Ok", "objects": [{"name": "a"}]})");
  // The first object is valid and the second is not, so the failure comes after a good object has
  // been read and must still leave no scene behind.
  assets.Write("scenes/Broken.json", R"({"name": "Broken", "objects": [{"name": "a"}, {"name": "b", "components": [{"type": "Nope"}]}]})");
  SceneManager::LoadScene("Ok");
  LogCapture cap;
  EXPECT_EQ(SceneManager::LoadScene("Broken"), nullptr);
  EXPECT_TRUE(cap.ContainsSubstring("scenes/Broken.json: object 'b': unknown component 'Nope'"));
  EXPECT_EQ(World::Get().activeScene().name(), "Ok");
  EXPECT_EQ(World::Get().FindScene("Broken"), nullptr);
  // A scene with no file fails in the same way, with a null result and an error naming the scene.
  EXPECT_EQ(SceneManager::LoadScene("Missing"), nullptr);
  EXPECT_TRUE(cap.ContainsSubstring("Scene 'Missing' could not be loaded"));
}

}  // namespace
