#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read the packaged assets in the source tree and keep settings out of the user's home.
  setenv("ORVIK_ASSETS", ORVIK_ASSET_ROOT, 0);
  const auto data = std::filesystem::temp_directory_path() / ("orvik-test-data-" + std::to_string(::getpid()));
  setenv("ORVIK_DATA_DIR", data.c_str(), 0);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("orvik-test-" + std::to_string(::getpid())), ec);
  return rc;
}
