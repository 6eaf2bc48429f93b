#pragma once

namespace Engine {

// What the game asks of the application as a whole. The executable's frame loop reads it.
class Application {
 public:
  // Ends the run after this frame (the title's back key).
  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  // A new run (or test) starts without the last one's request.
  static void ClearQuit() { quitRequested_ = false; }

 private:
  static inline bool quitRequested_ = false;
};

}  // namespace Engine
