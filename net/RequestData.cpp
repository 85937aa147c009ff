/*
 * Converts request fields to the forms a request can carry: plain text, one JSON object, or
 * percent-encoded bytes. Both converters visit the field's variant, so a new alternative in
 * FieldValue needs a matching branch in textOf, while toJson's generic branch takes whatever the
 * JSON library can assign.
 */
#include "net/RequestData.h"

namespace quorzy {

namespace {

// Merges several lambdas into one callable, so std::visit picks the branch by the type held.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

std::string textOf(const FieldValue& value) {
    return std::visit(Overload{[](std::nullptr_t) { return std::string(); },
                               [](bool b) { return std::string(b ? "True" : "False"); },
                               [](std::int64_t n) { return std::to_string(n); }, [](const std::string& s) { return s; },
                               [](const engine::FormSection& s) { return s.data; }},
                      value);
}

nlohmann::ordered_json toJson(const RequestData& data) {
    // Starting from an explicit object makes an empty field list give {} and not null. A repeated
    // name keeps its first position but takes the last value.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const Field& field : data) {
        std::visit(Overload{[&](std::nullptr_t) { object[field.name] = nullptr; },
                            [&](const engine::FormSection& s) {
                                object[field.name] = {{"name", s.name},
                                                      {"data", s.data},
                                                      {"fileName", s.fileName},
                                                      {"contentType", s.contentType}};
                            },
                            [&](const auto& v) { object[field.name] = v; }},
                   field.value);
    }
    return object;
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, and a negative value would break the shift and the table index
        // below. Byte 0xC3 gives "%C3", and a space gives "%20", not "+".
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                                u == '-' || u == '.' || u == '_' || u == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

} // namespace quorzy
