/*
 * Tests what happens when handlers subscribe, unsubscribe, clear or invoke an event that is
 * already running. Each handler appends to one shared call list, so the expected lists show both
 * who ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

using Engine::Event;
using Engine::EventToken;

namespace {

TEST(Event, HandlersChangingTheListWhileItRuns) {
  Event<int> ev;
  std::vector<std::string> calls;
  EventToken b = 0, late = 0;
  EventToken a = ev.Subscribe([&](int x) {
    calls.push_back("a" + std::to_string(x));
    ev.Unsubscribe(b);  // a later handler, not yet called
    if (!late) late = ev.Subscribe([&](int y) { calls.push_back("late" + std::to_string(y)); });
  });
  b = ev.Subscribe([&](int x) { calls.push_back("b" + std::to_string(x)); });
  EventToken self = 0;
  self = ev.Subscribe([&](int x) {
    calls.push_back("self" + std::to_string(x));
    ev.Unsubscribe(self);
  });
  ev.Subscribe([&](int x) { calls.push_back("d" + std::to_string(x)); });

  ev.Invoke(1);
  // b was removed before its turn, and late, added during this invoke, waits for the next one.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "self1", "d1"}));
  calls.clear();
  ev.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "d2", "late2"}));
  // a, d and late remain.
  EXPECT_EQ(ev.size(), 3u);

  // Clearing from inside stops the rest of this invoke; re-entrant invokes see the same rules.
  calls.clear();
  Event<> nested;
  int depth = 0;
  nested.Subscribe([&] {
    calls.push_back("outer");
    if (depth++ == 0) nested.Invoke();
  });
  nested.Subscribe([&] {
    calls.push_back("clear");
    nested.Clear();
  });
  nested.Subscribe([&] { calls.push_back("never"); });
  nested.Invoke();
  // The inner invoke runs outer and then clear; back in the first invoke, nothing is left to call.
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "outer", "clear"}));
  EXPECT_TRUE(nested.empty());
  EXPECT_FALSE(ev.Unsubscribe(b));
  EXPECT_TRUE(ev.Unsubscribe(a));
  // An empty handler is not added and yields token 0, which real subscriptions do not use here.
  EXPECT_EQ(ev.Subscribe({}), 0u);
}

}  // namespace
