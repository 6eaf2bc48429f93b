/*
 * Lets a test check the order of lifecycle calls across objects: hooks append "label:hook" to one
 * list that the test reads through Journal(). Nothing here empties that list, so entries last
 * until a caller clears it.
 */
#pragma once
// A component that writes every lifecycle hook it receives into one shared journal.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace TestSupport {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Engine::Component {
 public:
  explicit Recorder(std::string label = "r", bool logUpdates = true) : label_(std::move(label)), logUpdates_(logUpdates) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  // The entry goes in before onUpdate runs, so whatever the callback logs follows it. With
  // logUpdates off, onUpdate still runs.
  void Update() override {
    if (logUpdates_) Note("Update");
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override {
    if (logUpdates_) Note("FixedUpdate");
  }
  void LateUpdate() override {
    if (logUpdates_) Note("LateUpdate");
  }
  void OnDestroy() override { Note("OnDestroy"); }
  std::function<void()> onUpdate;

 private:
  void Note(const char* hook) { Journal().push_back(label_ + ":" + hook); }
  std::string label_;
  bool logUpdates_;
};

}  // namespace TestSupport
