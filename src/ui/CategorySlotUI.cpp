#include "ui/CategorySlotUI.h"

#include <cctype>

#include "audio/GameAudio.h"
#include "services/GameAds.h"
#include "ui/ButtonUI.h"
#include "ui/ModelIcon.h"

namespace Orvik::UI {

using Orvik::Data::SO::Category_Item;

Engine::UiToggle* CategorySlotUI::FindToggle() {
  if (!btnClick) btnClick = gameObject()->GetComponent<Engine::UiToggle>();
  return btnClick.Get();
}

void CategorySlotUI::OnDestroy() {
  if (btnClick && token_) btnClick->onValueChanged.Unsubscribe(token_);
  if (IsInvoking("OnDelayClickUi")) SetClickUI(false);
}

void CategorySlotUI::SetData(std::shared_ptr<Orvik::Data::SO::CategorySO> category) {
  if (Engine::UiToggle* t = FindToggle()) {
    // Exactly one handler however often the button is filled.
    if (token_) t->onValueChanged.Unsubscribe(token_);
    token_ = t->onValueChanged.Subscribe([this](bool v) { OnClickCategory(v); });
  }
  data = std::move(category);
  if (!data) return;
  if (title) title->text = Caption(data->id);
  // Named by its category, so a scenario or test can press it.
  gameObject()->SetName("Category_" + data->id);
  // The authored picture when there is one, else the first entry's model.
  Engine::UiSprite* sprite = icon ? &icon->sprite : (btnClick ? &btnClick->icon : nullptr);
  if (!sprite) return;
  if (!data->icon.empty()) {
    sprite->path = data->icon;
    sprite->texture.reset();
    return;
  }
  for (const auto& entry : data->GetItems()) {
    const std::string& model = entry->templateUI.empty() ? entry->templateDrag : entry->templateUI;
    if (Engine::TexturePtr tex = ModelIcon::ForTemplate(model)) {
      sprite->Set(tex, true);
      break;
    }
  }
}

std::string CategorySlotUI::Caption(const std::string& id) {
  std::string out = id;
  for (char& c : out) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void CategorySlotUI::OnClickCategory(bool value) {
  Orvik::Controller::GameAds::ShowInterstitialAd();
  if (!data) return;
  if (!value) {
    // The tabs work as a group with one always on: pressing the open tab again leaves it lit
    // and does nothing else. Power and Rope are never left on, so they always arrive as true.
    if (Engine::UiToggle* t = FindToggle(); t && !Orvik::Data::SO::IsPowerOrRope(data->category))
      t->SetIsOnWithoutNotify(true);
    return;
  }
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
  SetClickUI(true);
  CancelInvoke("OnDelayClickUi");
  Invoke("OnDelayClickUi", ButtonUI::kClickUiSeconds, [this] { OnDelayClickUi(); });
}

void CategorySlotUI::OnDelayClickUi() {
  SetClickUI(false);
  if (!data) return;
  if (onClickAction) onClickAction(data);
  if (Orvik::Data::SO::IsPowerOrRope(data->category))
    if (Engine::UiToggle* t = FindToggle()) t->SetIsOnWithoutNotify(false);
}

void CategorySlotUI::SetFirstSelect() {
  if (Engine::UiToggle* t = FindToggle()) t->SetIsOnWithoutNotify(true);
}

void CategorySlotUI::SetClickUI(bool click) { ButtonUI::SetInterfaceTap(click); }

ORVIK_REGISTER_COMPONENT(CategorySlotUI)

}  // namespace Orvik::UI
