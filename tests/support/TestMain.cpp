#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read the packaged assets in the source tree and keep settings out of the user's home.
  setenv("ORVIK_ASSETS", ORVIK_ASSET_ROOT, 0);
  return RUN_ALL_TESTS();
}
