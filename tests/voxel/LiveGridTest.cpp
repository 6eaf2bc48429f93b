// The grid a worker reads in place: no change may land while the job still reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

#include "engine/jobs/JobSystem.h"
#include "voxel/LiveGrid.h"

using namespace VoxelDestruction;

namespace {

VoxelData Full(int n) {
  return VoxelData({n, n, n}, std::vector<Voxel>(static_cast<size_t>(n * n * n), Voxel({200, 40, 40, 255}, true)));
}

int CountSet(const VoxelData& g) {
  return static_cast<int>(std::count_if(g.Blocks.begin(), g.Blocks.end(), [](const Voxel& v) { return v.active; }));
}

// Nothing but Edit and Assign hands the grid out for changing.
static_assert(std::is_same_v<decltype(std::declval<LiveGrid&>().Read()), const VoxelData&>);
static_assert(!std::is_copy_assignable_v<LiveGrid>);

}  // namespace

TEST(LiveGrid, AChangeWaitsForTheJobStillReadingTheGrid) {
  // Each way of changing the grid, right after a read was started: a change that did not wait
  // would land while the reader sleeps.
  const std::function<void(LiveGrid&)> changes[] = {
      [](LiveGrid& g) {
        g.Edit([](VoxelData& d) {
          for (Voxel& v : d.Blocks) v.active = false;
        });
      },
      [](LiveGrid& g) { g.Assign(VoxelData({2, 2, 2}, std::vector<Voxel>(8))); },
  };
  for (const auto& change : changes) {
    LiveGrid grid;
    grid.Assign(Full(8));
    std::atomic<bool> readerDone{false};
    int seen = -1;
    grid.ScheduleRead("test", [&](const VoxelData& d) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      seen = CountSet(d);
      readerDone = true;
    });
    change(grid);
    EXPECT_TRUE(readerDone) << "the change went ahead of the reader";
    EXPECT_EQ(seen, 512) << "the reader saw the grid as it was when it started";
    EXPECT_EQ(CountSet(grid.Read()), 0);
    EXPECT_TRUE(grid.ReadDone());
  }
}

TEST(LiveGrid, AReadAskedForInsideAChangeRunsAtOnce) {
  // A rebuild started from inside a change must not run beside the rest of that change: it
  // reads the grid on the spot, between the two halves.
  LiveGrid grid;
  grid.Assign(Full(4));
  int seen = -1;
  grid.Edit([&](VoxelData& d) {
    d.Blocks[0].active = false;
    grid.ScheduleRead("test", [&](const VoxelData& r) { seen = CountSet(r); });
    EXPECT_EQ(seen, 63) << "ran before the change went on";
    d.Blocks[1].active = false;
  });
  EXPECT_EQ(CountSet(grid.Read()), 62);
}

TEST(LiveGrid, ANewReadWaitsForTheLastAndDroppingTheGridWaitsForItsReader) {
  std::atomic<int> running{0}, overlapped{0}, finished{0};
  auto reader = [&](const VoxelData&) {
    if (running.fetch_add(1) != 0) overlapped = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running.fetch_sub(1);
    finished.fetch_add(1);
  };
  const int saved = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(4);
  {
    LiveGrid grid;
    grid.Assign(Full(2));
    for (int i = 0; i < 5; ++i) grid.ScheduleRead("test", reader);
  }
  EXPECT_EQ(finished, 5) << "the grid was dropped under its reader";
  EXPECT_EQ(overlapped, 0) << "two readers at once";
  Engine::JobSystem::Get().SetWorkerCount(saved);
}
