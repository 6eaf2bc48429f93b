#pragma once
// Scratch paths of this test process only, so suites running side by side (several builds on
// one machine) never write over each other's files.
#include <filesystem>
#include <string>

#include <unistd.h>

namespace TestSupport {

inline std::filesystem::path TempPath(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("orvik-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

}  // namespace TestSupport
