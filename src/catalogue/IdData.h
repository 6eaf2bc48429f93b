#pragma once
#include <string>

namespace Orvik::Data::SO {

// Base of catalogue records. The catalogue file links records by this id; the game never looks
// anything up by it.
struct IdData {
  std::string id;
};

}  // namespace Orvik::Data::SO
