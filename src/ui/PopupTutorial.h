#pragma once
#include <vector>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiToggle.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// Tips on playing, one page at a time with a dot per page. The menu shows it when the sandbox
// first starts; it stays only the first time the game runs ("first_tut" stored), after that it
// opens from the menu's tutorial button.
class PopupTutorial : public PopupView {
  ORVIK_COMPONENT(PopupTutorial)
 public:
  std::vector<Engine::Ref<Engine::GameObject>> lstTutorials;
  std::vector<Engine::Ref<Engine::UiToggle>> tooglesShow;
  int currentTut = 0;
  Engine::Ref<Engine::UiButton> btnNext, btnPrev, btnClose;

  void Start() override;
  void OnDestroy() override;
  void OnShowPopup() override;

  void HideAllTut();
  void OnClickNext();
  void OnClickPrevious();
  // The page shown for the counter: its remainder by the page count (sign of the counter) made
  // positive, so stepping back from the first page lands on the second.
  int PageIndex() const;

  static void DeclareFields(auto& f) {
    f("lstTutorials", &PopupTutorial::lstTutorials)("tooglesShow", &PopupTutorial::tooglesShow)(
        "currentTut", &PopupTutorial::currentTut)("btnNext", &PopupTutorial::btnNext)("btnPrev", &PopupTutorial::btnPrev)(
        "btnClose", &PopupTutorial::btnClose);
  }

 private:
  void ShowPage();
  std::vector<std::pair<Engine::Ref<Engine::UiButton>, Engine::EventToken>> tokens_;
};

}  // namespace Orvik::UI
