/*
 * Converts between UTF-8 and code points for FixedString and the session name check. decodeUtf8
 * accepts any bytes and marks what it cannot read with U+FFFD, so comparing a re-encoded result
 * with the input reveals damage. encodeUtf8 does no checking and relies on being given scalar
 * values.
 */
#include "engine/net/wire/FixedString.h"

namespace net::wire {

bool isScalarValue(std::uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte state the sequence length; 0 marks a stray continuation
        // byte or a lead that UTF-8 does not have.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        std::uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are not characters.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The two bytes C0 80 compute to 0, below the 0x80 minimum for length 2, and are refused.
        valid = valid && c >= kSmallest[length] && isScalarValue(c);
        out.push_back(valid ? static_cast<char32_t>(c) : U'\uFFFD');
        // A bad sequence costs one byte only, so the bytes after it get their own chance: E2 41
        // gives U+FFFD and then "A".
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view codePoints) {
    std::string out;
    for (char32_t ch : codePoints) {
        const auto c = static_cast<std::uint32_t>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // U+00E9 takes this branch: its top bits make C3 and its low six bits make A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace net::wire
