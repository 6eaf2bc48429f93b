/*
 * Reads the sandbox catalogue from JSON and answers lookups and sorted listings over it. Load
 * turns the asset text into JSON for Parse, which checks the root's keys, reads the entries and
 * then both category lists, resolving each listed id to an entry already read. A failed step sets
 * the error and returns null, so a half-read catalogue is never handed out. The item list and the
 * categories point to the same entries, so a change made through one shows in the others.
 */
#include "catalogue/DataSandBox.h"

#include <algorithm>
#include <map>

#include "engine/core/AssetText.h"

namespace Orvik::Data::SO {

namespace {

// The list comes in by value, so sorting leaves the authored order alone, which FindCategory
// relies on.
std::vector<std::shared_ptr<CategorySO>> SortedByOrder(std::vector<std::shared_ptr<CategorySO>> list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
  return list;
}

std::string Where(const std::string& file, const std::string& what) { return file + ": " + what; }

}  // namespace

std::vector<std::shared_ptr<CategorySO>> DataSandBox::GetList() const { return SortedByOrder(categorys); }
std::vector<std::shared_ptr<CategorySO>> DataSandBox::GetListExtend() const { return SortedByOrder(categorysExtend); }

std::shared_ptr<CategorySO> DataSandBox::FindCategory(Category_Item kind) const {
  // Searches the main list only; a kind present just in categorysExtend gives null.
  for (auto& c : categorys)
    if (c->category == kind) return c;
  return nullptr;
}

std::shared_ptr<ItemDataSO> DataSandBox::FindItem(const std::string& id) const {
  for (auto& i : items)
    if (i->id == id) return i;
  return nullptr;
}

std::shared_ptr<DataSandBox> DataSandBox::Load(const std::string& assetPath, std::string& error) {
  auto text = Engine::ReadAssetText(assetPath, error);
  if (!text) return nullptr;
  // The false turns parse exceptions off: bad text comes back as a discarded value, checked next.
  Engine::Json j = Engine::Json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    error = assetPath + ": not valid JSON";
    return nullptr;
  }
  return Parse(j, assetPath, error);
}

std::shared_ptr<DataSandBox> DataSandBox::Parse(const Engine::Json& j, const std::string& file, std::string& error) {
  if (!j.is_object()) {
    error = Where(file, "the catalogue must be a JSON object");
    return nullptr;
  }
  auto data = std::make_shared<DataSandBox>();
  for (auto& [key, value] : j.items()) {
    // Every key is optional, so without this check a misspelt one would just leave its list empty.
    if (key != "lstSceneSandBox" && key != "items" && key != "categorys" && key != "categorysExtend") {
      error = Where(file, "unknown key '" + key + "'");
      return nullptr;
    }
  }
  Engine::FieldReadContext ctx;
  ctx.file = file;
  if (j.contains("lstSceneSandBox")) {
    ctx.objectPath = "catalogue";
    ctx.field = "lstSceneSandBox";
    if (auto err = Engine::FieldCodec<std::vector<std::string>>::Read(j["lstSceneSandBox"], data->lstSceneSandBox, ctx)) {
      error = ctx.Where() + ": " + *err;
      return nullptr;
    }
  }
  // Entries are read before categories, wherever they stand in the file, because this map turns a
  // category's ids into entries.
  std::map<std::string, std::shared_ptr<ItemDataSO>> byId;
  if (j.contains("items")) {
    if (!j["items"].is_array()) {
      error = Where(file, "items must be a list");
      return nullptr;
    }
    for (size_t i = 0; i < j["items"].size(); ++i) {
      auto item = std::make_shared<ItemDataSO>();
      ctx.objectPath = "items[" + std::to_string(i) + "]";
      // The field name left by an earlier read must not carry over into this entry's context.
      ctx.field.clear();
      if (auto err = Engine::ReadFields(Engine::FieldsOf<ItemDataSO>(), item.get(), j["items"][i], ctx)) {
        error = *err;
        return nullptr;
      }
      // Categories refer to entries by id, so a shared id would be ambiguous. If the first two
      // entries are both "crate", the message names item 1, counting from 0.
      if (item->id.empty() || byId.count(item->id)) {
        error = Where(file, "item " + std::to_string(i) + " needs an id of its own");
        return nullptr;
      }
      byId[item->id] = item;
      data->items.push_back(item);
    }
  }
  auto readCategories = [&](const char* key, std::vector<std::shared_ptr<CategorySO>>& out) -> bool {
    // A missing list counts as success and stays empty.
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) {
      error = Where(file, std::string(key) + " must be a list");
      return false;
    }
    for (size_t i = 0; i < j[key].size(); ++i) {
      const Engine::Json& c = j[key][i];
      auto cat = std::make_shared<CategorySO>();
      const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
      if (!c.is_object()) {
        error = Where(file, where + " must be an object");
        return false;
      }
      for (auto& [ck, cv] : c.items()) {
        // Set again for each field, so that an error can name both the record, such as
        // categorys[0], and the field.
        ctx.objectPath = where;
        ctx.field = ck;
        Engine::FieldError err;
        if (ck == "id") err = Engine::FieldCodec<std::string>::Read(cv, cat->id, ctx);
        else if (ck == "icon") err = Engine::FieldCodec<std::string>::Read(cv, cat->icon, ctx);
        else if (ck == "category") err = Engine::FieldCodec<Category_Item>::Read(cv, cat->category, ctx);
        else if (ck == "order") err = Engine::FieldCodec<int32_t>::Read(cv, cat->order, ctx);
        else if (ck == "itemDatas") {
          std::vector<std::string> ids;
          err = Engine::FieldCodec<std::vector<std::string>>::Read(cv, ids, ctx);
          // Testing err first skips the loop when the id list itself could not be read, and stops
          // it at the first unknown id.
          for (size_t k = 0; !err && k < ids.size(); ++k) {
            auto it = byId.find(ids[k]);
            if (it == byId.end()) err = "no item with id '" + ids[k] + "'";
            else cat->itemDatas.push_back(it->second);
          }
        } else {
          err = "unknown field";
        }
        if (err) {
          error = ctx.Where() + ": " + *err;
          return false;
        }
      }
      out.push_back(cat);
    }
    return true;
  };
  // The second list is not read after the first fails, so the first message is kept.
  if (!readCategories("categorys", data->categorys) || !readCategories("categorysExtend", data->categorysExtend))
    return nullptr;
  return data;
}

}  // namespace Orvik::Data::SO
