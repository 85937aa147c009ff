#pragma once
// The result of decoding one message: the message, or why it was refused.
#include <string>
#include <utility>
#include <variant>

namespace net::wire {

enum class DecodeError {
    Truncated,     // shorter than its fields or a length it states
    TrailingBytes, // longer than its fields
    UnknownType,   // a message kind, type or enum value nobody defined
    BadValue,      // a field outside its range
    TooLarge,      // over the size limit of its kind
};

const char* toString(DecodeError error);

template <class T> class Decoded {
public:
    Decoded(T value) : data_(std::move(value)) {}
    Decoded(DecodeError error) : data_(error) {}
    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(data_); }
    T& value() { return std::get<0>(data_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    DecodeError error() const { return std::get<1>(data_); }

private:
    std::variant<T, DecodeError> data_;
};

} // namespace net::wire
