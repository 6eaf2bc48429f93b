/*
 * Writes the sandbox's objects to JSON slot files with a PNG picture beside them, and rebuilds the
 * sandbox from such a file. Capture turns the controller's live objects into records, and Save
 * writes those before it draws the picture. Loading has two stages: LoadJson checks the file,
 * clears the sandbox and creates the objects at once, then the ApplyWhenReady routine waits for
 * models and dolls to be built and Apply lays the saved state on them. While that second stage is
 * pending, neither a save nor another load may start. A faulty record does not stop the rest; it
 * becomes a line in the report's skipped list.
 */
#include "control/SandboxSave.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "common/EffectType.h"
#include "common/ProjectilesType.h"
#include "control/GameController.h"
#include "control/SandboxSaveCodec.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelObject.h"
#include "engine/core/Assets.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Controller {

using Engine::GameObject;
using Engine::Json;
using Engine::Quaternion;
using Engine::Vector3;
using Orvik::Helper::Effect_Type;
using Orvik::Helper::RagdollAttachBone;
using VoxelDestruction::VoxelObject;
namespace fs = std::filesystem;

namespace {

// Written to the file's "format" field. LoadJson refuses a file that carries another value but
// accepts one without the field.
constexpr const char* kFormat = "orvik-sandbox";
// Anything beyond these is a damaged number, not a place or a speed the game reaches.
constexpr float kMaxCoordinate = 1.0e5f;
// Bounds each component of both linear and angular velocity. A body whose velocity breaks the
// bound still gets its pose and is left at rest.
constexpr float kMaxSpeed = 1.0e4f;
// Bounds more than health: the damage and the duration of a status go through the same limit.
constexpr float kMaxHealth = 1.0e6f;
// Frames a loaded object gets to build its models and its doll before its state lands anyway.
constexpr int kReadyFrames = 120;

Json ToJson(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
// The order is x, y, z, w. ReadRotation depends on it, because the quaternion constructor it calls
// takes w first.
Json ToJson(const Quaternion& q) { return Json::array({q.x, q.y, q.z, q.w}); }

// The range is tested on the double, before narrowing, so a value such as 1e300 is refused instead
// of overflowing the float. The bound works on the magnitude, so negative numbers pass, for health
// too.
std::optional<float> ReadNumber(const Json& j, float maxAbs) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > maxAbs) return std::nullopt;
  return static_cast<float>(d);
}

// All or nothing: one bad component makes the whole vector unreadable, so a caller never gets a
// half-filled position.
std::optional<Vector3> ReadVector(const Json& j, float maxAbs) {
  if (!j.is_array() || j.size() != 3) return std::nullopt;
  Vector3 v;
  for (int i = 0; i < 3; ++i) {
    auto n = ReadNumber(j[static_cast<size_t>(i)], maxAbs);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  return v;
}

// Accepts a quaternion that is roughly of unit length and normalises it. For example [0, 0, 0,
// 1.2] has length 1.2 and comes back as the identity, while [0, 0, 0, 0.4] is refused. The lower
// bound also keeps the division away from zero.
std::optional<Quaternion> ReadRotation(const Json& j) {
  if (!j.is_array() || j.size() != 4) return std::nullopt;
  float c[4];
  for (int i = 0; i < 4; ++i) {
    auto n = ReadNumber(j[static_cast<size_t>(i)], 2.0f);
    if (!n) return std::nullopt;
    c[i] = *n;
  }
  const Quaternion q(c[3], c[0], c[1], c[2]);
  const float len = glm::length(q);
  if (len < 0.5f || len > 1.5f) return std::nullopt;
  return q / len;
}

// Template names in a file are bare names of packaged templates: a damaged or edited file
// cannot point the game at another kind of asset.
bool BareName(const std::string& name) {
  // Dots and slashes are outside the accepted set, so a name like "../x" fails. The empty test
  // also catches a record whose template is missing or is not a string, since LoadJson passes ""
  // for those.
  if (name.empty() || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// A yes/no field; anything but a JSON boolean reads as the default.
bool Flag(const Json& j, const char* key, bool fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// An object already marked for destruction counts as gone, so it is neither saved nor given loaded
// state.
bool Alive(const GameObject* o) { return o && !o->isPendingDestroy(); }

// Names from `top` down to `o` ("" for top itself); none when `o` is not under `top`.
std::optional<std::string> RelativePath(const GameObject* o, const GameObject* top) {
  // Names are gathered on the way up and joined in reverse. With `top` named Car, a Wheel under an
  // Axle under that Car gives "Axle/Wheel". The test against `top` comes before the name is
  // stored, so the name of `top` itself is never part of the path.
  std::vector<const std::string*> names;
  for (const GameObject* p = o; p; p = p->parent()) {
    if (p == top) {
      std::string out;
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
      }
      return out;
    }
    names.push_back(&p->name());
  }
  return std::nullopt;
}

// The doll's body parts, torn-off ones included (those live under the scene's container).
std::vector<RagdollAttachBone*> PartsOf(RagdollController* doll) {
  // Searches the whole world instead of the doll's children, and recognises a part by the posture
  // component it points to, because a torn-off part is no longer below the doll. A null doll gives
  // an empty list, so callers may pass the result of a failed component lookup.
  std::vector<RagdollAttachBone*> out;
  Orvik::Action::ActionDragDoll* posture = doll ? doll->GetActionDragDoll() : nullptr;
  if (!posture) return out;
  Engine::World::Get().ForEachObject([&](GameObject& o) {
    if (o.isPendingDestroy()) return;
    if (auto* a = o.GetComponent<RagdollAttachBone>(); a && a->actionDragDoll.Get() == posture) out.push_back(a);
  });
  return out;
}

// The bone a part sits on (the part's parent object).
GameObject* BoneOf(RagdollAttachBone* part) { return part ? part->gameObject()->parent() : nullptr; }

// Where a body or model sits: its path below the object, or "@Bone/path" below a bone that
// was torn off and no longer hangs in the object's tree.
struct Subtree {
  GameObject* top;
  std::string prefix;  // "" for the object itself, "@Bone" for a loose bone
};

// A bone torn off the body itself, not one that hangs on a torn-off bone.
bool TornOff(GameObject* bone, GameObject* o, const std::vector<RagdollAttachBone*>& parts) {
  if (!bone || bone->IsChildOf(o)) return false;
  // Say an arm was torn off with its hand still attached. The hand is not under the object either,
  // but it is under the arm's bone, so it is not a root of its own. It is reached through the
  // arm's subtree and is not recorded a second time.
  for (RagdollAttachBone* other : parts)
    if (GameObject* b = BoneOf(other); b && b != bone && bone->IsChildOf(b)) return false;
  return true;
}

// The object itself comes first with an empty prefix, followed by one entry for each torn-off
// bone. With no parts, as for a plain item, the object is the only entry.
std::vector<Subtree> SubtreesOf(GameObject* o, const std::vector<RagdollAttachBone*>& parts) {
  std::vector<Subtree> out{{o, ""}};
  for (RagdollAttachBone* part : parts)
    if (GameObject* bone = BoneOf(part); TornOff(bone, o, parts)) out.push_back({bone, "@" + bone->name()});
  return out;
}

// Makes the key that Resolve later takes apart. A hand still on the body may get "Arm/Hand"; once
// the arm is loose, the arm itself is "@Arm" and its hand "@Arm/Hand". The object's own key is the
// empty string.
std::string KeyFor(const Subtree& s, const GameObject* x) {
  const std::string rel = RelativePath(x, s.top).value_or("");
  if (s.prefix.empty()) return rel;
  return rel.empty() ? s.prefix : s.prefix + "/" + rel;
}

// The reverse of KeyFor. In "@Arm/Hand" the slash is at index 4, so the bone name is the 3
// characters from index 1 and the rest, "Hand", is looked up below that bone. Keys without "@" are
// looked up from the root. The bones come from a map because a loose bone cannot be found through
// the root.
GameObject* Resolve(const std::string& key, GameObject* root, const std::map<std::string, GameObject*>& bones) {
  if (key.size() > 1024) return nullptr;
  if (!key.starts_with('@')) return root->Find(key);
  const size_t slash = key.find('/');
  const std::string bone = key.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  auto it = bones.find(bone);
  if (it == bones.end() || !it->second) return nullptr;
  return slash == std::string::npos ? it->second : it->second->Find(key.substr(slash + 1));
}

// Gives the time in UTC, not local time. Only ReadSlotInfo reads it back, as plain text, so the
// format may change without affecting a load.
std::string UtcNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Anything that is not Flame maps to Acid, so the type must be narrowed to those two first, as
// Apply does before it calls this.
Orvik::Data::Projectiles_Type MaterialKind(Effect_Type t) {
  return t == Effect_Type::Flame ? Orvik::Data::Projectiles_Type::Flame : Orvik::Data::Projectiles_Type::Acid;
}

// Guards the cast to Break_Path in Apply. An entry that is not an integer arrives there as -1 and
// is turned away here as well.
bool KnownBreakPath(int v) { return (v >= 1 && v <= 10) || v == static_cast<int>(Break_Path::Head); }

// The slot's picture: the main camera drawn alone (no interface) into a small target.
bool WriteThumbnail(const fs::path& file, std::string& error) {
  Engine::RenderSystem* renderer = Engine::RenderSystem::Get();
  Engine::Camera* cam = Engine::Camera::main();
  if (!renderer || !cam) {
    error = "no renderer";
    return false;
  }
  // The target lives only for this function, so the camera must not keep pointing at it. Its
  // former target is put back right after the one draw.
  Engine::RenderTexture target(SandboxSave::kThumbWidth, SandboxSave::kThumbHeight);
  if (!target.valid()) {
    error = "no picture target";
    return false;
  }
  Engine::RenderTexture* before = cam->targetTexture;
  cam->targetTexture = &target;
  renderer->RenderCamera(*cam);
  cam->targetTexture = before;
  std::vector<uint8_t> pixels = target.ReadPixels();
  // Every fourth byte is a pixel's alpha. Setting it to 255 makes the picture opaque whatever
  // alpha the scene's drawing left in the target.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  // The picture is written under a second name, slot_1.png.tmp.png for slot 1, and then renamed
  // over the real one. If writing fails, the slot's earlier picture is still in place.
  fs::path tmp = file;
  tmp += ".tmp.png";
  if (!Engine::RenderSystem::WritePng(tmp, target.width(), target.height(), pixels)) {
    error = "cannot write " + tmp.string();
    return false;
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    error = "cannot replace " + file.string();
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- slots

std::string SandboxSave::Report::Summary() const {
  // A failure yields only the error text. Otherwise the line reads like "3 objects, skipped 1:
  // object 2 (Doll_red): no position". Save uses the same report, so there `restored` holds the
  // number of objects written.
  if (!ok) return error;
  std::string s = fmt::format("{} object{}", restored, restored == 1 ? "" : "s");
  if (!skipped.empty()) s += fmt::format(", skipped {}: {}", skipped.size(), fmt::join(skipped, "; "));
  return s;
}

// The component is added to the game controller's object on first use, so no scene has to contain
// it. Without a controller there is nothing to save or load, and the result is null.
SandboxSave* SandboxSave::Get() {
  GameController* gc = GameController::Get();
  if (!gc) return nullptr;
  if (auto* s = gc->gameObject()->GetComponent<SandboxSave>()) return s;
  return gc->gameObject()->AddComponent<SandboxSave>();
}

// The saves sit beside the settings file. When there is no settings path the result is empty, and
// SlotFile and ThumbnailFile hand that emptiness on, so callers must test for it before touching
// the disk.
fs::path SandboxSave::Folder() {
  const fs::path settings = Engine::Settings::FilePath();
  return settings.empty() ? fs::path() : settings.parent_path() / "saves";
}

fs::path SandboxSave::SlotFile(int slot) {
  const fs::path dir = Folder();
  return dir.empty() ? dir : dir / fmt::format("slot_{}.json", slot);
}

fs::path SandboxSave::ThumbnailFile(int slot) {
  const fs::path dir = Folder();
  return dir.empty() ? dir : dir / fmt::format("slot_{}.png", slot);
}

namespace {

// Reads a slot file within the size limit; none (with the reason) when it cannot.
std::optional<Json> ReadSlotFile(const fs::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "empty slot";
    return std::nullopt;
  }
  // The size is checked before the buffer is allocated, so an oversized file is never read into
  // memory.
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > SandboxSave::kMaxFileBytes) {
    error = ec ? "cannot read the file" : "the file is too large to be a save";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
    error = "cannot read the file";
    return std::nullopt;
  }
  // Exceptions are switched off for the parse. Broken text comes back as a discarded value, which
  // has to be tested before the result is used.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "the file is damaged (not JSON)";
    return std::nullopt;
  }
  return j;
}

// Slots count from 1, so 0 is not a slot.
bool ValidSlot(int slot) { return slot >= 1 && slot <= SandboxSave::kSlots; }

}  // namespace

SandboxSave::SlotInfo SandboxSave::ReadSlotInfo(int slot) {
  SlotInfo info;
  if (!ValidSlot(slot) || Folder().empty()) return info;
  std::error_code ec;
  if (!fs::exists(SlotFile(slot), ec)) return info;
  // Set before the content is read, so a damaged file still shows as an occupied slot, with the
  // reason in `error`, and is not mistaken for a free one.
  info.exists = true;
  if (fs::is_regular_file(ThumbnailFile(slot), ec)) info.thumbnail = ThumbnailFile(slot);
  std::string error;
  std::optional<Json> j = ReadSlotFile(SlotFile(slot), error);
  if (!j || !j->is_object()) {
    info.error = j ? "not a saved sandbox" : error;
    return info;
  }
  if (auto it = j->find("savedAt"); it != j->end() && it->is_string()) info.savedAt = it->get<std::string>();
  // Counts the records in the file. A load may restore fewer, because it stops at kMaxObjects and
  // skips records it cannot use.
  if (auto it = j->find("objects"); it != j->end() && it->is_array()) info.objects = static_cast<int>(it->size());
  return info;
}

// ---------------------------------------------------------------- saving

Json SandboxSave::Capture() const {
  Json objects = Json::array();
  GameController* gc = GameController::Get();
  std::vector<GameObject*> list;
  if (gc) {
    // The first doll leads the list. It may also be among the created objects, so the loop below
    // adds only what is not in the list yet; otherwise that doll would be saved, and later
    // created, twice.
    if (Alive(gc->firstDoll.Get())) list.push_back(gc->firstDoll.Get());
    for (auto& r : gc->lstObjCreated)
      if (Alive(r.Get()) && std::find(list.begin(), list.end(), r.Get()) == list.end()) list.push_back(r.Get());
  }
  for (GameObject* o : list) {
    // `gc` cannot be null here, because without a controller the list stays empty. An object with
    // no known template is left out, since a load creates objects by template name.
    const std::string tmpl = gc->TemplateOf(o);
    if (tmpl.empty()) continue;
    Json rec{{"template", tmpl}, {"position", ToJson(o->transform().position())},
             {"rotation", ToJson(o->transform().rotation())}};
    RagdollController* doll = o->GetComponent<RagdollController>();
    const std::vector<RagdollAttachBone*> parts = PartsOf(doll);
    const std::vector<Subtree> trees = SubtreesOf(o, parts);

    Json bodies = Json::array(), voxels = Json::array();
    for (const Subtree& s : trees) {
      for (Engine::RigidBody* b : s.top->GetComponentsInChildren<Engine::RigidBody>(true)) {
        // A model's held pieces go with the model's cells, not as bodies of their own.
        if (b->GetComponent<VoxelDestruction::VoxelFragment>()) continue;
        bodies.push_back({{"key", KeyFor(s, b->gameObject())},
                          {"position", ToJson(b->position())},
                          {"rotation", ToJson(b->rotation())},
                          {"velocity", ToJson(b->velocity())},
                          {"angularVelocity", ToJson(b->angularVelocity())}});
      }
      for (VoxelObject* v : s.top->GetComponentsInChildren<VoxelObject>(true)) {
        // A model without usable cells gets no record, and a load then leaves the model of the new
        // object as its template built it.
        if (!v->data.Consistent() || v->data.Blocks.empty()) continue;
        const auto& n = v->data.Size;
        Json model{{"key", KeyFor(s, v->gameObject())},
                   {"size", Json::array({n.x, n.y, n.z})},
                   {"cells", SandboxSaveCodec::EncodeCells(v->ActiveCells())}};
        // The number of pieces is stored next to the packed flags so that Apply can tell whether
        // the list fits the model it finds. Without both fields the model is restored from its
        // cells alone.
        if (const std::vector<bool> held = v->HeldFragments(); !held.empty()) {
          model["pieces"] = held.size();
          model["held"] = SandboxSaveCodec::EncodeCells(held);
        }
        voxels.push_back(std::move(model));
      }
    }
    rec["bodies"] = std::move(bodies);
    rec["voxels"] = std::move(voxels);

    if (doll) {
      Json paths = Json::array();
      // Break paths are stored as the enum's numbers, as are status types and the health colour.
      // Renumbering any of those enums would change the meaning of files already saved.
      for (Break_Path p : doll->break_paths) paths.push_back(static_cast<int>(p));
      Json partList = Json::array();
      for (RagdollAttachBone* a : parts) {
        GameObject* bone = BoneOf(a);
        if (!bone) continue;
        Json statuses = Json::array();
        for (const auto& [type, data] : a->statusEffectDatas)
          statuses.push_back({{"type", static_cast<int>(type)},
                              {"damage", data.damage},
                              {"duration", data.duration},
                              {"spread", data.was_apply_other}});
        // "loose" is true only for the bone at the root of a torn-off piece. After an arm came
        // off, its hand has "loose" false, so a load tears the arm once and the hand goes along
        // with it.
        partList.push_back({{"bone", bone->name()},
                            {"hp_path", a->hp_path},
                            {"is_break", a->is_break},
                            {"loose", TornOff(bone, o, parts)},
                            {"is_dead", a->is_dead},
                            {"is_avaiable_voxel", a->is_avaiable_voxel},
                            {"statuses", std::move(statuses)}});
      }
      rec["doll"] = {{"hp_total", doll->hp_total},     {"is_dead", doll->is_dead},
                     {"is_burn", doll->is_burn},       {"color_HP", static_cast<int>(doll->color_HP)},
                     {"auto_attack", doll->auto_attack}, {"break_paths", std::move(paths)},
                     {"parts", std::move(partList)}};
    }
    objects.push_back(std::move(rec));
  }
  return Json{{"format", kFormat},
              {"version", kVersion},
              {"scene", Engine::SceneManager::GetActiveScene().name()},
              {"savedAt", UtcNow()},
              {"objects", std::move(objects)}};
}

SandboxSave::Report SandboxSave::Save(int slot) {
  Report r;
  if (!ValidSlot(slot)) {
    r.error = fmt::format("no slot {}", slot);
    return r;
  }
  const fs::path file = SlotFile(slot);
  if (file.empty()) {
    r.error = "no data folder to save in";
    return r;
  }
  // Half-landed objects would be saved as they stand, before their state.
  if (loading()) {
    r.error = "a load is still landing";
    return r;
  }
  const Json j = Capture();
  r.restored = static_cast<int>(j["objects"].size());
  // The text is dumped without indentation. The replace handler swaps invalid UTF-8 in a name for
  // a replacement character, where the default would throw and lose the save. A failed write
  // returns before the picture step, so the slot's picture is not redrawn for a save that did not
  // happen.
  if (!Engine::WriteFileAtomic(file, j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n", r.error)) {
    Engine::Log::Warningf("Sandbox not saved: {}", r.error);
    return r;
  }
  r.ok = true;
  std::string thumbError;
  // The picture is optional: the sandbox is already on disk, so a failure here is noted as skipped
  // and the save still counts as successful.
  if (!WriteThumbnail(ThumbnailFile(slot), thumbError)) r.skipped.push_back("picture: " + thumbError);
  Engine::Log::Infof("Sandbox saved to slot {}: {}", slot, r.Summary());
  return r;
}

// ---------------------------------------------------------------- loading

struct SandboxSave::Pending {
  struct Item {
    // The object can be destroyed during the frames of waiting, so Apply tests it again before
    // use.
    Engine::Ref<GameObject> object;
    // A copy, not a reference: the JSON that Load parsed is gone once Load returns, while the
    // routine still needs the record frames later.
    Json record;
    std::string label;  // "object 2 (Doll_red)"
  };
  std::vector<Item> items;
  // Starts as LoadJson's report. Apply adds its own notes to it, so the finished report covers
  // both stages.
  Report report;
};

SandboxSave::Report SandboxSave::Load(int slot) {
  Report r;
  if (!ValidSlot(slot)) {
    r.error = fmt::format("no slot {}", slot);
    return r;
  }
  if (Folder().empty()) {
    r.error = "no data folder to load from";
    return r;
  }
  std::optional<Json> j = ReadSlotFile(SlotFile(slot), r.error);
  if (!j) {
    Engine::Log::Warningf("Sandbox slot {} not loaded: {}", slot, r.error);
    lastLoad_ = r;
    return r;
  }
  r = LoadJson(*j);
  if (!r.ok) Engine::Log::Warningf("Sandbox slot {} not loaded: {}", slot, r.error);
  return r;
}

// Returns after the first stage, so its report says which objects were created but not whether
// their state fitted. That second part appears in lastLoad_ once the routine has finished.
SandboxSave::Report SandboxSave::LoadJson(const Json& file) {
  Report r;
  GameController* gc = GameController::Get();
  if (!gc) {
    r.error = "no sandbox to load into";
    return r;
  }
  if (pending_ > 0) {
    r.error = "a load is still landing";
    return r;
  }
  if (!file.is_object() || !file.contains("objects") || !file["objects"].is_array() ||
      (file.contains("format") && file["format"] != kFormat)) {
    r.error = "not a saved sandbox";
    lastLoad_ = r;
    return r;
  }
  // A version that is missing or not an integer counts as 0. A difference in version only adds a
  // note; the records are read the same way whatever the number.
  int version = 0;
  if (auto it = file.find("version"); it != file.end() && it->is_number_integer()) version = it->get<int>();
  if (version > kVersion)
    r.skipped.push_back(fmt::format("saved by a newer build (version {}): what this build knows is read", version));
  else if (version < kVersion)
    r.skipped.push_back(fmt::format("saved by an older build (version {}): what it holds is read", version));
  if (auto it = file.find("scene"); it != file.end() && it->is_string()) {
    const std::string here = Engine::SceneManager::GetActiveScene().name();
    if (it->get<std::string>() != here)
      r.skipped.push_back(fmt::format("saved in {}, loaded into {}", it->get<std::string>(), here));
  }
  const Json& objects = file["objects"];
  if (objects.size() > kMaxObjects)
    r.skipped.push_back(fmt::format("objects past the first {} ({} more)", kMaxObjects, objects.size() - kMaxObjects));

  // From here on the previous sandbox is gone. The checks that can refuse the file as a whole all
  // come earlier, so a refused file leaves the current sandbox as it was.
  gc->ClearAll();
  auto pending = std::make_shared<Pending>();
  const size_t n = std::min(objects.size(), kMaxObjects);
  for (size_t i = 0; i < n; ++i) {
    const Json& rec = objects[i];
    std::string label = fmt::format("object {}", i + 1);
    if (!rec.is_object()) {
      r.skipped.push_back(label + ": not an object record");
      continue;
    }
    const std::string tmpl = rec.contains("template") && rec["template"].is_string() ? rec["template"].get<std::string>() : "";
    if (!BareName(tmpl)) {
      r.skipped.push_back(label + ": no template name");
      continue;
    }
    label += " (" + tmpl + ")";
    if (!Engine::Assets::Exists(Engine::Templates::PathOf(tmpl))) {
      r.skipped.push_back(label + ": no such template in this build");
      continue;
    }
    // A record without a readable position is dropped, while a rotation can be done without: the
    // identity takes its place, with a note only if the file had a rotation that could not be
    // read.
    const auto pos = rec.contains("position") ? ReadVector(rec["position"], kMaxCoordinate) : std::nullopt;
    if (!pos) {
      r.skipped.push_back(label + ": no position");
      continue;
    }
    auto rot = rec.contains("rotation") ? ReadRotation(rec["rotation"]) : std::nullopt;
    if (!rot) {
      if (rec.contains("rotation")) r.skipped.push_back(label + ": its rotation (kept the template's)");
      rot = Engine::IdentityRotation();
    }
    const bool isDoll = rec.contains("doll") && rec["doll"].is_object();
    const bool dead = isDoll && Flag(rec["doll"], "is_dead", false);
    // The flag is true only for a living doll, which is why a null result is reported as the doll
    // limit in that case and as a failed build in the others.
    GameObject* o = gc->RestoreCreated(tmpl, isDoll && !dead, *pos, *rot);
    if (!o) {
      r.skipped.push_back(label + (isDoll && !dead ? ": the doll limit is reached" : ": the template did not build"));
      continue;
    }
    // A corpse is not counted against the limit; it goes to the corpses once its state lands.
    if (isDoll && dead)
      if (auto* rc = o->GetComponent<RagdollController>()) gc->lstDollDead.emplace_back(rc);
    pending->items.push_back({Engine::Ref<GameObject>(o), rec, label});
    ++r.restored;
  }
  // The load counts as successful even when some or all records were skipped; the skipped list
  // tells what is absent.
  r.ok = true;
  pending->report = r;
  lastLoad_ = r;
  // Raised before the routine starts, so a save or a second load is refused from this moment on.
  // The guard inside ApplyWhenReady takes it back.
  ++pending_;
  StartRoutine(ApplyWhenReady(pending));
  return r;
}

// The shared pointer is taken by value so that the coroutine's frame keeps the pending data alive
// between frames, after LoadJson has returned.
Engine::Routine SandboxSave::ApplyWhenReady(std::shared_ptr<Pending> p) {
  // Lowers the count when the routine's frame goes away, whether it ran to its end or was dropped
  // while waiting. A count left raised would block later saves and loads.
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{pending_};
  // Objects that have gone do not hold up the others, nor do models marked as not built on start,
  // whose block lists may stay empty for good.
  const auto ready = [&p] {
    for (auto& item : p->items) {
      GameObject* o = item.object.Get();
      if (!Alive(o)) continue;
      for (VoxelObject* v : o->GetComponentsInChildren<VoxelObject>(true))
        if (v->data.Blocks.empty() && !v->notBuildOnStart) return false;
      if (auto* doll = o->GetComponent<RagdollController>())
        if (auto* posture = doll->GetActionDragDoll(); posture && !posture->Initialized()) return false;
    }
    return true;
  };
  co_await Engine::NextFrame();
  // With the frame above, the wait is at least 1 frame and at most 121. Apply then runs even if
  // something is not ready, so one stuck object cannot hold back the state of the rest.
  for (int i = 0; i < kReadyFrames && !ready(); ++i) co_await Engine::NextFrame();
  Apply(*p);
  lastLoad_ = p->report;
  Engine::Log::Infof("Sandbox loaded: {}", p->report.Summary());
}

void SandboxSave::Apply(Pending& p) {
  GameController* gc = GameController::Get();
  // The order of steps within an object matters: tear parts loose, restore the models' cells,
  // place the bodies, then set each part's state, replay the lost paths, and set the doll's totals
  // and death. Each object is finished before the next begins.
  for (auto& item : p.items) {
    GameObject* o = item.object.Get();
    std::vector<std::string>& skipped = p.report.skipped;
    if (!Alive(o)) {
      skipped.push_back(item.label + ": gone before its state landed");
      continue;
    }
    const Json& rec = item.record;
    RagdollController* doll = o->GetComponent<RagdollController>();
    const Json* dollRec = rec.contains("doll") && rec["doll"].is_object() ? &rec["doll"] : nullptr;
    if (dollRec && !doll) skipped.push_back(item.label + ": doll state on an object that is no doll");
    // From here a non-null dollRec means that both the record and the object are a doll, so the
    // doll steps further down can use `doll` without testing it.
    if (!doll) dollRec = nullptr;

    std::map<std::string, RagdollAttachBone*> partByBone;
    // Filled before any part is torn off, so "@Bone" keys still find a bone after it has left the
    // object's tree. If two bones share a name, the later one takes the entry.
    std::map<std::string, GameObject*> boneByName;
    for (RagdollAttachBone* a : PartsOf(doll))
      if (GameObject* bone = BoneOf(a)) {
        partByBone[bone->name()] = a;
        boneByName[bone->name()] = bone;
      }

    // Lost parts first, so bodies and models below find the tree as it was saved.
    const Json* partsRec = nullptr;
    if (dollRec && dollRec->contains("parts") && (*dollRec)["parts"].is_array()) partsRec = &(*dollRec)["parts"];
    if (partsRec && partsRec->size() > kMaxPartsPerObject) {
      skipped.push_back(item.label + ": too many parts");
      partsRec = nullptr;
    }
    if (partsRec)
      for (const Json& part : *partsRec) {
        // Unusable entries are passed over silently in this pass. The later pass over the same
        // list reports them, so each is noted once.
        if (!part.is_object() || !part.contains("bone") || !part["bone"].is_string()) continue;
        auto it = partByBone.find(part["bone"].get<std::string>());
        if (it != partByBone.end() && Flag(part, "loose", false)) it->second->TearLooseWithoutReport();
      }

    if (rec.contains("voxels") && rec["voxels"].is_array()) {
      const Json& list = rec["voxels"];
      if (list.size() > kMaxPartsPerObject) {
        skipped.push_back(item.label + ": too many voxel models");
      } else {
        for (const Json& v : list) {
          if (!v.is_object() || !v.contains("key") || !v["key"].is_string()) {
            skipped.push_back(item.label + ": a voxel model without a name");
            continue;
          }
          const std::string key = v["key"].get<std::string>();
          const std::string what = item.label + ": model '" + key + "'";
          GameObject* target = Resolve(key, o, boneByName);
          VoxelObject* model = target ? target->GetComponent<VoxelObject>() : nullptr;
          if (!model) {
            skipped.push_back(what + ": not in this build's template");
            continue;
          }
          const Json& size = v.contains("size") ? v["size"] : Json();
          Engine::Vector3Int n(0);
          bool sizeOk = size.is_array() && size.size() == 3;
          for (int k = 0; sizeOk && k < 3; ++k) {
            sizeOk = size[static_cast<size_t>(k)].is_number_integer();
            // The clamp comes before the narrowing to int. A saved side of 4294967301 would
            // otherwise wrap round to 5 and look valid; clamped, it becomes kMaxModelSide + 1 and
            // fails the range test on the next line.
            if (sizeOk) n[k] = static_cast<int>(std::clamp<int64_t>(size[static_cast<size_t>(k)].get<int64_t>(), -1, kMaxModelSide + 1));
            sizeOk = sizeOk && n[k] >= 1 && n[k] <= kMaxModelSide;
          }
          const int64_t cells = sizeOk ? VoxelDestruction::VoxelData::CellCount(n) : -1;
          if (cells < 0) {
            skipped.push_back(what + ": its grid size");
            continue;
          }
          // The sides must match one by one, not just the cell count. A 4x2x1 and a 2x4x1 grid
          // both have 8 cells, but the same flags would fall on different places.
          if (n != model->data.Size) {
            skipped.push_back(fmt::format("{}: saved {}x{}x{}, this build's model is {}x{}x{}", what, n.x, n.y, n.z,
                                          model->data.Size.x, model->data.Size.y, model->data.Size.z));
            continue;
          }
          if (!v.contains("cells") || !v["cells"].is_string()) {
            skipped.push_back(what + ": no cells");
            continue;
          }
          std::string error;
          auto flags = SandboxSaveCodec::DecodeCells(v["cells"].get_ref<const std::string&>(), cells, error);
          if (!flags) {
            skipped.push_back(what + ": " + error);
            continue;
          }
          // Which pre-cut pieces were still held; without a list that fits, the model tells.
          std::optional<std::vector<bool>> held;
          if (v.contains("held") && v["held"].is_string() && v.contains("pieces") && v["pieces"].is_number_unsigned() &&
              v["pieces"].get<uint64_t>() == model->fragmentsT.size()) {
            std::string heldError;
            held = SandboxSaveCodec::DecodeCells(v["held"].get_ref<const std::string&>(),
                                                 static_cast<int64_t>(model->fragmentsT.size()), heldError);
            // An unreadable piece list does not cost the model its cells. `held` stays empty, and
            // the restore below gets a null pointer in its place.
            if (!held) skipped.push_back(what + ": its pieces: " + heldError);
          }
          if (model->RestoreActiveCells(*flags, held ? &*held : nullptr) < 0)
            skipped.push_back(what + ": the model is not built");
        }
      }
    }

    if (rec.contains("bodies") && rec["bodies"].is_array()) {
      const Json& list = rec["bodies"];
      if (list.size() > kMaxPartsPerObject) {
        skipped.push_back(item.label + ": too many bodies");
      } else {
        for (const Json& b : list) {
          if (!b.is_object() || !b.contains("key") || !b["key"].is_string()) continue;
          const std::string key = b["key"].get<std::string>();
          GameObject* target = Resolve(key, o, boneByName);
          Engine::RigidBody* body = target ? target->GetComponent<Engine::RigidBody>() : nullptr;
          if (!body) {
            skipped.push_back(item.label + ": body '" + key + "'");
            continue;
          }
          const auto pos = b.contains("position") ? ReadVector(b["position"], kMaxCoordinate) : std::nullopt;
          const auto rot = b.contains("rotation") ? ReadRotation(b["rotation"]) : std::nullopt;
          const auto vel = b.contains("velocity") ? ReadVector(b["velocity"], kMaxSpeed) : std::nullopt;
          const auto ang = b.contains("angularVelocity") ? ReadVector(b["angularVelocity"], kMaxSpeed) : std::nullopt;
          // Position and rotation are needed together. With either one unreadable the body keeps
          // the pose its new object gave it, and its saved velocities are not applied either.
          if (!pos || !rot) {
            skipped.push_back(item.label + ": body '" + key + "': its pose");
            continue;
          }
          // The transform and the physics body both get the pose, so neither is left holding the
          // place the object had while the routine waited.
          target->transform().SetPositionAndRotation(*pos, *rot);
          body->SetPosition(*pos);
          body->SetRotation(*rot);
          // Only bodies that are not kinematic take velocities. An absent or unreadable one
          // becomes zero, which also wipes out motion picked up during the frames of waiting.
          if (!body->isKinematic()) {
            body->SetVelocity(vel.value_or(Vector3(0)));
            body->SetAngularVelocity(ang.value_or(Vector3(0)));
          }
        }
      }
    }

    // Plain items are finished here, as is a doll without doll state in its record.
    if (!dollRec) continue;
    if (partsRec)
      for (const Json& part : *partsRec) {
        if (!part.is_object() || !part.contains("bone") || !part["bone"].is_string()) {
          skipped.push_back(item.label + ": a part without a bone");
          continue;
        }
        const std::string bone = part["bone"].get<std::string>();
        auto it = partByBone.find(bone);
        if (it == partByBone.end()) {
          skipped.push_back(item.label + ": part '" + bone + "'");
          continue;
        }
        RagdollAttachBone* a = it->second;
        // A part whose health cannot be read keeps the value it has now and is noted.
        if (auto hp = part.contains("hp_path") ? ReadNumber(part["hp_path"], kMaxHealth) : std::nullopt) a->hp_path = *hp;
        else skipped.push_back(item.label + ": part '" + bone + "': its health");
        // Only ever raised. A false in the record does not undo a flag that is already set on the
        // part.
        if (Flag(part, "is_break", false)) a->is_break = true;
        a->is_dead = Flag(part, "is_dead", false);
        a->is_avaiable_voxel = Flag(part, "is_avaiable_voxel", true);
        // A list of more than four statuses is passed over as a whole.
        if (part.contains("statuses") && part["statuses"].is_array() && part["statuses"].size() <= 4) {
          for (const Json& st : part["statuses"]) {
            const int type = st.is_object() && st.contains("type") && st["type"].is_number_integer() ? st["type"].get<int>() : 0;
            if (type != static_cast<int>(Effect_Type::Flame) && type != static_cast<int>(Effect_Type::Acid)) {
              skipped.push_back(item.label + ": part '" + bone + "': a status this build does not know");
              continue;
            }
            const Effect_Type t = static_cast<Effect_Type>(type);
            const float damage = st.contains("damage") ? ReadNumber(st["damage"], kMaxHealth).value_or(0) : 0;
            // Applying a status may also hurt the part, but the saved health already includes past
            // damage. The value is kept and put back after the call so the part does not pay for
            // the status twice.
            const float hpBefore = a->hp_path;
            a->ApplyDamageStatus(doll, 0, damage, gc ? gc->GetMatByStatus(MaterialKind(t)) : nullptr, t);
            a->hp_path = hpBefore;
            // Whether the status took hold is seen only by looking for its entry. Where there is
            // one, the saved duration replaces the one it was given, unless the record has none or
            // it cannot be read.
            auto data = a->statusEffectDatas.find(t);
            if (data == a->statusEffectDatas.end()) {
              skipped.push_back(item.label + ": part '" + bone + "': its status (no material for it)");
              continue;
            }
            if (st.contains("duration")) data->second.duration = ReadNumber(st["duration"], kMaxHealth).value_or(data->second.duration);
            data->second.was_apply_other = Flag(st, "spread", false);
          }
        }
        // Comes after the statuses, when the part's health is final. Being dead is not enough: a
        // dead part with health left above zero is not switched here.
        if (a->is_dead && a->hp_path <= 0) a->SetNoneInteractableBone();
      }

    // The lost paths go through the doll as a tear-off reports them (the hip and the held item
    // follow), with health to spare; the saved health is put back after.
    if (dollRec->contains("break_paths") && (*dollRec)["break_paths"].is_array() &&
        (*dollRec)["break_paths"].size() <= 16) {
      doll->hp_total = 1.0e6f;
      for (const Json& bp : (*dollRec)["break_paths"]) {
        const int v = bp.is_number_integer() ? bp.get<int>() : -1;
        if (!KnownBreakPath(v)) {
          skipped.push_back(item.label + ": a lost part this build does not know");
          continue;
        }
        doll->SetBreakBodyPath(static_cast<Break_Path>(v));
      }
    }
    if (auto hp = dollRec->contains("hp_total") ? ReadNumber((*dollRec)["hp_total"], kMaxHealth) : std::nullopt)
      doll->hp_total = *hp;
    else {
      // Without this fallback, a doll whose lost paths were replayed would keep the 1.0e6 set for
      // the replay.
      doll->hp_total = doll->hp_total_origin;
      skipped.push_back(item.label + ": its health");
    }
    // Set after the statuses and the lost paths were applied, so the file has the last word on
    // these flags over anything those calls changed.
    doll->is_burn = Flag(*dollRec, "is_burn", false);
    doll->auto_attack = Flag(*dollRec, "auto_attack", false);
    const int color = dollRec->contains("color_HP") && (*dollRec)["color_HP"].is_number_integer() ? (*dollRec)["color_HP"].get<int>() : -1;
    // The range test protects the cast. Any other number, or none, leaves the colour the doll
    // already has.
    if (color >= 0 && color <= 2) doll->color_HP = static_cast<Color_HP>(color);
    // Death comes last, so it acts on a doll whose parts, poses and health are already as they
    // were saved.
    if (Flag(*dollRec, "is_dead", false)) doll->SetDead();
  }
}

ORVIK_REGISTER_COMPONENT(SandboxSave)

}  // namespace Orvik::Controller
