#pragma once
#include <string>
#include <vector>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiScrollList.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// The map choice: one card per sandbox map of the catalogue, in its order, each with a picture
// of the map and its name; a card loads its map through the menu. Next and previous scroll the
// row a screenful on.
class PopupChooseMap : public PopupView {
  ORVIK_COMPONENT(PopupChooseMap)
 public:
  Engine::Ref<Engine::UiButton> btnNext, btnPrev, btnClose;
  Engine::Ref<Engine::UiScrollList> rtContainMap;
  std::string templateMapView;
  // Where a map's picture is found: this folder, the scene's name, ".png".
  std::string pictureFolder = "ui/maps";

  void Start() override;
  void OnDestroy() override;

  void OnClickMap(int id);
  // "WarehouseScene" reads "WAREHOUSE".
  static std::string Caption(const std::string& sceneName);
  std::string PicturePath(const std::string& sceneName) const;

  static void DeclareFields(auto& f) {
    f("btnNext", &PopupChooseMap::btnNext)("btnPrev", &PopupChooseMap::btnPrev)("btnClose", &PopupChooseMap::btnClose)(
        "rtContainMap", &PopupChooseMap::rtContainMap)("templateMapView", &PopupChooseMap::templateMapView)(
        "pictureFolder", &PopupChooseMap::pictureFolder);
  }

 private:
  void BuildCards();
  void Scroll(float pages);
  std::vector<std::pair<Engine::Ref<Engine::UiButton>, Engine::EventToken>> tokens_;
};

}  // namespace Orvik::UI
