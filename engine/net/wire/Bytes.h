/*
 * ByteWriter appends to a vector the caller owns and ByteReader moves a cursor over a span, so
 * both borrow their storage and must not outlive it. Integers wider than a byte go through a
 * private little() on each side, and floats travel as their 32-bit pattern. Since a failed read is
 * remembered, a decoder can read a run of fields and test ok() once afterwards.
 */
#pragma once
// Little-endian byte writing and bounds-checked reading for the multiplayer wire format.
// The wire library depends on the standard library only, so quorzy-sessiond shares it with the game.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net::wire {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void i32(std::int32_t v) { little(static_cast<std::uint32_t>(v), 4); }
    void f32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void raw(ByteView bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void text(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }

private:
    // Shifting the value, not copying its memory, fixes the order whatever the machine's own:
    // 0x1234 with size 2 is appended as 34 then 12.
    void little(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    Bytes& out_;
};

// Every read checks the remaining length first; after a failed read ok() stays false and reads give 0.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - at_ : 0; }
    bool atEnd() const { return ok_ && at_ == bytes_.size(); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return little(4); }
    std::int32_t i32() { return static_cast<std::int32_t>(little(4)); }
    float f32() {
        const std::uint32_t bits = little(4);
        float v = 0;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // The result points into the input and copies nothing. An empty view can mean a failed read or
    // a size of 0; ok() tells them apart.
    ByteView take(std::size_t size) {
        if (!need(size)) return {};
        ByteView part = bytes_.subspan(at_, size);
        at_ += size;
        return part;
    }
    ByteView rest() { return take(remaining()); }
    std::string text(std::size_t size) {
        ByteView part = take(size);
        return {part.begin(), part.end()};
    }

private:
    // at_ stays at or below the size, so the subtraction cannot wrap, whereas at_ + size could for
    // a huge request.
    bool need(std::size_t size) {
        if (ok_ && bytes_.size() - at_ >= size) return true;
        ok_ = false;
        return false;
    }
    std::uint32_t little(int size) {
        if (!need(static_cast<std::size_t>(size))) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += static_cast<std::size_t>(size);
        return v;
    }
    ByteView bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace net::wire
