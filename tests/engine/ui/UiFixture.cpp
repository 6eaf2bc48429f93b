#include "engine/ui/UiFixture.h"

namespace UiTest {

std::unique_ptr<HeadlessContext> UiFixture::context;
std::unique_ptr<RenderSystem> UiFixture::renderer;

namespace {
// The interface's GL objects and the renderer go before the context does.
class UiEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    Engine::World::Get().Reset();
    Engine::UiSystem::Get().Shutdown();
    UiFixture::renderer.reset();
    UiFixture::context.reset();
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);
}  // namespace

}  // namespace UiTest
