/*
 * Turns numbers, texts and raw bytes into a growing byte vector and back again. The writer appends
 * to a vector its caller owns, which must outlive it; the reader walks a span it does not own with
 * a single cursor. On both sides, signed and floating values travel as the unsigned number with
 * the same bits, so the byte order is settled in one private helper, `little`. Reads return a bool
 * and fill an out parameter, which lets callers chain them with && and stop at the first failure.
 */
#pragma once
// Little-endian byte writing and bounds-checked reading for the run record format. A reader never reads
// past its end: each read reports failure instead, and once one fails every later read fails too.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorzy::replay {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    // Copies the bit pattern rather than converting the value, so -0.0 keeps its sign; 1.0f goes
    // out as 00 00 80 3F.
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    // LEB128: seven bits a byte, low first; small counts take one byte.
    void varint(std::uint64_t v) {
        // The high bit of a byte says that more follow. 300 (0x12C) goes out as AC 02: the low
        // seven bits with the mark, then 300 >> 7 = 2.
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    // A text behind its length; callers keep it under the limit their reader checks.
    void text(std::string_view s) {
        varint(s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

private:
    void little(std::uint64_t v, int n) {
        // Shifting the value, rather than copying its memory, gives the same bytes on a host of
        // either byte order.
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t>& out_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}

    bool ok() const { return ok_; }
    // Zero after a failure, so a later request for one byte or more exceeds it and fails too.
    std::size_t remaining() const { return ok_ ? in_.size() - pos_ : 0; }
    bool atEnd() const { return ok_ && pos_ == in_.size(); }

    bool u8(std::uint8_t& v) {
        std::uint64_t x;
        if (!little(x, 1)) return false;
        v = static_cast<std::uint8_t>(x);
        return true;
    }
    bool u16(std::uint16_t& v) {
        std::uint64_t x;
        if (!little(x, 2)) return false;
        v = static_cast<std::uint16_t>(x);
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint64_t x;
        if (!little(x, 4)) return false;
        v = static_cast<std::uint32_t>(x);
        return true;
    }
    bool u64(std::uint64_t& v) { return little(v, 8); }
    bool i32(std::int32_t& v) {
        std::uint32_t x;
        if (!u32(x)) return false;
        v = static_cast<std::int32_t>(x);
        return true;
    }
    bool i64(std::int64_t& v) {
        std::uint64_t x;
        if (!u64(x)) return false;
        v = static_cast<std::int64_t>(x);
        return true;
    }
    bool f32(float& v) {
        std::uint32_t bits;
        if (!u32(bits)) return false;
        std::memcpy(&v, &bits, 4);
        return true;
    }
    bool f64(double& v) {
        std::uint64_t bits;
        if (!u64(bits)) return false;
        std::memcpy(&v, &bits, 8);
        return true;
    }
    // At most ten bytes; an overlong or unfinished number fails.
    bool varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b;
            if (!u8(b)) return false;
            // The tenth byte lands at bit 63, where one bit is left: a value above 1 would
            // overflow 64 bits or claim an eleventh byte.
            if (shift == 63 && b > 1) return fail();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return fail();
    }
    // A text of at most `limit` bytes.
    bool text(std::string& s, std::size_t limit) {
        std::uint64_t n;
        if (!varint(n)) return false;
        // Compared as 64-bit numbers before the narrowing below, so a huge length cannot shrink
        // into a valid one.
        if (n > limit || n > remaining()) return fail();
        s.assign(reinterpret_cast<const char*>(in_.data() + pos_), static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool skip(std::size_t n) {
        if (n > remaining()) return fail();
        pos_ += n;
        return true;
    }
    bool bytes(std::vector<std::uint8_t>& out, std::size_t n) {
        if (n > remaining()) return fail();
        // Replaces what `out` held rather than appending to it.
        out.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    bool little(std::uint64_t& v, std::size_t n) {
        // Compares with what is left instead of adding to `pos_`, which could overflow. On failure
        // neither `v` nor the cursor changes.
        if (n > remaining()) return fail();
        v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
        pos_ += n;
        return true;
    }
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// CRC-32 (the polynomial of zip and PNG) of `data`.
std::uint32_t crc32(std::span<const std::uint8_t> data);

} // namespace quorzy::replay
