#include "engine/render/RenderFixture.h"

#include <string>

#include "engine/core/Log.h"

namespace RenderTest {

using FrameSizeTest = RenderFixture;

// A frame the renderer cannot allocate (8192 x 8192 took 4.8 GB on llvmpipe and still failed
// in GL) is drawn smaller, in the same shape, with a warning; sizes it can draw are left alone.
TEST_F(FrameSizeTest, ASizeTooLargeToAllocateIsDrawnSmallerInTheSameShape) {
  LogCapture log;
  renderer->Resize(1920, 1080);
  EXPECT_EQ(renderer->width(), 1920);
  EXPECT_EQ(renderer->height(), 1080);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);

  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{8192, 8192}, Case{8192, 4096}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    LogCapture shrink;
    renderer->Resize(c.width, c.height);
    const int w = renderer->width(), h = renderer->height();
    EXPECT_LT(static_cast<double>(w) * h, static_cast<double>(c.width) * c.height);
    EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(c.width) / c.height, 0.02 * c.width / c.height);
    EXPECT_TRUE(renderer->frame().valid());
    EXPECT_TRUE(shrink.ContainsSubstring("Screen size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                         " is more than the renderer can allocate"));
    // Asked again (a window resizes every frame): the same size, told once.
    renderer->Resize(c.width, c.height);
    EXPECT_EQ(renderer->width(), w);
    EXPECT_EQ(shrink.CountLevel(LogLevel::Warning), 1);
  }
}

}  // namespace RenderTest
