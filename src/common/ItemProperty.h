#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Fields.h"

namespace Orvik::Data {

// Which adjustable property of an object changed.
enum class Type_Change : int32_t { None = 0, Size = 1, Weight = 2, Bullet_size = 3, Bullet_speed = 4 };

// The adjustable properties of one object: each has its current value and the value of one
// percent of its default, so a slider in percent maps onto absolute values. The component
// that owns the values adds this and answers `onValueChange`.
class ItemProperty : public Engine::Component {
  ORVIK_COMPONENT(ItemProperty)
 public:
  float weight_value = 1;
  float weight_percent_default = 1;
  float size_value = 1;
  float size_percent_default = 1;
  float bullet_speed_value = 1;
  float bullet_speed_percent_default = 1;
  float bullet_size_value = 1;
  float bullet_size_percent_default = 1;
  // (type, new absolute value, whole percent)
  std::function<void(Type_Change, float, float)> onValueChange;

  void SetWeightDefault(float value) { Set(weight_value, weight_percent_default, value); }
  void SetSizeDefault(float value) { Set(size_value, size_percent_default, value); }
  void SetBulletSpeedDefault(float value) { Set(bullet_speed_value, bullet_speed_percent_default, value); }
  void SetBulletSizeDefault(float value) { Set(bullet_size_value, bullet_size_percent_default, value); }

  static void DeclareFields(auto& f) {
    using P = ItemProperty;
    f("weight_value", &P::weight_value)("weight_percent_default", &P::weight_percent_default)(
        "size_value", &P::size_value)("size_percent_default", &P::size_percent_default)(
        "bullet_speed_value", &P::bullet_speed_value)("bullet_speed_percent_default", &P::bullet_speed_percent_default)(
        "bullet_size_value", &P::bullet_size_value)("bullet_size_percent_default", &P::bullet_size_percent_default);
  }

 private:
  static void Set(float& current, float& percent, float value) {
    current = value;
    percent = value / 100.0f;
  }
};

}  // namespace Orvik::Data

ORVIK_ENUM_NAMES(Orvik::Data::Type_Change, {Orvik::Data::Type_Change::None, "None"},
                 {Orvik::Data::Type_Change::Size, "Size"}, {Orvik::Data::Type_Change::Weight, "Weight"},
                 {Orvik::Data::Type_Change::Bullet_size, "Bullet_size"},
                 {Orvik::Data::Type_Change::Bullet_speed, "Bullet_speed"})
