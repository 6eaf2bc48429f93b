// An item's carving numbers at work on destructible scenery it meets.
#include <gtest/gtest.h>

#include "destruction/VoxelDestructAction.h"
#include "destruction/VoxelFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"

namespace VoxelTests {
namespace {

using Orvik::Action::VoxelDestructAction;

constexpr int kDestructibleLayer = 15;

class VoxelDestructActionTest : public VoxelWorldTest {};

// A destructible piece that comes into an item's trigger volume is carved at strength 5, from
// the point of its bounds nearest the item, along the way its body moves: nowhere for a body at
// rest, along its velocity for a moving one, and along the item's forward without a body.
TEST_F(VoxelDestructActionTest, ATriggerEntryCarvesAlongThePiecesMotion) {
  const std::string path = WriteModel("piece", {{{4, 4, 4}, Box({4, 4, 4})}});
  struct Case {
    const char* name;
    bool body;
    Vector3 velocity;
    const char* normal;
  } cases[] = {
      {"resting", true, Vector3(0), "normal: (0.00, 0.00, 0.00)"},
      {"moving", true, Vector3(0, 0, -3), "normal: (0.00, 0.00, -1.00)"},
      {"bodiless", false, Vector3(0), "normal: (-1.00, 0.00, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoxelObject* piece = Spawn(path, [](VoxelObject& v) {
      v.destructible = true;
      v.createCollider = false;
      v.debug = true;
    });
    GameObject* o = piece->gameObject();
    o->SetLayer(kDestructibleLayer);
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f));
    if (c.body) {
      auto* body = o->parent()->AddComponent<RigidBody>();
      body->SetUseGravity(false);
      Frames(1);
      body->SetVelocity(c.velocity);
    }
    GameObject* item = GameObject::Create("Cutter");
    item->transform().SetPositionAndRotation(Vector3(0, -5, 0), Euler(0, -90, 0));
    item->AddComponent<RigidBody>()->SetKinematic(true);
    auto* volume = item->AddComponent<BoxCollider>();
    volume->SetSize(Vector3(0.5f));
    volume->SetTrigger(true);
    item->AddComponent<VoxelDestructAction>();
    Frames(1);

    LogCapture log;
    item->transform().SetPosition(o->transform().position());
    Frames(1);
    EXPECT_TRUE(log.Contains("destroys item  Model"));
    EXPECT_TRUE(log.ContainsSubstring("Destruction entering with strength: 5,"));
    std::string seen;
    for (const auto& e : log.Entries()) seen += e.text + "\n";
    EXPECT_TRUE(log.ContainsSubstring(c.normal)) << "carved along the piece's motion; logged:\n" << seen;
    World::Get().Reset();
  }
}

}  // namespace
}  // namespace VoxelTests
