#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::UI {

// Puts the picture of one of our models (a list icon drawn from its template) into the image on
// the same object when it starts; the image keeps whatever it had when there is no renderer or
// no such template.
class ModelPicture : public Engine::Component {
  ORVIK_COMPONENT(ModelPicture)
 public:
  std::string templateName;

  static void DeclareFields(auto& f) { f("templateName", &ModelPicture::templateName); }

  void Start() override;
};

}  // namespace Orvik::UI
