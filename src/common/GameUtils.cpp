/*
 * Passes settings calls on to Engine::Settings and supplies small lookups for geometry and effect
 * properties.
 */
#include "common/GameUtils.h"

#include "engine/core/Settings.h"

namespace Orvik::Utils {

void GameUtils::SaveLocal(const std::string& key, int value) { Engine::Settings::SetInt(key, value); }
void GameUtils::SaveLocal(const std::string& key, float value) { Engine::Settings::SetFloat(key, value); }
void GameUtils::SaveLocal(const std::string& key, const std::string& value) { Engine::Settings::SetString(key, value); }

int GameUtils::GetIntLocal(const std::string& key) { return Engine::Settings::GetInt(key, AbsentInt); }
std::string GameUtils::GetStringLocal(const std::string& key) { return Engine::Settings::GetString(key, ""); }

Engine::Vector3 GameUtils::GetPositionOnLine(const Engine::Vector3& a, const Engine::Vector3& b, float z) {
  // Equal depths give t = 0, which avoids dividing by zero and takes x and y from `a`. From z = 0
  // to z = 10, a `z` of 4 gives t = 0.4; 15 clamps to t = 1, so x and y are those of `b` while the
  // returned z stays 15.
  float t = a.z != b.z ? (z - a.z) / (b.z - a.z) : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z};
}

// Only Flame has an entry, so look up other types with find.
const std::map<Orvik::Helper::Effect_Type, std::string>& GameUtils::PropertyNameEffect() {
  static const std::map<Orvik::Helper::Effect_Type, std::string> names = {
      {Orvik::Helper::Effect_Type::Flame, "_FullGlowDissolveFade"}};
  return names;
}

}  // namespace Orvik::Utils
