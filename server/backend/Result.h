#pragma once
// Errors as values: a Result holds either the value of a step that worked or the error of one that did not.

#include <string>
#include <utility>
#include <variant>

namespace quorzy::backend {

// A failure that is reported to the operator's log or turned into a reply by the caller.
struct Error {
    std::string message;
    bool unavailable = false; // the database or Redis is out of reach; the same request may work later
};

// The value of a step that has nothing to hand back.
struct Done {};

template <class T, class E = Error> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

} // namespace quorzy::backend

// Early return of a failed step: binds the Result of `expr` to `name` and returns its error when it failed.
#define QUORZY_TRY(name, expr)                                                                                         \
    auto name = (expr);                                                                                                \
    if (!name) return name.error()
