/*
 * Turns the pixel margin into screen fractions, each part separately: (192, 0) gives (0.1, 0.25).
 */
#include "catalogue/ItemDataSO.h"

namespace Orvik::Data::SO {

Engine::Vector2 ItemDataSO::MarginFraction() const {
  return {size.x == 0 ? 0.2f : size.x / 1920.0f, size.y == 0 ? 0.25f : size.y / 1080.0f};
}

}  // namespace Orvik::Data::SO
