#pragma once

namespace Engine {

// Which lifetime a job's buffers are meant for. Every kind is served from the ordinary heap;
// the value is kept so callers can say what they mean and a pooled allocator can come later.
enum class Allocator { Temp, TempJob, Persistent };

}  // namespace Engine
