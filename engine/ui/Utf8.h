#pragma once
// UTF-8 helpers for single-line text editing: positions are byte offsets that always sit on a code point
// boundary, and text from outside (keyboard, clipboard, scripts) is cleaned before it is inserted.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Valid UTF-8 with one line of printable text: invalid sequences, control characters (C0, DEL, C1),
// line and paragraph separators are dropped; at most `maxCodePoints` code points are kept.
std::string clean(std::string_view text, std::size_t maxCodePoints = std::string::npos);

std::size_t codePointCount(std::string_view text);
// The boundary before / after the code point at `at` (clamped to the text).
std::size_t previous(std::string_view text, std::size_t at);
std::size_t next(std::string_view text, std::size_t at);
// `count` copies of `mask`, one per code point of `text`.
std::string masked(std::string_view text, std::string_view mask);

} // namespace engine::utf8
