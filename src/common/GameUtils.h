#pragma once
#include <map>
#include <string>

#include "common/EffectType.h"
#include "engine/core/Math.h"

namespace Orvik::Utils {

// Static helpers shared across the game.
class GameUtils {
 public:
  // Absent integer settings read as this everywhere.
  static constexpr int AbsentInt = -99;

  // Stored settings, written through to disk on every call.
  static void SaveLocal(const std::string& key, int value);
  static void SaveLocal(const std::string& key, float value);
  static void SaveLocal(const std::string& key, const std::string& value);
  static void SaveLocal(const std::string& key, const char* value) { SaveLocal(key, std::string(value ? value : "")); }
  static int GetIntLocal(const std::string& key);
  static std::string GetStringLocal(const std::string& key);

  // The point of the segment start -> end whose z is `z` (parameter clamped to the segment).
  static Engine::Vector3 GetPositionOnLine(const Engine::Vector3& startPoint, const Engine::Vector3& endPoint, float z);
  static float KineticEnergyMotion(float mass, float velocity) { return 0.5f * mass * velocity * velocity; }

  // Shader property driven by each status effect on voxel models.
  static const std::map<Orvik::Helper::Effect_Type, std::string>& PropertyNameEffect();
};

}  // namespace Orvik::Utils
