/*
 * Hands out shared channels by name from a map of weak pointers, so a channel lives only while
 * some caller holds it.
 */
#include "common/InputChannelSO.h"

#include <map>

namespace Orvik::Joystick {

std::shared_ptr<InputChannelSO> InputChannelSO::Find(const std::string& name) {
  static std::map<std::string, std::weak_ptr<InputChannelSO>> channels;
  std::shared_ptr<InputChannelSO> channel = channels[name].lock();
  if (!channel) {
    channel = std::make_shared<InputChannelSO>();
    channels[name] = channel;
  }
  return channel;
}

}  // namespace Orvik::Joystick
