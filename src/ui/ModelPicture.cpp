/*
 * Looks up the template's icon once at start and, if there is one, makes it the image's sprite.
 */
#include "ui/ModelPicture.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiImage.h"
#include "ui/ModelIcon.h"

namespace Orvik::UI {

void ModelPicture::Start() {
  auto* image = gameObject()->GetComponent<Engine::UiImage>();
  if (!image) return;
  if (Engine::TexturePtr tex = ModelIcon::ForTemplate(templateName)) image->sprite.Set(tex, true);
}

ORVIK_REGISTER_COMPONENT(ModelPicture)

}  // namespace Orvik::UI
