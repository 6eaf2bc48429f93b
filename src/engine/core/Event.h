#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// Names one subscription of an event; 0 is never handed out.
using EventToken = uint64_t;

// A multicast callback list. Handlers run in subscription order. A handler may subscribe,
// unsubscribe (itself or others) or clear the event while it runs: handlers added during an
// invoke first run on the next invoke, handlers removed during an invoke are not called after
// their removal. Main thread only; the event must outlive its own Invoke.
template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&&) = default;
  Event& operator=(Event&&) = default;

  EventToken Subscribe(Handler handler) {
    if (!handler) return 0;
    const EventToken token = nextToken_++;
    entries_.push_back({token, std::make_shared<Handler>(std::move(handler))});
    return token;
  }

  // True when the token named a live subscription.
  bool Unsubscribe(EventToken token) {
    for (auto& e : entries_) {
      if (e.token == token && e.handler) {
        e.handler.reset();
        ++holes_;
        Compact();
        return true;
      }
    }
    return false;
  }

  void Clear() {
    for (auto& e : entries_) e.handler.reset();
    holes_ = entries_.size();
    Compact();
  }

  void Invoke(Args... args) {
    // Entries may be appended (reallocating the list) while a handler runs, so each call
    // keeps its own reference to the handler and the loop indexes instead of iterating.
    const size_t count = entries_.size();
    ++depth_;
    struct Guard {
      Event* self;
      ~Guard() {
        if (--self->depth_ == 0) self->Compact();
      }
    } guard{this};
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
      std::shared_ptr<Handler> h = entries_[i].handler;
      if (h) (*h)(args...);
    }
  }

  size_t size() const { return entries_.size() - holes_; }
  bool empty() const { return size() == 0; }

 private:
  struct Entry {
    EventToken token;
    std::shared_ptr<Handler> handler;  // null once unsubscribed
  };

  // Removed entries leave holes while an invoke walks the list; they go once none runs.
  void Compact() {
    if (depth_ > 0 || holes_ == 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
    holes_ = 0;
  }

  std::vector<Entry> entries_;
  size_t holes_ = 0;
  int depth_ = 0;
  EventToken nextToken_ = 1;
};

}  // namespace Engine
