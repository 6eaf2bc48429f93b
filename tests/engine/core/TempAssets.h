/*
 * Makes a fresh temporary folder the asset root for as long as the object lives, so loaders under
 * test read the files written here.
 */
#pragma once
// A throwaway asset root for data-loading tests; the previous root comes back afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"

namespace TestSupport {

class TempAssets {
 public:
  TempAssets() {
    // The process id keeps parallel test runs apart, and the counter keeps instances within one
    // process apart.
    root_ = std::filesystem::temp_directory_path() /
            ("orvik-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(root_);
    Engine::Assets::SetRoot(root_);
  }
  ~TempAssets() {
    Engine::Assets::ResetRoot();
    // With an error code, a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Write(const std::string& rel, const std::string& text) const {
    const auto p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  static inline int counter_ = 0;
};

}  // namespace TestSupport
