// Headers nearly every file of ours parses, compiled once per build (cmake/OrvikTargets.cmake)
// instead of once per file: the standard library's common part, GLM as engine/core/Math.h sets
// it up, nlohmann/json and fmt. Only third-party and standard headers belong here, so a change
// of our own headers never rebuilds it. Bullet, SDL and the GL headers stay out: few files use
// them, and every file would pay for loading them.
#pragma once
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
