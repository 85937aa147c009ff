#pragma once
// A string of at most Capacity characters stored as Unicode code points, as replicated properties and
// RPC payloads carry it: a character count (int32) and Capacity slots of 32 bits, one character per slot.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/Decoded.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace net::wire {

// UTF-8 <-> code points; invalid UTF-8 bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view codePoints);
bool isScalarValue(std::uint32_t codePoint);

template <std::size_t Capacity> class FixedString {
public:
    static constexpr std::size_t kEncodedSize = 4 + 4 * Capacity;

    FixedString() = default;
    // Text longer than Capacity characters is cut to its first Capacity characters.
    explicit FixedString(std::string_view utf8) {
        const std::u32string chars = decodeUtf8(utf8);
        count_ = chars.size() < Capacity ? chars.size() : Capacity;
        for (std::size_t i = 0; i < count_; ++i) slots_[i] = chars[i];
    }
    std::string str() const { return encodeUtf8({slots_.data(), count_}); }
    std::size_t size() const { return count_; }
    bool operator==(const FixedString&) const = default;

    void encode(ByteWriter& out) const {
        out.i32(static_cast<std::int32_t>(count_));
        for (char32_t c : slots_) out.u32(static_cast<std::uint32_t>(c));
    }
    // The count must fit the capacity, used slots must hold characters and unused slots zero.
    static Decoded<FixedString> decode(ByteReader& in) {
        const std::int32_t count = in.i32();
        std::array<std::uint32_t, Capacity> raw{};
        for (auto& slot : raw) slot = in.u32();
        if (!in.ok()) return DecodeError::Truncated;
        if (count < 0 || static_cast<std::size_t>(count) > Capacity) return DecodeError::BadValue;
        FixedString s;
        s.count_ = static_cast<std::size_t>(count);
        for (std::size_t i = 0; i < Capacity; ++i) {
            const bool used = i < s.count_;
            if (used ? !isScalarValue(raw[i]) : raw[i] != 0) return DecodeError::BadValue;
            s.slots_[i] = static_cast<char32_t>(raw[i]);
        }
        return s;
    }

private:
    std::array<char32_t, Capacity> slots_{};
    std::size_t count_ = 0;
};

} // namespace net::wire
