#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace Orvik::Controller {

// Saved sandboxes: the scene's created objects (their templates, poses and velocities, each
// doll's health, lost parts and burning or acid, each voxel model's remaining cells) written
// to a slot file in the user's data folder, and put back into the same scene. Lives on the
// game controller's object, so a load in progress ends with its scene.
//
// A slot is `<data folder>/saves/slot_<n>.json` with its picture `slot_<n>.png` beside it;
// both are replaced in one step (temporary file, rename). A file from another build or a
// damaged one loads what it can: each object or part that cannot be read is skipped and named
// in the report; sizes and counts read from the file are checked before anything is made or
// allocated from them.
class SandboxSave : public Engine::Component {
  ORVIK_COMPONENT(SandboxSave)
 public:
  static constexpr int kSlots = 3;
  static constexpr int kVersion = 1;
  // Limits a file must keep to (a save of a full sandbox is far below them).
  static constexpr uintmax_t kMaxFileBytes = 32u << 20;
  static constexpr size_t kMaxObjects = 256;
  static constexpr size_t kMaxPartsPerObject = 512;
  static constexpr int kMaxModelSide = 512;
  static constexpr int kThumbWidth = 320, kThumbHeight = 180;

  struct Report {
    bool ok = false;          // something was read (or written)
    std::string error;        // why nothing was
    int restored = 0;         // objects made
    std::vector<std::string> skipped;
    std::string Summary() const;
  };
  struct SlotInfo {
    bool exists = false;
    std::string savedAt;  // UTC, as written
    int objects = 0;
    std::string error;  // a file that is there but cannot be read
    std::filesystem::path thumbnail;
  };

  // The instance on the game controller's object, made there on first use; none without a
  // sandbox scene.
  static SandboxSave* Get();

  // The folder the slots live in (empty when there is no data folder).
  static std::filesystem::path Folder();
  static std::filesystem::path SlotFile(int slot);
  static std::filesystem::path ThumbnailFile(int slot);
  static SlotInfo ReadSlotInfo(int slot);

  // The scene as a save file holds it.
  Engine::Json Capture() const;
  // Writes the scene to the slot (and its picture when a renderer runs).
  Report Save(int slot);
  // Clears the sandbox and puts the slot's objects back; their state lands once they have
  // built themselves (a few frames), and the report then grows by what could not be applied.
  Report Load(int slot);
  Report LoadJson(const Engine::Json& file);
  // True while loaded objects still wait for their state.
  bool loading() const { return pending_ > 0; }
  // The report of the last load, completed once its state has landed.
  const Report& lastLoad() const { return lastLoad_; }

  static void DeclareFields(auto&) {}

 private:
  struct Pending;
  Engine::Routine ApplyWhenReady(std::shared_ptr<Pending> p);
  void Apply(Pending& p);
  int pending_ = 0;
  Report lastLoad_;
};

}  // namespace Orvik::Controller
