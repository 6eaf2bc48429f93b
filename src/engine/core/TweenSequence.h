#pragma once
#include <functional>

#include "engine/core/Tween.h"

namespace Engine {

// A tween made of tweens, intervals and callbacks laid out on one timeline. Append places an
// item at the current end, Join at the start of the last tween added, Insert at a position.
// Callbacks run in timeline order (items at the same position in the order they were added);
// nested tweens run their own ease and callbacks. The layout is fixed once the sequence first
// plays: later additions are refused with a warning. A tween can sit in one sequence only, must
// not have played yet and must not loop forever; set its duration and loops before adding it
// (the sequence measures it then).
class TweenSequence : public Tween {
 public:
  TweenSequence() = default;
  static TweenSequence Create();

  TweenSequence& Append(const Tween& tween);
  TweenSequence& Join(const Tween& tween);
  TweenSequence& Insert(float position, const Tween& tween);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& PrependInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  TweenSequence& InsertCallback(float position, std::function<void()> fn);

 private:
  explicit TweenSequence(Tween t) : Tween(std::move(t)) {}
  bool Open(const char* what) const;
  void Place(double at, std::shared_ptr<TweenNode> child);
  void Adopt(const char* what, double position, const Tween& tween);
  void PlaceCallback(double at, std::function<void()> fn);
};

}  // namespace Engine
