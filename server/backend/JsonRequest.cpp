/*
 * Reads typed values out of a JSON request body and answers bad input with a 400 error that names
 * the member, instead of throwing. parseJsonObject() comes first, as the readers expect an object;
 * they all find their value through member() and then check its type and range.
 */
#include "server/backend/JsonRequest.h"

namespace quorzy::backend {

namespace {

ApiError badRequest(std::string msg) { return ApiError{400, std::move(msg), {}, 0}; }

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The pointer leads into object, so it is valid only while that object lives unchanged.
ApiResult<const nlohmann::json*> member(const nlohmann::json& object, std::string_view name) {
    const auto it = object.find(name);
    if (it == object.end()) return badRequest(quoted(name) + " is missing");
    return &*it;
}

} // namespace

ApiResult<nlohmann::json> parseJsonObject(const std::string& body) {
    // Parsing without exceptions: a malformed body gives a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return badRequest("The request body is not valid JSON");
    if (!parsed.is_object()) return badRequest("The request body must be a JSON object");
    return parsed;
}

ApiResult<std::string> textMember(const nlohmann::json& object, std::string_view name, std::size_t maxBytes) {
    QUORZY_TRY(value, member(object, name));
    if (!(*value)->is_string()) return badRequest(quoted(name) + " must be text");
    const auto& text = (*value)->get_ref<const std::string&>();
    // Counts bytes, not characters: "é" takes two in UTF-8.
    if (text.size() > maxBytes)
        return badRequest(quoted(name) + " is too long (at most " + std::to_string(maxBytes) + " bytes)");
    return text;
}

ApiResult<std::int64_t> integerMember(const nlohmann::json& object, std::string_view name, std::int64_t min,
                                      std::int64_t max) {
    QUORZY_TRY(value, member(object, name));
    const nlohmann::json& number = **value;
    const std::string range = " from " + std::to_string(min) + " to " + std::to_string(max);
    // The parser stores non-negative numbers as unsigned, and is_number_integer() is true for them
    // too, so this case goes first.
    if (number.is_number_unsigned()) {
        const auto unsignedValue = number.get<std::uint64_t>();
        // Compared with max before the cast, since 18446744073709551615 would turn into -1 and
        // could pass a negative min. max itself must not be negative here.
        if (unsignedValue > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(unsignedValue) < min)
            return badRequest(quoted(name) + " must be a whole number" + range);
        return static_cast<std::int64_t>(unsignedValue);
    }
    // Numbers written with a fraction are refused even when whole, such as 5.0.
    if (!number.is_number_integer()) return badRequest(quoted(name) + " must be a whole number" + range);
    const auto signedValue = number.get<std::int64_t>();
    if (signedValue < min || signedValue > max) return badRequest(quoted(name) + " must be a whole number" + range);
    return signedValue;
}

ApiResult<bool> booleanMember(const nlohmann::json& object, std::string_view name) {
    QUORZY_TRY(value, member(object, name));
    if (!(*value)->is_boolean()) return badRequest(quoted(name) + " must be true or false");
    return (*value)->get<bool>();
}

} // namespace quorzy::backend
