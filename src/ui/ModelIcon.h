#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderTexture.h"

namespace Orvik::UI {

// List icons drawn from the entries' own models: the template is built out of sight, framed
// by the renderer on a clear background and thrown away; the picture is kept per template for
// the rest of the run (and rebuilt when the renderer changes).
class ModelIcon {
 public:
  static constexpr int kSize = 256;
  // Null without a renderer or when the template cannot be built.
  static Engine::TexturePtr ForTemplate(const std::string& templateName);
  // The icon's RGBA pixels (drawn first when it is not yet); empty when there is none.
  static std::vector<uint8_t> Pixels(const std::string& templateName);
  static void Clear();
  // Drops one template's picture, so the next call draws it again.
  static void Forget(const std::string& templateName) { Cache().erase(templateName); }

 private:
  struct Entry {
    std::unique_ptr<Engine::RenderTexture> target;
    const void* renderer = nullptr;
  };
  static std::map<std::string, Entry>& Cache();
};

}  // namespace Orvik::UI
