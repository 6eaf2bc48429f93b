#pragma once
// The real renderer and interface for tests that drive the game's screens: one EGL surfaceless
// GLES 3 context and one renderer for the whole test binary, made by the first suite that asks.
// The interface's GL objects belong to the context they were made in, so a suite that made and
// dropped its own would leave every later suite's frames black; and the renderer, a world
// system, goes at the end of the run before the world does, not among the exit-time destructors.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "ui/ModelIcon.h"

namespace TestSupport {

class HeadlessInterface : public ::testing::Environment {
 public:
  static constexpr int kW = 960, kH = 540;

  // The run's renderer (null when no context can be had); frames go undrawn unless a
  // screenshot asks for one.
  static Engine::RenderSystem* Renderer() {
    if (!context_) {
      context_ = Engine::HeadlessContext::Create();
      if (!context_) return nullptr;
      renderer_ = Engine::RenderSystem::Create(kW, kH);
      if (renderer_) renderer_->SetDrawOnlyShotFrames(true);
    }
    return renderer_.get();
  }

  // A fresh world as a first start finds it: no objects, templates read again, nothing
  // stored, no finger down, the interface listening.
  static void FreshStart() {
    Engine::World::Get().Reset();
    Engine::Templates::ClearCache();
    Engine::Settings::DeleteAll();
    Engine::TouchInput::Get().Install();
    Engine::TouchInput::Get().Clear();
    Engine::TouchInput::Get().SetScreenSize(kW, kH);
    Engine::UiSystem::Get().Install();
  }

  void TearDown() override {
    Engine::World::Get().Reset();
    Orvik::UI::ModelIcon::Clear();  // the icons' targets go while their context is alive
    Engine::UiSystem::Get().Shutdown();
    renderer_.reset();
    context_.reset();
  }

 private:
  static inline std::unique_ptr<Engine::HeadlessContext> context_;
  static inline std::unique_ptr<Engine::RenderSystem> renderer_;
};

inline ::testing::Environment* const kHeadlessInterface = ::testing::AddGlobalTestEnvironment(new HeadlessInterface);

}  // namespace TestSupport
