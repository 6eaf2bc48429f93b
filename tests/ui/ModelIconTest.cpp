// Every entry of the shipped catalogue gets a list icon that shows its model.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/DataSandBox.h"
#include "engine/core/Assets.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "ui/ModelIcon.h"

namespace {

using Orvik::UI::ModelIcon;

TEST(ModelIconTest, EveryCatalogueEntryHasAnIconWithItsModelInIt) {
  auto context = Engine::HeadlessContext::Create();
  ASSERT_TRUE(context) << "no EGL surfaceless GLES 3 context";
  auto renderer = Engine::RenderSystem::Create(320, 240);
  ASSERT_TRUE(renderer);
  Engine::Templates::ClearCache();
  std::string error;
  auto data = Orvik::Data::SO::DataSandBox::Load(Orvik::Data::SO::DataSandBox::DefaultPath, error);
  ASSERT_TRUE(data) << error;
  for (const auto& entry : data->items) {
    const std::string& model = entry->templateUI.empty() ? entry->templateDrag : entry->templateUI;
    SCOPED_TRACE(entry->id + " (" + model + ")");
    const std::vector<uint8_t> rgba = ModelIcon::Pixels(model);
    ASSERT_EQ(rgba.size(), size_t(ModelIcon::kSize) * ModelIcon::kSize * 4);
    // The background is clear; the model must cover a fair part of the picture.
    size_t covered = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) covered += (rgba[i] | rgba[i + 1] | rgba[i + 2] | rgba[i + 3]) ? 1 : 0;
    EXPECT_GT(covered, rgba.size() / 4 / 50);
  }
  Engine::World::Get().Reset();
  ModelIcon::Clear();
}

}  // namespace
