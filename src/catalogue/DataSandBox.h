#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CategorySO.h"

namespace Orvik::Data::SO {

// The catalogue root, read from a JSON file among the assets:
//   { "lstSceneSandBox": ["SandboxScene"],
//     "items": [ {"id": "crate", "templateDrag": "crate", "order": 1, "category": "Tools", ...} ],
//     "categorys": [ {"id": "tools", "icon": "icons/tools.png", "category": "Tools", "order": 2,
//                     "itemDatas": ["crate", "ball"]} ],
//     "categorysExtend": [ ... ] }
// Categories list entries by id, so one entry can sit in several categories.
struct DataSandBox {
  std::vector<std::string> lstSceneSandBox;
  std::vector<std::shared_ptr<CategorySO>> categorys;
  std::vector<std::shared_ptr<CategorySO>> categorysExtend;
  std::vector<std::shared_ptr<ItemDataSO>> items;  // every entry, in file order

  std::vector<std::shared_ptr<CategorySO>> GetList() const;
  std::vector<std::shared_ptr<CategorySO>> GetListExtend() const;

  // The first category of that kind in authored order, or none.
  std::shared_ptr<CategorySO> FindCategory(Category_Item kind) const;
  std::shared_ptr<ItemDataSO> FindItem(const std::string& id) const;

  static constexpr const char* DefaultPath = "catalogue.json";
  // Null with `error` set when the file is missing or wrong; the message names the record.
  static std::shared_ptr<DataSandBox> Load(const std::string& assetPath, std::string& error);
  static std::shared_ptr<DataSandBox> Parse(const Engine::Json& json, const std::string& file, std::string& error);
};

}  // namespace Orvik::Data::SO
