#pragma once
// Rasterises one SVG file into a square PNG: the launcher icons are made from one drawing at build time.
#include "engine/core/Result.h"

#include <filesystem>

namespace engine {

Status svgToPng(const std::filesystem::path& svg, int size, const std::filesystem::path& png);

} // namespace engine
