/*
 * Names a scancode by arithmetic for letters and digits and by a switch for the rest, with the
 * number itself as the fallback.
 */
#include "engine/input/KeyBindings.h"

namespace engine {

namespace {
// USB HID usage ids of the letters and the digits 1-9, 0.
constexpr int kA = 4, kZ = 29, kOne = 30, kZero = 39;
} // namespace

std::string fallbackKeyName(int scancode) {
    if (scancode >= kA && scancode <= kZ) return std::string(1, static_cast<char>('A' + (scancode - kA)));
    // The digit 0 follows 9 in these ids, so 30 gives "1", 38 gives "9", and 39 is left to the
    // switch.
    if (scancode >= kOne && scancode < kZero) return std::string(1, static_cast<char>('1' + (scancode - kOne)));
    switch (scancode) {
    case kZero: return "0";
    case KeyBindings::kSpace: return "Space";
    case KeyBindings::kLeft: return "Left";
    case KeyBindings::kRight: return "Right";
    case KeyBindings::kEscape: return "Escape";
    default: return "Key " + std::to_string(scancode);
    }
}

} // namespace engine
