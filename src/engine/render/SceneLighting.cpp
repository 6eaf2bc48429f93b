/*
 * Moves sky, ambient, fog and shadow distance values between a component and the global
 * RenderSettings. The constructor reads the settings in force at that moment, so a component
 * enabled without edits writes back what it read. Enabling calls Apply, and disabling resets the
 * globals instead of restoring what was there before.
 */
#include "engine/render/SceneLighting.h"

#include "engine/render/RenderSettings.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(SceneLighting)

SceneLighting::SceneLighting()
    : skyTopColor(RenderSettings::skyTopColor),
      skyHorizonColor(RenderSettings::skyHorizonColor),
      skyBottomColor(RenderSettings::skyBottomColor),
      ambientSkyColor(RenderSettings::ambientSkyColor),
      ambientEquatorColor(RenderSettings::ambientEquatorColor),
      ambientGroundColor(RenderSettings::ambientGroundColor),
      ambientIntensity(RenderSettings::ambientIntensity),
      fog(RenderSettings::fog),
      fogColor(RenderSettings::fogColor),
      fogStartDistance(RenderSettings::fogStartDistance),
      fogEndDistance(RenderSettings::fogEndDistance),
      shadowDistance(RenderSettings::shadowDistance) {}

// Overwrites all twelve settings, so with several components the last Apply wins. Editing a field
// changes nothing in RenderSettings until this runs again.
void SceneLighting::Apply() const {
  RenderSettings::skyTopColor = skyTopColor;
  RenderSettings::skyHorizonColor = skyHorizonColor;
  RenderSettings::skyBottomColor = skyBottomColor;
  RenderSettings::ambientSkyColor = ambientSkyColor;
  RenderSettings::ambientEquatorColor = ambientEquatorColor;
  RenderSettings::ambientGroundColor = ambientGroundColor;
  RenderSettings::ambientIntensity = ambientIntensity;
  RenderSettings::fog = fog;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::shadowDistance = shadowDistance;
}

// The scene's look goes with it; the next scene brings its own or gets the defaults.
void SceneLighting::OnDisable() { RenderSettings::Reset(); }

}  // namespace Engine
