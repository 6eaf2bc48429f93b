#pragma once
#include "engine/core/Fields.h"

namespace Engine {

// A scene's sky, ambient light and fog as data: while enabled, its values are the scene's
// RenderSettings (scenes carry one on a root object).
class SceneLighting : public Component {
  ORVIK_COMPONENT(SceneLighting)

 public:
  SceneLighting();

  Color skyTopColor, skyHorizonColor, skyBottomColor;
  Color ambientSkyColor, ambientEquatorColor, ambientGroundColor;
  float ambientIntensity;
  bool fog;
  Color fogColor;
  float fogStartDistance, fogEndDistance, shadowDistance;

  static void DeclareFields(auto& f) {
    f("skyTopColor", &SceneLighting::skyTopColor)("skyHorizonColor", &SceneLighting::skyHorizonColor)(
        "skyBottomColor", &SceneLighting::skyBottomColor)("ambientSkyColor", &SceneLighting::ambientSkyColor)(
        "ambientEquatorColor", &SceneLighting::ambientEquatorColor)(
        "ambientGroundColor", &SceneLighting::ambientGroundColor)("ambientIntensity", &SceneLighting::ambientIntensity)(
        "fog", &SceneLighting::fog)("fogColor", &SceneLighting::fogColor)(
        "fogStartDistance", &SceneLighting::fogStartDistance)("fogEndDistance", &SceneLighting::fogEndDistance)(
        "shadowDistance", &SceneLighting::shadowDistance);
  }

  void OnEnable() override { Apply(); }
  void OnDisable() override;
  // Copies the fields into RenderSettings (call after changing them at run time).
  void Apply() const;
};

}  // namespace Engine
