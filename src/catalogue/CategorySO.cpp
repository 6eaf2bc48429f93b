/*
 * Sorts a copy of the pointer list: the authored order stays, and the entries themselves are
 * shared.
 */
#include "catalogue/CategorySO.h"

#include <algorithm>

namespace Orvik::Data::SO {

std::vector<std::shared_ptr<ItemDataSO>> CategorySO::GetItems() const {
  auto items = itemDatas;
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
  return items;
}

}  // namespace Orvik::Data::SO
