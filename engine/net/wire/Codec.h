#pragma once
// The shared shape of every decoder: the kind byte, the fields, then nothing left over.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/Decoded.h"

#include <optional>

namespace net::wire {

// `readFields(in, message)` reads the fields and returns an error for a bad value, or nothing.
template <class T, class ReadFields>
Decoded<T> decodeMessage(ByteView bytes, std::uint8_t expectedType, ReadFields readFields) {
    ByteReader in(bytes);
    const std::uint8_t type = in.u8();
    if (!in.ok()) return DecodeError::Truncated;
    if (type != expectedType) return DecodeError::UnknownType;
    T message{};
    const std::optional<DecodeError> bad = readFields(in, message);
    if (!in.ok()) return DecodeError::Truncated;
    if (bad) return *bad;
    if (!in.atEnd()) return DecodeError::TrailingBytes;
    return message;
}

template <class T> Bytes encodeMessage(std::uint8_t type, const T& writeFields) {
    Bytes out;
    ByteWriter w(out);
    w.u8(type);
    writeFields(w);
    return out;
}

} // namespace net::wire
