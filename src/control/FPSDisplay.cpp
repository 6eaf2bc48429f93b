/*
 * Smooths the real frame time and draws it as a red label while the stored switch is on. Update
 * reads the switch, updates the average, draws if the UI is installed, and finally logs a slow
 * rate. IsShown and SetShown meet on one settings key, so no instance is needed to flip the
 * switch.
 */
#include "control/FPSDisplay.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace Orvik::Helper {

namespace {

// The wall-clock time of day, "3:04:05 PM".
std::string LongTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Hours 0 and 12 both show as 12, and 15 shows as 3.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return fmt::format("{}:{:02}:{:02} {}", hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace

std::string FPSDisplay::FormatReadout(float frameSeconds) {
  // A zero frame time reads as 0 fps instead of dividing by zero.
  const float fps = frameSeconds > 0 ? 1.0f / frameSeconds : 0.0f;
  return fmt::format("{:.1f} ms ({:.0f} fps)", frameSeconds * 1000.0f, fps);
}

bool FPSDisplay::IsShown() { return Orvik::Utils::GameUtils::GetIntLocal(Orvik::Utils::KeyLocal::Fps) == 1; }

void FPSDisplay::SetShown(bool on) { Orvik::Utils::GameUtils::SaveLocal(Orvik::Utils::KeyLocal::Fps, on ? 1 : 0); }

void FPSDisplay::Update() {
  if (!IsShown()) return;
  // Real frame time: the readout is about the device, not the game's time scale.
  deltaTime += (Engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  // Guards the division below. The average starts at 0 and moves a tenth of the gap per frame, so
  // a first frame of 16 ms gives 1.6 ms.
  if (deltaTime <= 0) return;
  const float fps = 1.0f / deltaTime;

  Engine::UiSystem& ui = Engine::UiSystem::Get();
  const int h = Engine::Screen::height();
  if (ui.installed() && h > 0) {
    // Font size in screen pixels; the label takes reference pixels.
    const float fontPixels = static_cast<float>(2 * h / 60);
    // On a screen 1080 pixels high the font is 36 pixels, which at a UI scale of 1.5 becomes 24
    // reference pixels.
    const float scale = ui.scale() > 0 ? ui.scale() : 1.0f;
    ui.Label(FormatReadout(deltaTime), Engine::Vector2(200, static_cast<float>(h)), fontPixels / scale,
             Engine::Color(1, 0, 0, 1));
  }
  // Tests the smoothed rate, so a single slow frame may not log, while a lasting slowdown logs
  // every frame.
  if (fps < 10) Engine::Log::Error(fmt::format("low FPS  {} --  {}", fps, LongTimeOfDay()));
}

ORVIK_REGISTER_COMPONENT(FPSDisplay)

}  // namespace Orvik::Helper
