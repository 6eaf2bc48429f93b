#pragma once

namespace Orvik::Controller {

// The consent flow: finished once consent is gathered or known not to be needed. A stand-in
// until the consent service exists: there is none, and nothing waits for it.
class UMP {
 public:
  static UMP* Instance() { return nullptr; }
  bool Initialize() const { return true; }
};

}  // namespace Orvik::Controller
