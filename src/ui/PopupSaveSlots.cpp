/*
 * Connects the three slot rows to the sandbox save service and shows what each slot holds. Start
 * finds the row controls by name and Refresh fills them from the slot files, again on every
 * showing and after each save. Saving reports at once, but loading finishes later: LoadSlot notes
 * the slot and Update waits for the service before giving the result. A static list of living
 * instances lets AnyShown answer without a reference to the popup.
 */
#include "ui/PopupSaveSlots.h"

#include <algorithm>

#include <fmt/format.h>

#include "audio/GameAudio.h"
#include "control/SandboxSave.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace Orvik::UI {

using Orvik::Controller::SandboxSave;

namespace {
// A null root, an unknown path and a missing component all give null, so a row may lack controls;
// each use checks its reference first.
template <typename T>
T* FindUnder(Engine::GameObject* root, const std::string& path) {
  Engine::GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<T>() : nullptr;
}
void Click() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}
}  // namespace

// Each registered pointer must be erased in OnDestroy, or AnyShown would call into a destroyed
// popup.
void PopupSaveSlots::Awake() { instances_.push_back(this); }

void PopupSaveSlots::OnDestroy() {
  for (auto& [button, token] : tokens_)
    if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token);
  tokens_.clear();
  std::erase(instances_, this);
}

bool PopupSaveSlots::AnyShown() {
  return std::any_of(instances_.begin(), instances_.end(), [](const PopupSaveSlots* p) { return p->IsShown(); });
}

void PopupSaveSlots::Start() {
  Engine::GameObject* root = gameObject();
  const auto bind = [this](Engine::UiButton* b, std::function<void()> fn) {
    if (b) tokens_.emplace_back(b, b->onClick.Subscribe(std::move(fn)));
  };
  for (int i = 0; i < kSlots; ++i) {
    // Rows are indexed from 0 but slots are numbered from 1: index 0 covers "Panel/Slot1/" and
    // "ButtonSaveSlot1" and calls SaveSlot(1).
    const std::string row = fmt::format("Panel/Slot{}/", i + 1);
    rows_[i].thumb = FindUnder<Engine::UiImage>(root, row + "Thumb");
    rows_[i].label = FindUnder<Engine::UiText>(root, row + "Label");
    rows_[i].save = FindUnder<Engine::UiButton>(root, row + fmt::format("ButtonSaveSlot{}", i + 1));
    rows_[i].load = FindUnder<Engine::UiButton>(root, row + fmt::format("ButtonLoadSlot{}", i + 1));
    bind(rows_[i].save.Get(), [this, i] { SaveSlot(i + 1); });
    bind(rows_[i].load.Get(), [this, i] { LoadSlot(i + 1); });
  }
  statusText_ = FindUnder<Engine::UiText>(root, "Panel/Status");
  close_ = FindUnder<Engine::UiButton>(root, "Panel/ButtonSavesClose");
  bind(close_.Get(), [this] { OnClosePopup(); });
  Refresh();
}

void PopupSaveSlots::OnShowPopup() {
  PopupView::OnShowPopup();
  Refresh();
}

void PopupSaveSlots::Update() {
  // A load's state lands a few frames after the button; then the line says what it skipped.
  if (!waitingLoad_) return;
  SandboxSave* saves = SandboxSave::Get();
  if (saves && saves->loading()) return;
  if (saves) SetStatus(fmt::format("Loaded slot {}: {}", waitingLoad_, saves->lastLoad().Summary()));
  // Cleared even if the service has gone meanwhile; the status line then keeps its last text.
  waitingLoad_ = 0;
}

void PopupSaveSlots::SetStatus(std::string text) {
  // The text is kept apart from the control, so status() answers even when the popup has no status
  // line.
  status_ = std::move(text);
  if (Engine::UiText* t = statusText_.Get()) t->text = status_;
}

void PopupSaveSlots::SaveSlot(int slot) {
  Click();
  SandboxSave* saves = SandboxSave::Get();
  if (!saves) {
    SetStatus("Nothing to save here");
    return;
  }
  const SandboxSave::Report r = saves->Save(slot);
  SetStatus(r.ok ? fmt::format("Saved slot {}: {}", slot, r.Summary()) : fmt::format("Not saved: {}", r.error));
  Refresh();
}

void PopupSaveSlots::LoadSlot(int slot) {
  Click();
  SandboxSave* saves = SandboxSave::Get();
  if (!saves) {
    SetStatus("No sandbox to load into");
    return;
  }
  // An ok here only means the load was accepted; its summary is read in Update once loading()
  // turns false.
  const SandboxSave::Report r = saves->Load(slot);
  if (!r.ok) {
    SetStatus(fmt::format("Slot {} not loaded: {}", slot, r.error));
    return;
  }
  SetStatus(fmt::format("Loading slot {}...", slot));
  waitingLoad_ = slot;
}

void PopupSaveSlots::Refresh() {
  for (int i = 0; i < kSlots; ++i) {
    const SandboxSave::SlotInfo info = SandboxSave::ReadSlotInfo(i + 1);
    Row& row = rows_[i];
    if (Engine::UiText* t = row.label.Get()) {
      // An empty slot, an unreadable one and a good one each get their own label; the error text
      // takes the place of the object count and date.
      if (!info.exists)
        t->text = fmt::format("SLOT {}\nempty", i + 1);
      else if (!info.error.empty())
        t->text = fmt::format("SLOT {}\n{}", i + 1, info.error);
      else
        t->text = fmt::format("SLOT {}\n{} object{}\n{}", i + 1, info.objects, info.objects == 1 ? "" : "s",
                              info.savedAt);
    }
    // Only a slot that exists and reads without error can be loaded, while its save button is left
    // as it is.
    if (Engine::UiButton* b = row.load.Get()) b->interactable = info.exists && info.error.empty();
    if (Engine::UiImage* img = row.thumb.Get()) {
      Engine::TexturePtr tex = info.thumbnail.empty() ? nullptr : Engine::Texture::Load(info.thumbnail.string());
      // Textures keep GL's bottom row first; the picture is drawn the right way up.
      img->sprite.Set(tex, true);
      img->sprite.path.clear();
      // White leaves the picture's colours as they are; without a texture the image becomes a
      // plain slate block.
      img->color = tex ? Engine::Color(1, 1, 1, 1) : Engine::Color(0.2f, 0.23f, 0.32f, 1);
    }
  }
}

ORVIK_REGISTER_COMPONENT(PopupSaveSlots)

}  // namespace Orvik::UI
