#pragma once
// The REPLAYS popup: the player's recorded sessions, newest first, each with the picture of
// its last frame, its length, and EXPORT, which renders it to a clip beside the recording in a
// process of its own (the game goes on meanwhile) and says when the clip is there.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

class PopupReplays : public PopupView {
  ORVIK_COMPONENT(PopupReplays)
 public:
  Engine::Ref<Engine::GameObject> rows;
  Engine::Ref<Engine::UiText> status;
  Engine::Ref<Engine::UiButton> btnClose;
  int maxRows = 4;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnShowPopup() override;

  // Lists the recordings again.
  void Refresh();
  // Starts exporting `recording` to a clip with the same name; false (said in the status
  // line) when an export runs already or the process cannot start.
  bool Export(const std::filesystem::path& recording);

  static void DeclareFields(auto& f) {
    f("rows", &PopupReplays::rows)("status", &PopupReplays::status)("btnClose", &PopupReplays::btnClose)(
        "maxRows", &PopupReplays::maxRows);
  }

 private:
  void SetStatus(const std::string& text);

  Engine::EventToken closeToken_ = 0;
  pid_t exporting_ = 0;
  std::filesystem::path clip_;
};

}  // namespace Orvik::UI
