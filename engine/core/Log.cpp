/*
 * Echoes before storing, because storing moves the text away.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

void Log::line(std::string text) {
    if (echo_) std::fprintf(stderr, "%s\n", text.c_str());
    lines_.push_back(std::move(text));
}

} // namespace engine
