#pragma once
#include <optional>
#include <string>

namespace Engine {

// Reads a packaged text asset for the data loaders, with a message naming the file on failure.
std::optional<std::string> ReadAssetText(const std::string& path, std::string& error);

}  // namespace Engine
