/*
 * Turns the .vox files in the player's models folder into catalogue entries that can be dragged
 * into the scene. Refresh lists the folder, gives each file an id, has Look read new or changed
 * files and takes the rest from Known, then defines their templates and refills the category. A
 * file that cannot be read still gets an entry, carrying its error and no template names. Known
 * and Last keep their contents between calls until ForgetLooks empties them.
 */
#include "catalogue/UserModels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <system_error>

#include "destruction/DestructionSettings.h"
#include "destruction/FragmentCache.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "vox/VoxImport.h"
#include "voxel/VoxToVoxelData.h"

namespace Orvik::Data {

namespace fs = std::filesystem;
using Engine::Json;

namespace {

// About a metre along the longest side, within what still drags and breaks well.
constexpr float kSideMetres = 1.0f;
// The limits apply below 12.5 and above 100 voxels a side: 10 voxels come out at 0.8 m, and 200 at
// 2 m.
constexpr float kMinScale = 0.01f, kMaxScale = 0.08f;
constexpr float kDensity = 60;  // kg per cubic metre: a hollow toy, light enough to fling
constexpr float kMinMass = 0.5f, kMaxMass = 40;

// What the last Refresh saw of a file; the time and byte count tell whether the entry can be used
// again.
struct Seen {
  fs::file_time_type time;
  uintmax_t bytes = 0;
  UserModels::Entry entry;
};

std::map<fs::path, Seen>& Known() {
  static std::map<fs::path, Seen> known;
  return known;
}

std::vector<UserModels::Entry>& Last() {
  static std::vector<UserModels::Entry> last;
  return last;
}

// Each run of characters other than letters and digits becomes one underscore, with none left at
// either end: "My Car (2)" gives "my_car_2". A name with no letters or digits gives "model".
std::string Slug(const std::string& stem) {
  std::string out;
  for (unsigned char c : stem) {
    const char k = std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
    if (k == '_' && (out.empty() || out.back() == '_')) continue;
    out += k;
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "model" : out;
}

bool IsVox(const fs::directory_entry& e) {
  // With an error code, an entry that cannot be examined is passed over instead of throwing and
  // ending the refresh.
  std::error_code ec;
  if (!e.is_regular_file(ec)) return false;
  std::string ext = e.path().extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".vox";
}

Json VoxelObjectFields(const UserModels::Entry& e, bool item) {
  Json v = {{"type", "VoxelObject"},       {"path", e.file.string()}, {"userModel", true},
            {"objectScale", e.objectScale}, {"pivotType", "Center"},  {"useLayerParent", true},
            {"material", "Voxel"}};
  // The list preview only has to show the model, so it gets no collider and cannot break.
  if (!item) {
    v["loadingTime"] = 0;  // built at once, so its list picture can be taken
    v["createCollider"] = false;
    v["destructible"] = false;
    return v;
  }
  v["destructible"] = true;
  v["useConvexCollider"] = true;
  v["destructionType"] = "PreCalculatedFragments";
  v["totalMass"] = e.mass;
  v["destructionGS"] = {{"collisionForce", 0.4}, {"timeRemoveDestroy", 12}};
  v["destructionSS"] = {{"collisionClip", {"Destruction1", "Destruction2", "Destruction3", "Destruction4"}}};
  return v;
}

void DefineTemplates(const UserModels::Entry& e) {
  // Dropping three characters removes the "my_" that Refresh puts before each id, so "my_car"
  // gives "UserModel_car".
  Json item = {{"name", "UserModel_" + e.id.substr(3)},
               {"tag", "item"},
               {"layer", "Item_destructible"},
               {"components",
                {{{"type", "RigidBody"}, {"mass", e.mass}, {"angularDrag", 0.3}},
                 {{"type", "DraggerItem"}},
                 VoxelObjectFields(e, true)}}};
  Engine::Templates::Define(e.templateDrag, std::move(item));
  Json preview = {
      {"name", "UserModelPreview_" + e.id.substr(3)},
      {"layer", "Ignore_raycast"},
      {"components",
       {{{"type", "ItemSlotDragDrop"}, {"offsetY_drop", 0.3}, {"targetAlpha", 0.5}, {"matTransparent", "VoxelPreview"}}}},
      {"children", {{{"name", "Model"}, {"layer", "Ignore_raycast"}, {"components", {VoxelObjectFields(e, false)}}}}}};
  Engine::Templates::Define(e.templateUI, std::move(preview));
}

// Reads one file in import mode; the fragments are cut (or found) now, so dragging it in later
// costs no cut, and the next start finds them beside the file.
UserModels::Entry Look(const fs::path& file, const std::string& id) {
  UserModels::Entry e;
  e.file = file;
  e.id = id;
  e.changed = true;
  // An exception while reading, converting or cutting becomes this entry's error, so one bad file
  // does not stop the others.
  try {
    VoxReader::ImportReport report;
    const auto vox = VoxReader::Import::Read(file.string(), &report);
    const auto& model = *vox->Models().front();
    const VoxelDestruction::VoxelData grid = VoxelDestruction::VoxToVoxelData::GenerateVoxelData(model);
    // Copied before the cut, so the warnings are still logged if cutting throws.
    e.warnings = report.warnings;
    e.voxels = static_cast<int>(model.Voxels().size());
    e.size = grid.Size;
    e.step = report.step;
    e.objectScale = UserModels::ScaleFor(std::max({grid.Size.x, grid.Size.y, grid.Size.z}));
    e.mass = UserModels::MassFor(e.voxels, e.objectScale);
    const VoxelDestruction::DestructionPreFragmentSettings cut;
    VoxelDestruction::FragmentCache::Source source;
    // The returned fragments are not used here; the call is made to fill the cache.
    VoxelDestruction::FragmentCache::Get(file, grid, cut.fragSphereRadiusMin, cut.fragSphereRadiusMax, &source);
    // The template names are set last, so an empty templateDrag marks a file that failed at an
    // earlier step. Refresh and ForgetLooks test for that.
    e.templateDrag = UserModels::TemplatePrefix + id.substr(3);
    e.templateUI = e.templateDrag + "_ui";
  } catch (const std::exception& ex) {
    e.error = ex.what();
  }
  for (const auto& w : e.warnings) Engine::Log::Warning(fmt::format("My models: {}: {}", file.filename().string(), w));
  if (!e.error.empty())
    Engine::Log::Warning(fmt::format("My models: {} cannot be loaded: {}", file.filename().string(), e.error));
  return e;
}

}  // namespace

fs::path UserModels::Folder() {
  const fs::path settings = Engine::Settings::FilePath();
  // Without a settings path there is no folder, and Refresh then carries on with no files.
  if (settings.empty()) return {};
  return settings.parent_path() / "models";
}

float UserModels::ScaleFor(int side) {
  // Raising the side to at least 1 avoids dividing by zero for an empty grid. A side of 40 gives
  // 0.025.
  return std::clamp(kSideMetres / static_cast<float>(std::max(side, 1)), kMinScale, kMaxScale);
}

float UserModels::MassFor(int voxels, float scale) {
  // Each voxel is a cube with the scale as its side: 1000 voxels at 0.05 fill 0.125 cubic metres
  // and weigh 7.5 kg, while 8000 would weigh 60 and are held at 40.
  return std::clamp(static_cast<float>(voxels) * scale * scale * scale * kDensity, kMinMass, kMaxMass);
}

// A reference to the stored list, so the next Refresh or ForgetLooks changes what the caller
// holds.
const std::vector<UserModels::Entry>& UserModels::Entries() { return Last(); }

void UserModels::ForgetLooks() {
  // The templates go first, while Known still has their names. With Known empty, the next Refresh
  // reads every file again and marks it changed.
  for (const auto& [file, seen] : Known()) {
    if (seen.entry.templateDrag.empty()) continue;
    Engine::Templates::Undefine(seen.entry.templateDrag);
    Engine::Templates::Undefine(seen.entry.templateUI);
  }
  Known().clear();
  Last().clear();
}

std::vector<UserModels::Entry> UserModels::Refresh(SO::DataSandBox& data) {
  std::vector<Entry> entries;
  const fs::path folder = Folder();
  std::vector<fs::path> files;
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An error ends the listing without throwing, and the files found so far are still used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (IsVox(*it)) files.push_back(it->path());
    // In name order as a player reads names: case does not count.
    auto lower = [](const fs::path& p) {
      std::string n = p.filename().string();
      std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
      return n;
    };
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) { return lower(a) < lower(b); });
  }
  std::set<std::string> ids;
  auto& known = Known();
  std::map<fs::path, Seen> kept;
  for (const fs::path& file : files) {
    // Different names can give the same slug. With "car.vox" and "car_.vox", the first in name
    // order gets my_car and the second my_car_2.
    std::string id = "my_" + Slug(file.stem().string());
    for (int n = 2; ids.contains(id); ++n) id = "my_" + Slug(file.stem().string()) + "_" + std::to_string(n);
    ids.insert(id);
    std::error_code a, b;
    const auto time = fs::last_write_time(file, a);
    const auto bytes = fs::file_size(file, b);
    auto it = known.find(file);
    Seen seen;
    // An earlier look counts only if both queries worked and time, size and id all match. The id
    // matters because the template names are built from it, and a new neighbour in the folder can
    // change it.
    if (it != known.end() && !a && !b && it->second.time == time && it->second.bytes == bytes &&
        it->second.entry.id == id) {
      seen = it->second;
      seen.entry.changed = false;
    } else {
      seen = {time, bytes, Look(file, id)};
    }
    if (!seen.entry.templateDrag.empty()) DefineTemplates(seen.entry);
    // Copied before the move below, which may empty the entry in seen.
    entries.push_back(seen.entry);
    kept.emplace(file, std::move(seen));
  }
  for (const auto& [file, seen] : known) {
    if (kept.contains(file) || seen.entry.templateDrag.empty()) continue;
    Engine::Templates::Undefine(seen.entry.templateDrag);
    Engine::Templates::Undefine(seen.entry.templateUI);
  }
  known = std::move(kept);

  // The category goes where an earlier look put it, else at the end.
  std::shared_ptr<SO::CategorySO> category;
  for (auto& c : data.categorys)
    if (c->id == CategoryId) category = c;
  if (category) {
    // The earlier model entries must leave data.items before the category's list is cleared, since
    // that list is what tells them apart from the catalogue's own entries.
    std::erase_if(data.items, [&](const std::shared_ptr<SO::ItemDataSO>& i) {
      return std::find(category->itemDatas.begin(), category->itemDatas.end(), i) != category->itemDatas.end();
    });
    category->itemDatas.clear();
  } else {
    category = std::make_shared<SO::CategorySO>();
    category->id = CategoryId;
    category->category = SO::Category_Item::Tools;
    // GetList sorts by order, so adding the category at the back is not enough; it also needs a
    // higher order than the rest.
    int last = 0;
    for (auto& c : data.categorys) last = std::max(last, c->order);
    category->order = last + 1;
    data.categorys.push_back(category);
  }
  int order = 0;
  for (const Entry& e : entries) {
    auto item = std::make_shared<SO::ItemDataSO>();
    item->id = e.id;
    item->templateDrag = e.templateDrag;
    item->templateUI = e.templateUI;
    item->error = e.error;
    // Counting up from 1 keeps the name order when GetItems sorts the entries.
    item->order = ++order;
    item->category = SO::Category_Item::Tools;
    category->itemDatas.push_back(item);
    data.items.push_back(item);
  }
  Last() = entries;
  return entries;
}

}  // namespace Orvik::Data
