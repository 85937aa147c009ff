/*
 * Holds the rules for reading a backend reply. A body is parsed once, and each lookup returns a
 * new value that shares ownership of the parsed document and points at a node inside it, so a
 * nested value outlives the one it came from. Missing and Failed pass unchanged through further
 * lookups, which lets callers chain names and test or convert only the end result.
 */
#include "net/ReplyValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorzy {

namespace {

int clampedInt(double value) {
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined: 3e9 gives 2147483647, and -2.9 gives -2.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

ReplyValue ReplyValue::read(std::string_view body) {
    // With exceptions off, malformed input yields a discarded value, which is neither object nor
    // array and so falls through to text.
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(body, nullptr, false));
    if (doc->is_object() || doc->is_array()) return {Kind::Json, doc, doc.get(), {}};
    auto text = std::make_shared<const std::string>(body);
    // The view points into the string held by the shared owner, so the caller's body may go away.
    return {Kind::Text, text, nullptr, *text};
}

bool ReplyValue::isContainer() const { return kind_ == Kind::Json && (node_->is_object() || node_->is_array()); }

ReplyValue ReplyValue::operator[](std::string_view name) const {
    if (kind_ == Kind::Missing || kind_ == Kind::Failed) return *this;
    if (!isContainer()) return with(Kind::Failed);
    if (!node_->is_object()) return with(Kind::Missing);
    const auto found = node_->find(name);
    return found == node_->end() ? with(Kind::Missing) : with(Kind::Json, &*found);
}

ReplyValue ReplyValue::operator[](std::size_t index) const {
    if (kind_ == Kind::Missing || kind_ == Kind::Failed) return *this;
    if (!isContainer()) return with(Kind::Failed);
    if (!node_->is_array() || index >= node_->size()) return with(Kind::Missing);
    return with(Kind::Json, &(*node_)[index]);
}

std::string ReplyValue::text() const {
    if (kind_ == Kind::Text) return std::string(text_);
    if (kind_ != Kind::Json || isContainer()) return {};
    if (node_->is_string()) return node_->get<std::string>();
    if (node_->is_boolean()) return node_->get<bool>() ? "True" : "False";
    return node_->dump(); // a number, or null
}

bool ReplyValue::boolean() const {
    if (kind_ == Kind::Json && node_->is_boolean()) return node_->get<bool>();
    if (kind_ == Kind::Json && node_->is_null()) return false;
    // A number is judged by its text, so 0 reads as "0" and counts as true.
    const std::string t = text();
    if (equalsIgnoringCase(t, "false")) return false;
    return !t.empty();
}

int ReplyValue::integer() const {
    if (kind_ == Kind::Json && node_->is_number()) return clampedInt(node_->get<double>());
    const std::string t = text();
    double value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole text must be consumed: "12.9" gives 12, but "12abc" and " 12" give 0. The finite
    // test rejects "inf" and "nan", which from_chars accepts.
    const bool whole = error == std::errc{} && end == t.data() + t.size() && std::isfinite(value);
    return whole ? clampedInt(value) : 0;
}

} // namespace quorzy
