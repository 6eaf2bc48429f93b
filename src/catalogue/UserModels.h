#pragma once
// Players' own models: every .vox file in the models/ folder of the user's data folder (beside
// the stored settings) becomes an entry of the MY MODELS category. Each entry gets two
// templates made in memory: the destructible item dragged into the sandbox (a voxel object on
// layer Item_destructible with a rigid body, a convex collider from its mesh, a DraggerItem,
// its mass from its voxel count) and the list's preview. A file that cannot be read is listed
// with its error instead of an item.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/DataSandBox.h"
#include "engine/core/Math.h"

namespace Orvik::Data {

class UserModels {
 public:
  static constexpr const char* CategoryId = "my_models";
  static constexpr const char* TemplatePrefix = "usermodel_";

  struct Entry {
    std::filesystem::path file;
    std::string id;            // "my_" + the file's name, made safe
    std::string templateDrag;  // empty for a broken file
    std::string templateUI;
    std::string error;
    std::vector<std::string> warnings;  // what import mode said about the file
    int voxels = 0;
    Engine::Vector3Int size{0};
    int step = 1;              // 2 or more: scaled down
    float objectScale = 0;     // metres per voxel
    float mass = 0;
    bool changed = false;      // new or rewritten since the last look
  };

  // models/ in the user's data folder; empty when there is no data folder.
  static std::filesystem::path Folder();
  // Looks at the folder again (creating it when missing) and puts the MY MODELS category, with
  // an entry per file in name order, at the end of `data`'s categories, replacing the one an
  // earlier look put there. Unchanged files are not read again.
  static std::vector<Entry> Refresh(SO::DataSandBox& data);
  // Forgets what earlier looks read, as a new start would (the files beside the models stay).
  static void ForgetLooks();
  // The entries of the last look.
  static const std::vector<Entry>& Entries();
  // The templates' size: metres per voxel for a model whose longest side is `side` voxels, and
  // the mass of `voxels` voxels of that size.
  static float ScaleFor(int side);
  static float MassFor(int voxels, float scale);
};

}  // namespace Orvik::Data
