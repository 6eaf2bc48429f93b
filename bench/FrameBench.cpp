// One frame of the world with many components that have an update hook.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace {

struct Spinner : Engine::Component {
  float angle = 0;
  void Update() override { angle += 0.5f; }
};

void BM_Frame10kUpdates(benchmark::State& state) {
  auto& w = Engine::World::Get();
  w.Reset();
  const int count = static_cast<int>(state.range(0));
  // Ten components per object, as a busy scene has them.
  for (int i = 0; i < count / 10; ++i) {
    auto* o = Engine::GameObject::Create("o");
    for (int k = 0; k < 10; ++k) o->AddComponent<Spinner>();
  }
  w.Step(1 / 60.0f);
  for (auto _ : state) w.Step(1 / 60.0f);
  state.SetItemsProcessed(state.iterations() * count);
  w.Reset();
}
BENCHMARK(BM_Frame10kUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
