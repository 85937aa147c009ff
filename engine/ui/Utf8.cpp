/*
 * Validates and steps through UTF-8 by hand. clean() decodes strictly and copies only what passes,
 * while counting and caret movement merely look for continuation bytes, which is cheaper but
 * matches real code points only in valid text. Text should therefore go through clean() before the
 * other functions are used on it.
 */
#include "engine/ui/Utf8.h"

namespace engine::utf8 {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the code point at `i`; returns its length, or 0 when the bytes there are not valid UTF-8.
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        // The lead byte gives the length and its payload bits; min is the smallest value that
        // needs that length, used below to reject overlong forms. C0 80 decodes to 0, under 0x80,
        // and fails.
        length = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // This check comes before the loop so that a sequence cut off at the end is never read past
    // the text.
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!continuation(b(k))) return 0;
        // Each continuation byte adds six bits: E2 80 A2 goes 0x2, 0x80, 0x2022.
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < min || cp > 0x10FFFF || surrogate) return 0; // overlong, out of range, or a lone surrogate
    return length;
}

bool printable(char32_t cp) {
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    const bool separator = cp == 0x2028 || cp == 0x2029;
    return !control && !separator;
}

} // namespace

std::string clean(std::string_view text, std::size_t maxCodePoints) {
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size() && kept < maxCodePoints;) {
        char32_t cp = 0;
        const std::size_t length = decode(text, i, cp);
        if (length == 0) {
            // Only one byte is skipped, since the next may start a valid sequence: in C3 41 the C3
            // is dropped and the A is kept.
            ++i; // skip one bad byte and resynchronise
            continue;
        }
        if (printable(cp)) {
            out.append(text.substr(i, length));
            // Dropped characters do not count towards the limit.
            ++kept;
        }
        i += length;
    }
    return out;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if (!continuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

std::size_t previous(std::string_view text, std::size_t at) {
    if (at > text.size()) at = text.size();
    if (at == 0) return 0;
    // Step back at least one byte, then over continuation bytes to the lead byte: from the end of
    // a 3-byte character, at falls by 3.
    --at;
    while (at > 0 && continuation(static_cast<unsigned char>(text[at]))) --at;
    return at;
}

std::size_t next(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    ++at;
    while (at < text.size() && continuation(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

std::string masked(std::string_view text, std::string_view mask) {
    std::string out;
    for (std::size_t n = codePointCount(text); n > 0; --n) out += mask;
    return out;
}

} // namespace engine::utf8
