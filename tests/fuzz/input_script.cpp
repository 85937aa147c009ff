// The headless input script: parsing any text, then playing what parsed for a few frames.
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto script = engine::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!script) return 0;
    const engine::Screen screen{1280, 720};
    for (int frame = 0; frame < 64; ++frame) script->next(frame / 60.0, 1 / 60.0, screen);
    return 0;
}
