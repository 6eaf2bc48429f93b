#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "vox/VoxInterfaces.h"

// Reads MagicaVoxel .vox files (versions 150 and 200). Every failure raises a VoxError
// subclass (vox/VoxExceptions.h) and no partial file is returned.
namespace VoxReader {

// Parses a whole file held in memory.
VoxFilePtr Read(std::span<const uint8_t> data);
// Reads all bytes of the file first: from the packaged assets when useBSA is true (a path
// relative to the asset root, through Engine::Assets), else from the file system.
VoxFilePtr Read(const std::string& filePath, bool useBSA);
// The bytes of a file, from the packaged assets or the file system; IOException on failure.
std::vector<uint8_t> ReadAllBytes(const std::string& filePath, bool useBSA);

}  // namespace VoxReader
