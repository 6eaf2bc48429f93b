#include "engine/render/RenderFixture.h"

namespace RenderTest {

std::unique_ptr<HeadlessContext> RenderFixture::context;
std::unique_ptr<RenderSystem> RenderFixture::renderer;

namespace {
// The renderer is a world system: it must go before the world and the context do.
class RenderEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    RenderFixture::renderer.reset();
    RenderFixture::context.reset();
  }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);
}  // namespace

}  // namespace RenderTest
