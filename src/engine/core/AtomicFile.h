#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Replaces a file as one step: the bytes go to a temporary file beside it, which is flushed to
// disk and renamed over the old one, and the folder entry is flushed too. A crash or a full
// disk leaves either the old file or the new one, never a part of one. The folder is made when
// missing. False with `error` set when anything failed; the old file then stays as it was.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace Engine
