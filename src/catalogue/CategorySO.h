#pragma once
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ItemDataSO.h"

namespace Orvik::Data::SO {

struct CategorySO : IdData {
  std::string icon;
  Category_Item category = Category_Item::None;
  // Entries are shared between categories: showing a category writes its kind into them.
  std::vector<std::shared_ptr<ItemDataSO>> itemDatas;
  int32_t order = 0;

  // A new list ordered by `order`, equal orders in authored order.
  std::vector<std::shared_ptr<ItemDataSO>> GetItems() const;
};

}  // namespace Orvik::Data::SO
