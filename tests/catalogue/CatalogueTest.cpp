/*
 * Parses a small catalogue of items and categories and checks sorting, lookup, shared entries,
 * placement margins and error texts. DataSandBox::Parse turns item ids in a category into pointers
 * to the items themselves, so an id must exist in the items list. It returns the data, or nothing
 * with the error string filled in. GetList and GetItems give sorted views, while the record keeps
 * its authored order.
 */
#include <gtest/gtest.h>

#include "catalogue/DataSandBox.h"
#include "engine/core/TempAssets.h"

using namespace Orvik::Data::SO;

namespace {

// Item a sits in two categories, a and c tie on order, as do dolls and guns, and categories are
// given both by name and by number.
const char* kCatalogue = R"({
  "lstSceneSandBox": ["SandboxScene", "Map2"],
  "items": [
    {"id": "a", "order": 2, "category": "Tools"},
    {"id": "b", "order": 1, "category": 3, "size": [384, 540]},
    {"id": "c", "order": 2},
    {"id": "d", "order": 0, "input_Type": "Two_Click"}
  ],
  "categorys": [
    {"id": "tools", "category": "Tools", "order": 5, "itemDatas": ["a", "b", "c"]},
    {"id": "dolls", "category": 10, "order": 1, "itemDatas": ["d", "a"]},
    {"id": "guns", "category": "Firearm", "order": 1, "itemDatas": []}
  ],
  "categorysExtend": [{"id": "powers", "category": "Power", "order": 0, "itemDatas": ["d"]}]
})";

TEST(CatalogueTest, OrdersAreStableAndEntriesAreShared) {
  std::string error;
  auto data = DataSandBox::Parse(Engine::Json::parse(kCatalogue), "catalogue.json", error);
  ASSERT_TRUE(data) << error;
  auto tools = data->FindCategory(Category_Item::Tools);
  std::vector<std::string> ids;
  for (auto& i : tools->GetItems()) ids.push_back(i->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"})) << "a and c share order 2: authored order";
  EXPECT_EQ(tools->itemDatas[0]->id, "a") << "the record's own list is untouched";
  std::vector<std::string> cats;
  for (auto& c : data->GetList()) cats.push_back(c->id);
  // dolls and guns share order 1 and keep their authored order; tools has 5. The extended category
  // powers stays out of this list.
  EXPECT_EQ(cats, (std::vector<std::string>{"dolls", "guns", "tools"}));
  EXPECT_EQ(data->FindCategory(Category_Item::Doll)->id, "dolls");
  EXPECT_EQ(data->GetListExtend().size(), 1u);
  // Compares pointers, not ids: both categories hold the very same item, so a change to it shows
  // in both.
  EXPECT_EQ(data->FindCategory(Category_Item::Doll)->itemDatas[1].get(), tools->itemDatas[0].get());
  EXPECT_EQ(data->FindItem("d")->input_Type, Item_Input_Type::Two_Click);
  EXPECT_EQ(data->lstSceneSandBox.size(), 2u);
}

TEST(CatalogueTest, PlacementMarginDefaultsForZeroParts) {
  ItemDataSO zero, sized;
  sized.size = {384, 540};
  EXPECT_EQ(zero.MarginFraction(), Engine::Vector2(0.2f, 0.25f));
  // The size is taken as a share of 1920 by 1080: 384 / 1920 = 0.2 and 540 / 1080 = 0.5. A zero
  // part falls back by itself to 0.2 for x or 0.25 for y, so {96, 0} gives 96 / 1920 = 0.05 and
  // 0.25.
  EXPECT_EQ(sized.MarginFraction(), Engine::Vector2(0.2f, 0.5f));
  sized.size = {96, 0};
  EXPECT_EQ(sized.MarginFraction(), Engine::Vector2(0.05f, 0.25f));
}

TEST(CatalogueTest, BrokenCataloguesNameTheRecord) {
  // Each message must lead to the faulty record, by index and field where there is one, so that an
  // author can find it in a long file.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"items": [{"id": "a", "order": "first"}]})", "catalogue.json: object 'items[0]' field 'order': expected an integer"},
      {R"({"items": [{"id": "a"}, {"id": "a"}]})", "item 1 needs an id of its own"},
      {R"({"categorys": [{"id": "x", "itemDatas": ["ghost"]}]})", "object 'categorys[0]' field 'itemDatas': no item with id 'ghost'"},
      {R"({"categorys": [{"id": "x", "category": "Wands"}]})", "unknown value \"Wands\""},
      {R"({"shelves": []})", "unknown key 'shelves'"},
  };
  for (auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(DataSandBox::Parse(Engine::Json::parse(text), "catalogue.json", error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  // An empty asset tree, so the catalogue is absent: Load must fail and name the file it looked
  // for.
  TestSupport::TempAssets assets;
  std::string error;
  EXPECT_FALSE(DataSandBox::Load("catalogue.json", error));
  EXPECT_NE(error.find("catalogue.json"), std::string::npos);
}

}  // namespace
