#pragma once
// Screen metrics the game reads: the size of the frame in pixels and the display density.
// The render module keeps them current (window resizes, headless size).
namespace Engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  // Dots per inch of the display; headless runs report a phone-like 160.
  static float dpi() { return dpi_; }
  static void Set(int width, int height, float dpi) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
  }

 private:
  static inline int width_ = 0;
  static inline int height_ = 0;
  static inline float dpi_ = 160.0f;
};

}  // namespace Engine
