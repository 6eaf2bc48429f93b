#include <gtest/gtest.h>

#include "DollFixture.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"
#include "destruction/VoxelObject.h"

namespace {

using namespace Engine;
using Orvik::Action::ActionDragDoll;
using Orvik::Controller::Color_HP;
using Orvik::Controller::RagdollController;
using Orvik::Helper::RagdollAttachBone;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The doll files are generated: committed ones that drift from their generators would be
// overwritten, edits and all, the next time anyone regenerates.
TEST(GameDollTemplates, TheGeneratorsMakeTheCommittedDollFiles) {
  const auto tools = std::filesystem::path(ORVIK_BINARY_DIR) / "tools";
  if (!std::filesystem::exists(tools / "content") || !std::filesystem::exists(tools / "ragdollgen"))
    GTEST_SKIP() << "content or ragdollgen not built";
  EXPECT_EQ(std::system(((tools / "content").string() + " --check").c_str()), 0)
      << "models or fragment files out of date: run content";
  const auto out = TestSupport::TempPath("orvik-ragdollgen");
  std::filesystem::remove_all(out);
  ASSERT_EQ(std::system(((tools / "ragdollgen").string() + " " + out.string()).c_str()), 0);
  const auto committed = std::filesystem::path(ORVIK_ASSET_ROOT) / "templates";
  for (const char* look : {"red", "blue", "green"}) {
    for (const std::string& file : {std::string("Doll_") + look + ".json", std::string("doll_") + look + "_ui.json"})
      EXPECT_EQ(Slurp(out / "templates" / file), Slurp(committed / file)) << file << " out of date: run ragdollgen assets";
  }
  std::filesystem::remove_all(out);
}

// The doll tests' floor, time and effects, once for each look.
class GameDollTemplatesTest : public DollTests::DollTest, public ::testing::WithParamInterface<const char*> {};

// Every physical bone of every look ends up with a drag handle that finds the voxel part on
// that bone; the part is loaded with its fragments and sits on its attachment; the attachments
// know the parts jointed above and below them; the head is the part whose loss kills.
TEST_P(GameDollTemplatesTest, EveryBoneGetsItsPartLinkedAndLoaded) {
  const std::string look = GetParam();
  GameObject* doll = Templates::Instantiate("Doll_" + look, nullptr, Vector3(0), Euler(0, 180, 0));
  ASSERT_NE(doll, nullptr);
  auto* controller = doll->GetComponent<RagdollController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->color_HP, look == "green" ? Color_HP::Gray : Color_HP::Red);
  ActionDragDoll* posture = controller->GetActionDragDoll();
  ASSERT_NE(posture, nullptr);
  const double end = Time::time() + 1.0;
  while (Time::time() < end) World::Get().Step(1.0f / 60.0f);
  ASSERT_TRUE(posture->Initialized());

  EXPECT_EQ(posture->lstBoneRagdoll.size(), 14u) << "the twelve bones of the chain and the two feet";
  for (const auto& handle : posture->lstBoneRagdoll) {
    Orvik::Action::DraggerDoll* bone = handle.Get();
    ASSERT_NE(bone, nullptr);
    SCOPED_TRACE(bone->gameObject()->name());
    RagdollAttachBone* attach = bone->GetAttachBone();
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->gameObject()->parent(), bone->gameObject());
    EXPECT_EQ(attach->is_dead_if_break, bone->gameObject()->name() == "Head");
    auto* model = attach->target ? attach->target->GetComponent<VoxelDestruction::VoxelObject>() : nullptr;
    ASSERT_NE(model, nullptr);
    EXPECT_GT(model->GetVoxelCount(), 0);
    EXPECT_GT(model->GetTotalFragmentActive(), 1) << "crumbles into several pieces";
    EXPECT_LT(glm::length(attach->target->transform().position() - attach->transform().position()), 1e-3f);
    if (bone->gameObject()->name() != "Pelvis") {
      EXPECT_NE(attach->parentBone.Get(), nullptr);
    }
  }
  auto* forearm = RagdollAttachBone::GetByID(controller->GetRagdollId() + "_LowerArm_L");
  ASSERT_NE(forearm, nullptr);
  EXPECT_EQ(forearm->parentBone->name(), "UpperArm_L");
  auto* thigh = RagdollAttachBone::GetByID(controller->GetRagdollId() + "_UpperLeg_R");
  ASSERT_NE(thigh, nullptr);
  ASSERT_EQ(thigh->lstChildsBone.size(), 1u);
  EXPECT_EQ(thigh->lstChildsBone[0]->name(), "LowerLeg_R");
}

INSTANTIATE_TEST_SUITE_P(Looks, GameDollTemplatesTest, ::testing::Values("red", "blue", "green"));

}  // namespace
