#pragma once
#include <string>

namespace Orvik::Utils {

// Keys of the stored settings.
struct KeyLocal {
  static inline const std::string Music = "music";
  static inline const std::string Effect = "effect";
  static inline const std::string First_Tut = "first_tut";
  static inline const std::string Low_rating = "low_rating";
  // The settings popup's frame counter (absent: off) and ads (absent: on) switches.
  static inline const std::string Fps = "fps";
  static inline const std::string Ads = "ads";
};

}  // namespace Orvik::Utils
