/*
 * Reads a text asset, checking the path first so that a refused path and a failed read give
 * different messages.
 */
#include "engine/core/AssetText.h"

#include "engine/core/Assets.h"

namespace Engine {

std::optional<std::string> ReadAssetText(const std::string& path, std::string& error) {
  if (!Assets::Resolve(path)) {
    error = path + ": asset path refused";
    return std::nullopt;
  }
  auto text = Assets::ReadAllText(path);
  if (!text) error = path + ": no such asset";
  return text;
}

}  // namespace Engine
